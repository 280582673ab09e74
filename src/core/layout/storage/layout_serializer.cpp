/*
 * Builds a layout model from JSON, strictly through the model's own reader or leniently entry by
 * entry. Both ways work on one shared document, which the lenient reader also hands to most of the
 * objects it makes as their origin. Lenient reading catches errors around each list entry and
 * turns them into issues, while errors in the version or the top-level fields end the read. The
 * combined entry tries the strict way first and recovers from the same document, with one id
 * source for both.
 */
#include "core/layout/storage/layout_serializer.h"
#include "core/common/error_text.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

#include <QDebug>

namespace kelzo::layout {

namespace {

// The lenient reader hands just these types to the component factory. A new component type must be
// added here too, or a lenient read turns it into a placeholder even if the factory can build it.
const QStringList knownComponentTypes{
    QStringLiteral("button"),         QStringLiteral("dropdown"),          QStringLiteral("dropdownWithLabel"),
    QStringLiteral("radioGroup"),     QStringLiteral("toggleButton"),      QStringLiteral("toggleGroup"),
    QStringLiteral("text"),           QStringLiteral("image"),             QStringLiteral("rtsp"),
    QStringLiteral("slider"),         QStringLiteral("pageJumpButton"),    QStringLiteral("devicePanelButton"),
    QStringLiteral("pageJumpDropdown"), QStringLiteral("popupMenu"),       QStringLiteral("placeholder"),
};

QString readerQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The entries of a list, each one that is no object as an empty object, so
// its reader decides; anything but a list gives none.
QList<const Json *> lenientEntries(const Json &value)
{
    // Static because the returned list holds pointers to it after this function has ended. The
    // other pointers lead into the given value, which must outlive the list.
    static const Json emptyObject = Json::object();
    QList<const Json *> entries;
    if (!value.is_array())
        return entries;
    // The list keeps its length and order: [{...}, 5] gives two entries, the second one empty.
    // What an empty object means is up to the reader: a page reader makes a default page of it,
    // another may throw and have the entry reported.
    for (const Json &entry : value)
        entries.append(entry.is_object() ? &entry : &emptyObject);
    return entries;
}

// A value as text: none for absent or null.
std::optional<QString> lenientText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return valueText(value);
}

// Each way out returns a component, and an issue is appended before each placeholder, so a damaged
// component keeps its place on the page.
ComponentPtr parseComponentLenient(const std::shared_ptr<const Json> &document, const Json &object,
                                   LayoutIssues &issues, LayoutIds &ids, const QString &pageId, const QString &pageName)
{
    const std::optional<QString> type = lenientText(jsonMember(object, "type"));
    const std::optional<QString> componentId = lenientText(jsonMember(object, "id"));
    // The placeholder receives the whole source object along with the kind and the error.
    const auto placeholder = [&](const std::optional<QString> &kind, const QString &error) {
        return std::make_shared<PlaceholderComponent>(PlaceholderComponent::fromParseFailure(object, kind, error));
    };
    if (!type || type->isEmpty()) {
        // There is no type to report, so the detail holds the component id, if there is one.
        issues.append(LayoutIssue::parse(
            ids, LayoutIssueCategory::unknownComponentType,
            QStringLiteral("Component on page ") + readerQuoted(pageName) + QStringLiteral(" has no type; using placeholder."),
            {.pageId = pageId, .componentId = componentId, .detail = componentId}));
        return placeholder(std::nullopt, QStringLiteral("Missing type field"));
    }
    // Checked before the factory is called, so an unknown type is reported as such and not as a
    // parse error.
    if (!knownComponentTypes.contains(*type)) {
        issues.append(LayoutIssue::parse(ids, LayoutIssueCategory::unknownComponentType,
                                         QStringLiteral("Unknown component type ") + readerQuoted(*type)
                                             + QStringLiteral(" on page ") + readerQuoted(pageName)
                                             + QStringLiteral("; using placeholder."),
                                         {.pageId = pageId, .componentId = componentId, .detail = *type}));
        return placeholder(type, QStringLiteral("Unknown component type: ") + *type);
    }
    try {
        ComponentPtr component = createComponentFromJson(object);
        // Inside the try on purpose: a failure here also ends in a placeholder instead of costing
        // the page.
        component->origin = JsonOrigin(document, object);
        return component;
    } catch (const std::exception &e) {
        const QString error = errorText(e);
        issues.append(LayoutIssue::parse(ids, LayoutIssueCategory::parseError,
                                         QStringLiteral("Failed to parse ") + *type + QStringLiteral(" component ")
                                             + readerQuoted(componentId.value_or(QStringLiteral("null")))
                                             + QStringLiteral(" on ") + readerQuoted(pageName) + QStringLiteral(": ")
                                             + error,
                                         {.pageId = pageId, .componentId = componentId, .detail = error}));
        return placeholder(type, error);
    }
}

PagePtr operationPageFromJsonLenient(const std::shared_ptr<const Json> &document, const Json &object,
                                     LayoutIssues &issues, LayoutIds &ids)
{
    // A page without an id gets a fresh one from the layout's id source, the same source that
    // numbers the issues.
    const std::optional<QString> id = optionalText(object, "id");
    auto page = std::make_shared<OperationPage>(id ? *id : ids.next(),
                                                optionalText(object, "name").value_or(QStringLiteral("Page")));
    const Json &components = jsonMember(object, "components");
    // Absent or null components make an empty page, but a value of another kind, such as 5,
    // throws. The caller then drops the whole page and reports it.
    if (!components.is_null() && !components.is_array())
        throw LayoutTypeError(QStringLiteral("Page key \"components\" must be a list"));
    page->canvasWidth = optionalReal(object, "canvasWidth").value_or(1920);
    page->canvasHeight = optionalReal(object, "canvasHeight").value_or(1080);
    page->navIcon = optionalTruncatedInt(object, "navIcon");
    page->navColor = optionalTruncatedInt(object, "navColor");
    // A hidden page stays hidden; a flag that does not read costs the page nothing.
    const Json &navVisible = jsonMember(object, "navVisible");
    // Only a real false hides the page: the text "false", the number 0 and an absent flag all give
    // true.
    page->navVisible = navVisible.is_boolean() ? navVisible.get<bool>() : true;
    if (components.is_array())
        for (const Json &component : components)
            if (component.is_object())
                page->components.append(parseComponentLenient(document, component, issues, ids, page->id, page->name));
    page->origin = JsonOrigin(document, object);
    return page;
}

// Shared by the lists other than pages. The callback reads one entry and appends it; since the
// entry is read before the append, a failed read leaves the target list as it was.
template <typename Read>
void readEntries(const Json &object, const char *key, LayoutIssues &issues, LayoutIds &ids, const QString &what,
                 Read read)
{
    for (const Json *entry : lenientEntries(jsonMember(object, key))) {
        // The try sits inside the loop, so a bad entry costs itself and the next ones are still
        // read.
        try {
            read(*entry);
        } catch (const std::exception &e) {
            const QString error = errorText(e);
            issues.append(LayoutIssue::parse(ids, LayoutIssueCategory::skippedModelEntry,
                                             QStringLiteral("Skipped invalid ") + what + QStringLiteral(": ") + error,
                                             {.detail = error}));
        }
    }
}

} // namespace

