/*
 * Maps a catalog entry to and from JSON. Absent or null keys get defaults, while a size of the
 * wrong type throws.
 */
#include "core/layout/design/templates/page_template_index_entry.h"

// The resolver constructs its variable pointer inline: the manager must be complete.
#include "core/layout/model/variable_manager.h"
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/layout_errors.h"

#include <cmath>

namespace kelzo::layout {

namespace {

// Treats an absent key and a null value alike, so callers can supply their default with value_or.
std::optional<QString> entryText(const Json &object, const char *key)
{
    if (!object.contains(key) || object.at(key).is_null())
        return std::nullopt;
    return templateValueText(object.at(key));
}

// Only absent or null falls back. A size written as text, such as "1180", throws instead of being
// converted.
double entrySize(const Json &object, const char *key, double fallback)
{
    if (!object.contains(key) || object.at(key).is_null())
        return fallback;
    if (!object.at(key).is_number())
        throw LayoutTypeError(QStringLiteral("page template \"%1\" is not a number").arg(QString::fromLatin1(key)));
    return object.at(key).get<double>();
}

} // namespace

PageTemplateIndexEntry PageTemplateIndexEntry::fromJson(const Json &object)
{
    PageTemplateIndexEntry entry;
    entry.id = entryText(object, "id").value_or(QString());
    // Needs the id read above, which stands in for a missing title.
    entry.title = entryText(object, "title").value_or(entry.id);
    entry.description = entryText(object, "description").value_or(QString());
    entry.designTargetId = entryText(object, "designTargetId").value_or(QString());
    entry.canvasWidth = entrySize(object, "canvasWidth", 1180);
    entry.canvasHeight = entrySize(object, "canvasHeight", 820);
    if (object.contains("tags") && object.at("tags").is_array())
        for (const Json &tag : object.at("tags"))
            entry.tags << templateValueText(tag);
    entry.category = entryText(object, "category").value_or(QStringLiteral("general"));
    entry.asset = entryText(object, "asset");
    // "asset" wins when both keys are present; "assetPath" is only a second spelling for reading,
    // and toJson writes "asset".
    if (!entry.asset)
        entry.asset = entryText(object, "assetPath");
    return entry;
}

Json PageTemplateIndexEntry::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["title"] = title;
    object["description"] = description;
    object["designTargetId"] = designTargetId;
    object["canvasWidth"] = canvasWidth;
    object["canvasHeight"] = canvasHeight;
    object["tags"] = tags;
    object["category"] = category;
    // Leaving the key out when there is no asset lets fromJson read back none.
    if (asset)
        object["asset"] = *asset;
    return object;
}

std::optional<DesignTarget> PageTemplateIndexEntry::designTarget() const
{
    return designTargetById(designTargetId);
}

QString PageTemplateIndexEntry::dimensions() const
{
    // Cuts fractions off instead of rounding: 1180.9 by 820 reads "1180×820".
    return QStringLiteral("%1\u00D7%2").arg(qint64(std::trunc(canvasWidth))).arg(qint64(std::trunc(canvasHeight)));
}

} // namespace kelzo::layout
