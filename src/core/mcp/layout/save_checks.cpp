#include "core/mcp/layout/save_checks.h"

#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace kelzo {

namespace {

// id → a copy of the entry, in the order the ids first occur; a repeated id
// keeps its first place and takes the later entry.
class SaveCheckIdIndex
{
public:
    void chkPut(const Json &entry)
    {
        const Json id = layoutValueAt(entry, "id");
        if (!entry.is_object() || !id.is_string() || id.get<QString>().isEmpty())
            return;
        const QString key = id.get<QString>();
        const auto found = m_positions.constFind(key);
        if (found != m_positions.cend()) {
            m_entries[*found].second = entry;
            return;
        }
        m_positions.insert(key, int(m_entries.size()));
        m_entries.append({key, entry});
    }
    bool contains(const QString &id) const { return m_positions.contains(id); }
    const Json &at(const QString &id) const { return m_entries[m_positions.value(id)].second; }
    QStringList ids() const
    {
        QStringList out;
        for (const auto &entry : m_entries)
            out << entry.first;
        return out;
    }
    qsizetype size() const { return m_entries.size(); }

private:
    QList<QPair<QString, Json>> m_entries;
    QHash<QString, int> m_positions;
};

SaveCheckIdIndex chkIndexList(const Json &tree, const char *key)
{
    SaveCheckIdIndex index;
    for (const Json &entry : layoutArrayAt(tree, key))
        index.chkPut(entry);
    return index;
}

SaveCheckIdIndex chkIndexComponents(const Json &tree)
{
    SaveCheckIdIndex index;
    for (const Json &page : layoutArrayAt(tree, "pages"))
        for (const Json &component : layoutArrayAt(page, "components"))
            index.chkPut(component);
    return index;
}

QStringList chkSortedIds(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The ids of `from` that `other` lacks, sorted.
QStringList chkOnlyIn(const SaveCheckIdIndex &from, const SaveCheckIdIndex &other)
{
    QStringList out;
    for (const QString &id : from.ids())
        if (!other.contains(id))
            out << id;
    return chkSortedIds(out);
}

bool chkNonEmptyText(const Json &value)
{
    return value.is_string() && !value.get<QString>().isEmpty();
}

// A value inside an issue text: a text as it is, reals with their fraction.
QString chkPrinted(const Json &value)
{
    return value.is_null() ? QStringLiteral("null") : fieldTextForm(value);
}

QString chkTextOrNull(const Json &value, bool *isNull)
{
    *isNull = value.is_null();
    return *isNull ? QString() : fieldTextForm(value);
}

void chkCheckNamedArray(const Json &tree, const char *key, const char *kind, std::initializer_list<const char *> fields,
                     QStringList &issues)
{
    const Json list = layoutValueAt(tree, key);
    if (!list.is_array())
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json &entry = list[i];
        if (!entry.is_object()) {
            issues << QStringLiteral("%1 #%2: must be an object").arg(QLatin1String(kind)).arg(i);
            continue;
        }
        const Json id = layoutValueAt(entry, "id");
        const QString name = chkNonEmptyText(id) ? id.get<QString>() : QStringLiteral("#%1").arg(i);
        for (const char *field : fields) {
            const Json value = layoutValueAt(entry, field);
            const bool isId = qstrcmp(field, "id") == 0;
            if (isId ? chkNonEmptyText(value) : value.is_string())
                continue;
            issues << (isId ? QStringLiteral("%1 \"%2\": \"id\" must be a non-empty string (got: %3)")
                                  .arg(QLatin1String(kind), name, layoutCheckTypeName(value))
                            : QStringLiteral("%1 \"%2\": \"%3\" must be a string (got: %4)")
                                  .arg(QLatin1String(kind), name, QLatin1String(field), layoutCheckTypeName(value)));
        }
    }
}

bool chkIntegerOrAbsent(const Json &object, const char *key)
{
    const Json value = layoutValueAt(object, key);
    return value.is_null() || value.is_number_integer();
}

void chkPageIssues(const Json &tree, QStringList &issues)
{
    const Json pages = layoutValueAt(tree, "pages");
    if (!pages.is_array())
        return;
    // Component ids are unique across the layout: selection, edits and
    // removal find a component by its id alone.
    QHash<QString, QString> pageOfComponent;
    for (size_t i = 0; i < pages.size(); ++i) {
        const Json &page = pages[i];
        if (!page.is_object())
            continue;
        const Json id = layoutValueAt(page, "id");
        if (!chkNonEmptyText(id)) {
            issues << QStringLiteral("page #%1: \"id\" must be a non-empty string (got: %2)").arg(i).arg(chkPrinted(id));
            continue;
        }
        const QString pageId = id.get<QString>();
        if (!layoutValueAt(page, "name").is_string())
            issues << QStringLiteral("page \"%1\": \"name\" must be a string").arg(pageId);
        for (const Json &component : layoutArrayAt(page, "components")) {
            if (!component.is_object())
                continue;
            const Json componentId = layoutValueAt(component, "id");
            if (!chkNonEmptyText(componentId)) {
                issues << QStringLiteral("page \"%1\": a component is missing its string \"id\"").arg(pageId);
                continue;
            }
            const QString cid = componentId.get<QString>();
            if (!layoutValueAt(component, "type").is_string())
                issues << QStringLiteral("page \"%1\" component \"%2\": \"type\" must be a string").arg(pageId, cid);
            if (const auto first = pageOfComponent.constFind(cid); first != pageOfComponent.cend())
                issues << QStringLiteral("page \"%1\" component \"%2\": duplicate component id (already used on page "
                                         "\"%3\"); give each component its own id")
                              .arg(pageId, cid, *first);
            else
                pageOfComponent.insert(cid, pageId);
        }
    }
}

void chkCommandIssues(const Json &tree, QStringList &issues)
{
    for (const Json &command : layoutArrayAt(tree, "commands")) {
        if (!command.is_object())
            continue;
        const Json id = layoutValueAt(command, "id");
        const QString name = chkNonEmptyText(id) ? id.get<QString>() : QStringLiteral("<missing id>");
        if (!chkNonEmptyText(id))
            issues << QStringLiteral("command \"%1\": \"id\" must be a non-empty string").arg(name);
        if (!layoutValueAt(command, "name").is_string())
            issues << QStringLiteral("command \"%1\": \"name\" must be a string").arg(name);
        if (!chkIntegerOrAbsent(command, "port"))
            issues << QStringLiteral("command \"%1\": \"port\" must be an integer (got: %2) — send 80, not 80.0")
                          .arg(name, chkPrinted(command["port"]));
    }
}

void chkIndexMappingIssues(const Json &tree, QStringList &issues)
{
    const Json groups = layoutValueAt(tree, "buttonGroups");
    if (!groups.is_array())
        return;
    for (size_t i = 0; i < groups.size(); ++i) {
        const Json mappings = layoutValueAt(groups[i], "indexMappings");
        if (!mappings.is_array())
            continue;
        for (size_t j = 0; j < mappings.size(); ++j) {
            if (!mappings[j].is_object())
                issues << QStringLiteral("buttonGroup #%1 indexMapping #%2: must be an object").arg(i).arg(j);
            else if (!chkIntegerOrAbsent(mappings[j], "indexValue"))
                issues << QStringLiteral("buttonGroup #%1 indexMapping #%2: \"indexValue\" must be an integer (got: %3)")
                              .arg(i)
                              .arg(j)
                              .arg(chkPrinted(mappings[j]["indexValue"]));
        }
    }
}

void chkMacroStepIssues(const Json &tree, QStringList &issues)
{
    const Json macros = layoutValueAt(tree, "macros");
    if (!macros.is_array())
        return;
    for (size_t i = 0; i < macros.size(); ++i) {
        const Json steps = layoutValueAt(macros[i], "steps");
        if (!steps.is_array())
            continue;
        for (size_t j = 0; j < steps.size(); ++j) {
            if (!steps[j].is_object())
                continue;
            for (const char *key : {"delayMs", "loopCount", "intervalSeconds"})
                if (!chkIntegerOrAbsent(steps[j], key))
                    issues << QStringLiteral("macro #%1 step #%2: \"%3\" must be an integer (got: %4)")
                                  .arg(i)
                                  .arg(j)
                                  .arg(QLatin1String(key), chkPrinted(steps[j][key]));
        }
    }
}

const QStringList &chkComponentKinds()
{
    static const QStringList kinds{"button",     "dropdown",       "dropdownWithLabel", "radioGroup",     "toggleButton",
                                   "toggleGroup", "text",          "image",             "rtsp",           "slider",
                                   "pageJumpButton", "pageJumpDropdown", "popupMenu",   "devicePanelButton"};
    return kinds;
}

Json chkIdOrNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

QString layoutCheckTypeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return QStringLiteral("String");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::array: return QStringLiteral("List");
    case Json::value_t::object: return QStringLiteral("Map");
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::number_float: return QStringLiteral("double");
    default: return QStringLiteral("int");
    }
}