// Copies the object into a document of its own, so the caller's JSON need not outlive the model.
LayoutModel LayoutSerializer::deserialize(const Json &object, LayoutIdsPtr ids)
{
    return deserializeDocument(std::make_shared<const Json>(object), std::move(ids));
}

LayoutModel LayoutSerializer::deserializeDocument(const std::shared_ptr<const Json> &document, LayoutIdsPtr ids)
{
    // Runs before the model is read, so an unsupported version is reported as that and not as some
    // later error. A document without a version passes this check.
    if (const std::optional<QString> version = LayoutVersion::getVersionFromJson(*document);
        version && !LayoutVersion::isSupported(*version))
        throw LayoutFormatError(QStringLiteral("Unsupported layout version: ") + *version);
    return LayoutModel::fromDocument(document, std::move(ids));
}

QString LayoutSerializer::exportToJsonString(const LayoutModel &model)
{
    return toJsonText(model.toJson(), 2);
}

namespace {

LayoutModel lenientLayoutFromDocument(const std::shared_ptr<const Json> &document, LayoutIssues &issues,
                                      LayoutIdsPtr idSource)
{
    const Json &object = *document;
    LayoutModel layout(std::move(idSource));
    layout.origin = JsonOrigin(document, object);
    // Refers to the source inside the layout being built, so new page ids and issue serials come
    // from one sequence.
    LayoutIds &ids = layout.ids();
    // A missing version counts as 1.0.0, and the model then carries that version explicitly.
    const QString version = LayoutVersion::getVersionFromJson(object).value_or(QStringLiteral("1.0.0"));
    if (!LayoutVersion::isSupported(version))
        throw LayoutFormatError(QStringLiteral("Unsupported layout version: ") + version);
    layout.version = version;

    // Kept for the end of the function, where the raw list tells "no pages given" from "no page
    // could be read".
    const Json &pages = jsonMember(object, "pages");
    for (const Json *entry : lenientEntries(pages)) {
        try {
            layout.pages.append(operationPageFromJsonLenient(document, *entry, issues, ids));
        } catch (const std::exception &e) {
            const QString error = errorText(e);
            // A lost page is an error, while the other lists report their lost entries with the
            // default severity, a warning.
            issues.append(LayoutIssue::parse(ids, LayoutIssueCategory::parseError,
                                             QStringLiteral("Skipped a page that failed to load: ") + error,
                                             {.detail = error}, LayoutIssueSeverity::error));
        }
    }

    readEntries(object, "variables", issues, ids, QStringLiteral("variable"),
                [&](const Json &entry) {
                    layout.variables.append(LayoutVariable::fromJson(entry));
                    layout.variables.last()->origin = JsonOrigin(document, entry);
                });
    const auto readRecords = [&](const char *key, const QString &what, auto &list) {
        readEntries(object, key, issues, ids, what, [&](const Json &entry) {
            // The element type is taken from the list itself, so one lambda serves commands,
            // macros and button groups. The call to first() is not evaluated, so an empty list is
            // fine. An element type needs a static fromJson and an origin member.
            list.append(std::decay_t<decltype(list.first())>::fromJson(entry));
            // Relies on the append just above: last() is the entry read in this call.
            list.last().origin = JsonOrigin(document, entry);
        });
    };
    readRecords("commands", QStringLiteral("custom command"), layout.commands);
    readRecords("macros", QStringLiteral("macro"), layout.macros);
    readRecords("buttonGroups", QStringLiteral("button group"), layout.buttonGroups);
    readEntries(object, "commandFolders", issues, ids, QStringLiteral("command folder"),
                [&](const Json &entry) { layout.commandFolders.append(CommandFolder::fromJson(entry)); });

    // From here on no try surrounds the reads, so a field that throws ends the whole lenient read.
    layout.name = optionalText(object, "name");
    layout.canvasWidth = optionalReal(object, "canvasWidth").value_or(1920);
    layout.canvasHeight = optionalReal(object, "canvasHeight").value_or(1080);
    if (const Json &order = jsonMember(object, "commandOrder"); order.is_array())
        for (const Json &entry : order)
            if (entry.is_string())
                layout.commandOrder.append(textOf(entry));
    if (const Json &metadata = jsonMember(object, "metadata"); !metadata.is_null())
        layout.metadata = objectOrEmpty(metadata);
    layout.infiniteCanvasMode = optionalBool(object, "infiniteCanvasMode").value_or(false);
    layout.lastModifiedEpochMs = optionalTruncatedInt(object, "lastModifiedEpochMs").value_or(0);

    // Must follow the name and canvas reads, because the page made below takes its values from
    // them.
    if (layout.pages.isEmpty()) {
        // Entries that all failed are a refusal: "pages": [{"components": 5}] throws and names 1
        // entry. An absent, empty or non-list value goes on and gets one page, named after the
        // layout or else "Page 1".
        if (pages.is_array() && !pages.empty())
            throw LayoutFormatError(QStringLiteral("lenient deserializer: all %1 page entries failed to load; "
                                                   "refusing to fabricate a replacement layout")
                                        .arg(pages.size()));
        auto page = std::make_shared<OperationPage>(ids.next(), layout.name.value_or(QStringLiteral("Page 1")));
        page->canvasWidth = layout.canvasWidth;
        page->canvasHeight = layout.canvasHeight;
        layout.pages.append(page);
    }
    return layout;
}

} // namespace

