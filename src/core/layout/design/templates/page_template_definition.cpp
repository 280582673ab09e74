/*
 * Converts a page template to and from a single JSON object in which the entry's keys sit beside
 * the page and its groups. The entry is read first, so that its id can name the template when the
 * page is missing.
 */
#include "core/layout/design/templates/page_template_definition.h"

#include "core/layout/model/layout_errors.h"

namespace kelzo::layout {

PageTemplateDefinition PageTemplateDefinition::fromAssetJson(const Json &object)
{
    PageTemplateDefinition definition;
    definition.entry = PageTemplateIndexEntry::fromJson(object);
    if (!object.contains("page") || !object.at("page").is_object())
        throw LayoutFormatError(QStringLiteral("page template ") + definition.entry.id + QStringLiteral(": missing page"));
    definition.page = std::make_shared<const OperationPage>(OperationPage::fromJson(Json(object.at("page"))));
    // Groups are optional: a missing or non-array value leaves the list empty, and elements that
    // are not objects are dropped.
    if (object.contains("buttonGroups") && object.at("buttonGroups").is_array())
        for (const Json &group : object.at("buttonGroups"))
            if (group.is_object())
                definition.buttonGroups << ButtonGroup::fromJson(group);
    return definition;
}

Json PageTemplateDefinition::toAssetJson() const
{
    Json object = entry.toJson();
    // A template without a page writes an empty object, keeping the key present.
    object["page"] = page ? page->toJson() : Json::object();
    Json groups = Json::array();
    for (const ButtonGroup &group : buttonGroups)
        groups.push_back(group.toJson());
    object["buttonGroups"] = std::move(groups);
    return object;
}

} // namespace kelzo::layout