std::optional<Json> layoutBakedIndexValues(const Json &component)
{
    const Json values = layoutValueAt(component, "groupIndexValues");
    if (!values.is_object())
        return std::nullopt;
    Json kept = Json::object();
    for (const auto &[key, value] : values.items()) {
        if (value.is_number_integer())
            kept[key] = value;
        else if (value.is_number_float() && std::isfinite(value.get<double>()) && std::abs(value.get<double>()) < 9.0e18)
            kept[key] = qint64(std::trunc(value.get<double>()));
    }
    if (kept.empty())
        return std::nullopt;
    return kept;
}

Json layoutBakeMissingGroupIndexValues(layout::LayoutModel &layout)
{
    Json report = Json::array();
    for (const layout::ButtonGroup &group : std::as_const(layout.buttonGroups)) {
        int count = 0;
        for (qsizetype position = 0; position < group.componentIds.size(); ++position) {
            const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(layout, group.componentIds[position]);
            if (!found)
                continue;
            std::optional<layout::GroupIndexValues> &values = found->component->groupIndexValues;
            if (values && !values->isEmpty())
                continue;
            values = layout::groupIndexValuesFromJson(layoutGroupIndexValues(group, position));
            ++count;
        }
        if (count > 0)
            report.push_back(Json{{"groupId", group.id}, {"count", count}});
    }
    return report;
}