LayoutModel layoutModelFromJsonLenient(const Json &object, LayoutIssues &issues, LayoutIdsPtr ids)
{
    // The copy becomes the shared document; a caller that already holds one can use the document
    // variant and save the copy.
    return lenientLayoutFromDocument(std::make_shared<const Json>(object), issues, std::move(ids));
}

LayoutModel layoutModelFromDocumentLenient(const std::shared_ptr<const Json> &document, LayoutIssues &issues,
                                           LayoutIdsPtr ids)
{
    return lenientLayoutFromDocument(document, issues, std::move(ids));
}

// The error text appears in the message for the reader and alone in the detail, where the
// selection key picks it up.
LayoutIssue strictValidationIssue(LayoutIds &ids, const QString &error)
{
    return LayoutIssue::parse(ids, LayoutIssueCategory::parseError,
                              QStringLiteral("Layout did not pass strict validation (") + error
                                  + QStringLiteral("). Recovered a partial layout where possible."),
                              {.detail = error});
}

LayoutModel deserializeStrictThenLenient(const Json &object, LayoutIssues *issues, LayoutIdsPtr ids)
{
    // The copy leaves the caller's object untouched; passing an rvalue avoids it.
    return deserializeStrictThenLenient(Json(object), issues, std::move(ids));
}

LayoutModel deserializeStrictThenLenient(Json &&object, LayoutIssues *issues, LayoutIdsPtr ids)
{
    // Made here and not left to the readers, because the strict read, the recovery and the opening
    // issue must share one source, and it is dereferenced below.
    if (!ids)
        ids = std::make_shared<LayoutIds>();
    // The argument has been moved from after this line; both reads use the document.
    const auto document = std::make_shared<const Json>(std::move(object));
    QString error;
    try {
        return LayoutSerializer::deserializeDocument(document, ids);
    } catch (const std::exception &e) {
        // Keeps the text, since the exception itself is gone once the handler ends, and the
        // recovery runs outside it.
        error = errorText(e);
    }
    qDebug().noquote() << QStringLiteral("deserializeStrictThenLenient: strict failed, recovering: ") + error;
    // Collected apart from the caller's list: if the recovery throws, the caller's list has not
    // been touched.
    LayoutIssues local;
    LayoutModel layout = layoutModelFromDocumentLenient(document, local, ids);
    // Stands first in the list although it is made last, so its serial is higher than those of the
    // skipped entries after it.
    local.prepend(strictValidationIssue(*ids, error));
    // Appends, so findings the caller already had stay in front.
    if (issues)
        issues->append(local);
    return layout;
}

} // namespace kelzo::layout