QStringList layoutStructuralIssues(const Json &tree)
{
    QStringList issues;
    chkPageIssues(tree, issues);
    chkCommandIssues(tree, issues);
    chkCheckNamedArray(tree, "buttonGroups", "buttonGroup", {"id", "name", "commandTemplate"}, issues);
    chkIndexMappingIssues(tree, issues);
    chkCheckNamedArray(tree, "variables", "variable", {"id", "name", "type"}, issues);
    chkCheckNamedArray(tree, "macros", "macro", {"id", "name"}, issues);
    chkMacroStepIssues(tree, issues);
    chkCheckNamedArray(tree, "commandFolders", "commandFolder", {"id", "name"}, issues);
    const Json order = layoutValueAt(tree, "commandOrder");
    if (order.is_array())
        for (size_t i = 0; i < order.size(); ++i)
            if (!order[i].is_string())
                issues << QStringLiteral("commandOrder #%1: must be a string command id (got: %2)").arg(i).arg(layoutCheckTypeName(order[i]));
    return issues;
}

Json layoutBrokenControlReport(const Json &component, const QString &kind, const std::optional<QString> &pageId,
                               const std::optional<QString> &reason)
{
    const bool wouldBreak = kind == QLatin1String("wouldBecomeBroken");
    bool absent = false;
    const QString componentId = chkTextOrNull(layoutValueAt(component, "id"), &absent);
    Json originalType = layoutValueAt(component, "placeholderOriginalType");
    if (!originalType.is_null())
        originalType = fieldTextForm(originalType);
    else if (wouldBreak && !layoutValueAt(component, "type").is_null())
        originalType = fieldTextForm(component["type"]);
    Json parseError = reason ? Json(*reason) : layoutValueAt(component, "placeholderParseError");
    if (!parseError.is_null())
        parseError = fieldTextForm(parseError);
    const QString original = originalType.is_string() ? originalType.get<QString>() : QString();

    std::optional<Json> preserved;
    const Json raw = layoutValueAt(component, "placeholderRaw");
    if (raw.is_object())
        preserved = raw;
    else if (wouldBreak)
        preserved = component;

    Json report = Json::object();
    report["kind"] = kind;
    report["page_id"] = chkIdOrNull(pageId);
    report["component_id"] = componentId;
    report["type"] = layoutValueAt(component, "type");
    report["originalType"] = originalType;
    report["parseError"] = parseError;
    report["onscreenLabel"] = original.isEmpty() ? QStringLiteral("Broken control") : QStringLiteral("Broken: ") + original;
    if (preserved)
        report["preservedRaw"] = *preserved;

    Json removeArgs = Json::object();
    if (pageId)
        removeArgs["page_id"] = *pageId;
    removeArgs["component_id"] = componentId;
    Json actions = Json::array({Json{{"action", "remove"}, {"tool", "kv2_remove_component"}, {"args", removeArgs}}});
    const bool suggestable = !original.isEmpty() && original != QLatin1String("placeholder") && chkComponentKinds().contains(original);
    if (preserved && suggestable) {
        Json suggested = *preserved;
        suggested["type"] = original;
        if (!componentId.isEmpty())
            suggested["id"] = componentId;
        for (const char *key : {"placeholderOriginalType", "placeholderParseError", "placeholderRaw"})
            suggested.erase(key);
        Json steps = Json::array();
        if (!wouldBreak)
            steps.push_back("kv2_remove_component the placeholder");
        steps.push_back("Fix invalid fields on suggestedComponent");
        steps.push_back("kv2_add_component (or patch the cell before save_layout)");
        actions.push_back(Json{{"action", "recreate"}, {"tool", "kv2_add_component"}, {"steps", steps}, {"suggestedComponent", suggested}});
    } else {
        Json geometry = Json::object();
        for (const char *key : {"x", "y", "width", "height"})
            geometry[key] = layoutValueAt(component, key);
        actions.push_back(Json{{"action", "recreate"},
                               {"tool", "kv2_add_component"},
                               {"note", "Author a valid component at the same geometry, then remove the stub if it already exists."},
                               {"geometry", geometry}});
    }
    report["actions"] = actions;
    return report;
}

Json layoutScanBrokenControls(const Json &tree, LayoutMcpBridge &bridge)
{
    Json reports = Json::array();
    for (const Json &page : layoutArrayAt(tree, "pages")) {
        if (!page.is_object())
            continue;
        const Json id = layoutValueAt(page, "id");
        const std::optional<QString> pageId = id.is_string() ? std::optional<QString>(id.get<QString>()) : std::nullopt;
        for (const Json &component : layoutArrayAt(page, "components")) {
            if (!component.is_object())
                continue;
            Json copy = component;
            const Json type = layoutValueAt(copy, "type");
            if (!type.is_null() && fieldTextForm(type) == QLatin1String("placeholder")) {
                reports.push_back(layoutBrokenControlReport(copy, QStringLiteral("existingPlaceholder"), pageId));
                continue;
            }
            std::optional<QString> reason = validateComponentJson(copy);
            if (!reason)
                reason = bridge.validateComponent(copy);
            if (reason)
                reports.push_back(layoutBrokenControlReport(copy, QStringLiteral("wouldBecomeBroken"), pageId, reason));
        }
    }
    return reports;
}

Json layoutDroppedKitCommands(const Json &before, const Json &after)
{
    const SaveCheckIdIndex stored = chkIndexList(before, "commands");
    const SaveCheckIdIndex incoming = chkIndexList(after, "commands");
    QList<QPair<QString, Json>> dropped;
    for (const QString &id : stored.ids()) {
        const Json &command = stored.at(id);
        if (incoming.contains(id) || !chkNonEmptyText(layoutValueAt(command, "layoutKitId")))
            continue;
        const Json name = layoutValueAt(command, "name");
        Json entry{{"id", id}, {"name", name.is_null() ? id : fieldTextForm(name)}, {"layoutKitId", command["layoutKitId"]}};
        const Json templateId = layoutValueAt(command, "layoutKitTemplateId");
        if (!templateId.is_null())
            entry["layoutKitTemplateId"] = fieldTextForm(templateId);
        dropped.append({id, entry});
    }
    std::sort(dropped.begin(), dropped.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json out = Json::array();
    for (const auto &entry : dropped)
        out.push_back(entry.second);
    return out;
}

Json layoutSaveDiff(const Json &before, const Json &after)
{
    const SaveCheckIdIndex componentsBefore = chkIndexComponents(before), componentsAfter = chkIndexComponents(after);
    const SaveCheckIdIndex variablesBefore = chkIndexList(before, "variables"), variablesAfter = chkIndexList(after, "variables");
    const SaveCheckIdIndex commandsBefore = chkIndexList(before, "commands"), commandsAfter = chkIndexList(after, "commands");

    QStringList lostMappings, lostVariable;
    for (const QString &id : componentsBefore.ids()) {
        if (!componentsAfter.contains(id))
            continue;
        const Json &old = componentsBefore.at(id);
        const Json &now = componentsAfter.at(id);
        const Json oldMappings = layoutValueAt(old, "customValueMappings");
        const Json newMappings = layoutValueAt(now, "customValueMappings");
        if (oldMappings.is_object() && !oldMappings.empty() && !(newMappings.is_object() && !newMappings.empty()))
            lostMappings << id;
        const Json newVariable = layoutValueAt(now, "variableId");
        if (chkNonEmptyText(layoutValueAt(old, "variableId"))
            && (newVariable.is_null() || (newVariable.is_string() && newVariable.get<QString>().isEmpty())))
            lostVariable << id;
    }
    QStringList changedVariables;
    for (const QString &id : variablesBefore.ids()) {
        if (!variablesAfter.contains(id))
            continue;
        bool oldNull = false, newNull = false;
        const QString oldValue = chkTextOrNull(layoutValueAt(variablesBefore.at(id), "value"), &oldNull);
        const QString newValue = chkTextOrNull(layoutValueAt(variablesAfter.at(id), "value"), &newNull);
        const bool valueChanged = oldNull != newNull || oldValue != newValue;
        const bool typeChanged = layoutValueAt(variablesBefore.at(id), "type") != layoutValueAt(variablesAfter.at(id), "type");
        if (valueChanged || typeChanged)
            changedVariables << id;
    }
    const Json dropped = layoutDroppedKitCommands(before, after);
    Json droppedIds = Json::array();
    for (const Json &entry : dropped)
        droppedIds.push_back(entry["id"]);

    Json counts = Json::object();
    counts["pagesBefore"] = layoutArrayAt(before, "pages").size();
    counts["pagesAfter"] = layoutArrayAt(after, "pages").size();
    counts["componentsBefore"] = componentsBefore.size();
    counts["componentsAfter"] = componentsAfter.size();
    counts["groupsBefore"] = layoutArrayAt(before, "buttonGroups").size();
    counts["groupsAfter"] = layoutArrayAt(after, "buttonGroups").size();
    counts["variablesBefore"] = variablesBefore.size();
    counts["variablesAfter"] = variablesAfter.size();
    counts["commandsBefore"] = commandsBefore.size();
    counts["commandsAfter"] = commandsAfter.size();

    Json diff = Json::object();
    diff["counts"] = counts;
    diff["componentsAdded"] = chkOnlyIn(componentsAfter, componentsBefore);
    diff["componentsRemoved"] = chkOnlyIn(componentsBefore, componentsAfter);
    diff["lostCustomValueMappings"] = lostMappings;
    diff["lostVariableId"] = lostVariable;
    diff["variablesAdded"] = chkOnlyIn(variablesAfter, variablesBefore);
    diff["variablesRemoved"] = chkOnlyIn(variablesBefore, variablesAfter);
    diff["variablesValueOrTypeChanged"] = changedVariables;
    diff["commandsAdded"] = chkOnlyIn(commandsAfter, commandsBefore);
    diff["commandsRemoved"] = chkOnlyIn(commandsBefore, commandsAfter);
    diff["kitCommandsRemoved"] = droppedIds;
    if (!dropped.empty())
        diff["kitCommandsRemovedDetail"] = dropped;
    return diff;
}

} // namespace kelzo
