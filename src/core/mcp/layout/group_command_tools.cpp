// Two read-mostly group tools: the binding summary of a layout's controls,
// and what one button group member sends, previewed or sent as a tap would.
// Live values come only from the named device's own open layout.
#include "core/mcp/layout/group_command_tools.h"

#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/exec/templates/variable_references.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_values.h"
#include "core/mcp/layout/command_rules.h"
#include "core/mcp/layout/group_expression.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/save_checks.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace kelzo {

namespace {

using layout::VariableType;

constexpr qsizetype kPatternEchoLimit = 4096;

bool isFilledText(const Json &value)
{
    return value.is_string() && !value.get<QString>().isEmpty();
}

Json nullWhenAbsent(const std::optional<Json> &value)
{
    return value ? *value : Json();
}

template <typename List, typename Matches>
std::optional<qsizetype> groupCommandFirstPosition(const List &list, Matches matches)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), matches);
    return found == list.cend() ? std::nullopt : std::optional<qsizetype>(found - list.cbegin());
}

// The device's stored layout as the app's reader took it. Entries are found
// on the model; a reply shows an entry as the model's JSON writes it, which
// lists every entry in the model's order.
class StoredGroupLayout
{
public:
    explicit StoredGroupLayout(std::unique_ptr<layout::LayoutEditSession> read)
        : m_read(std::move(read)), m_tree(m_read->draft().toJson())
    {
    }

    const layout::LayoutModel &model() const { return m_read->draft(); }
    const Json &tree() const { return m_tree; }

    // Where the first group of that id stands in the group list.
    std::optional<qsizetype> groupPosition(const QString &groupId) const
    {
        return groupCommandFirstPosition(model().buttonGroups,
                                         [&groupId](const layout::ButtonGroup &group) { return group.id == groupId; });
    }
    const Json &groupAt(qsizetype position) const { return *entry("buttonGroups", position); }
    // The first group whose members list the component.
    const Json *groupListing(const QString &componentId) const
    {
        return entry("buttonGroups",
                     groupCommandFirstPosition(model().buttonGroups, [&componentId](const layout::ButtonGroup &group) {
                         return group.containsComponent(componentId);
                     }));
    }
    const Json *variable(const QString &variableId) const
    {
        return entry("variables", groupCommandFirstPosition(model().variables,
                                                            [&variableId](const std::shared_ptr<layout::LayoutVariable> &variable) {
                                                                return variable->id == variableId;
                                                            }));
    }
    const Json *command(const QString &commandId) const
    {
        return entry("commands", groupCommandFirstPosition(model().commands, [&commandId](const layout::LayoutCommand &command) {
                         return command.id == commandId;
                     }));
    }
    // The component of the page at that place in the page list.
    const Json &component(qsizetype page, qsizetype index) const
    {
        return m_tree.at("pages").at(size_t(page)).at("components").at(size_t(index));
    }
    // The first page, in page order, that holds a component of that id.
    std::optional<LayoutComponentReading> findComponent(const QString &componentId) const
    {
        const QList<layout::PagePtr> &pages = model().pages;
        for (qsizetype page = 0; page < pages.size(); ++page)
            if (const std::optional<qsizetype> index = groupCommandFirstPosition(
                    pages[page]->components, [&componentId](const layout::ComponentPtr &component) { return component->id == componentId; }))
                return LayoutComponentReading{&component(page, *index), pages[page]->id};
        return std::nullopt;
    }

private:
    const Json *entry(const char *listKey, std::optional<qsizetype> position) const
    {
        return position ? &m_tree.at(listKey).at(size_t(*position)) : nullptr;
    }

    std::unique_ptr<layout::LayoutEditSession> m_read;
    Json m_tree;
};

// The binding facts of one variable id: its stored entry and live value.
struct VariableFacts {
    Json type;
    Json stored;
    std::optional<Json> live;
    bool exists = false;
};

VariableFacts variableFacts(LayoutMcpBridge &bridge, const QString &deviceId, const StoredGroupLayout &stored,
                           const Json &variableId)
{
    VariableFacts facts;
    if (!isFilledText(variableId))
        return facts;
    if (const Json *variable = stored.variable(variableId.get<QString>())) {
        facts.exists = true;
        facts.type = layoutValueAt(*variable, "type");
        facts.stored = layoutValueAt(*variable, "value");
    }
    facts.live = bridge.liveVariableValue(deviceId, variableId.get<QString>());
    return facts;
}

VariableType comparisonType(const Json &type)
{
    const QString name = type.is_string() ? type.get<QString>() : QString();
    if (name == QLatin1String("number"))
        return VariableType::number;
    if (name == QLatin1String("boolean"))
        return VariableType::boolean;
    if (name == QLatin1String("list"))
        return VariableType::list;
    return VariableType::string;
}

Json summaryHead(const Json &component, const Json *group, const QString &pageId)
{
    return Json{{"componentId", layoutValueAt(component, "id")},
                {"pageId", pageId},
                {"type", layoutValueAt(component, "type")},
                {"groupId", group ? layoutValueAt(*group, "id") : Json()}};
}

class Inspector
{
public:
    Inspector(LayoutMcpBridge &bridge, QString deviceId, const StoredGroupLayout &stored)
        : m_bridge(bridge), m_deviceId(std::move(deviceId)), m_stored(stored)
    {
    }

    Json dropdown(const Json &component, const Json *group, const QString &pageId)
    {
        Json out = summaryHead(component, group, pageId);
        const QStringList options = layoutEffectiveDropdownOptions(component, group);
        const std::optional<QStringList> labels = layoutEffectiveDisplayLabels(component, group);
        const Json variableId = layoutValueAt(component, "variableId");
        const VariableFacts facts = variableFacts(m_bridge, m_deviceId, m_stored, variableId);
        const VariableType type = facts.type == Json("number") ? VariableType::number : VariableType::string;
        int matched = -1;
        if (facts.exists && !facts.stored.is_null())
            matched = layout::matchVariableValueToOptionIndex(Json(layoutValueText(facts.stored)), options, type);
        out["options"] = options;
        out["displayLabels"] = labels ? Json(*labels) : Json();
        out["variableId"] = variableId;
        out["variableType"] = facts.type;
        out["variableValue"] = facts.stored;
        out["liveValue"] = nullWhenAbsent(facts.live);
        out["live"] = facts.live.has_value();
        out["matchedOption"] = matched >= 0 ? Json(options.at(matched)) : Json();
        out["matchedOptionIndex"] = matched >= 0 ? Json(matched) : Json();
        out["matchedDisplayLabel"] = matched >= 0 && labels && matched < labels->size() ? Json(labels->at(matched)) : Json();
        out["missingDisplayLabels"] = !options.isEmpty() && (!labels || labels->size() != options.size());
        const bool bound = isFilledText(variableId);
        out["variableOptionMismatch"] =
            !options.isEmpty() && bound
            && (!facts.exists || matched < 0 || (type == VariableType::number && !layoutOptionsLookNumeric(options)));
        out["duplicateOptions"] = QSet<QString>(options.begin(), options.end()).size() != options.size();
        return out;
    }

    Json reactive(const Json &component, const Json *group, const QString &pageId)
    {
        Json out = summaryHead(component, group, pageId);
        const QString type = layoutValueText(layoutValueAt(component, "type"));
        const Json shared = group ? layoutValueAt(*group, "sharedVariableId") : Json();
        const Json cell = layoutValueAt(component, "variableId");
        const Json effective = isFilledText(shared) ? shared : cell;
        const VariableFacts facts = variableFacts(m_bridge, m_deviceId, m_stored, effective);
        const Json value = facts.live ? *facts.live : facts.stored;
        const VariableType compared = comparisonType(facts.type);

        Json selection = layoutValueAt(component, "selectionValue");
        QString selectionText = selection.is_null() ? QString() : layoutValueText(selection);
        if (selectionText.isEmpty() && type == QLatin1String("button") && group) {
            const Json members = layoutValueAt(*group, "componentIds");
            const Json id = layoutValueAt(component, "id");
            for (size_t i = 0; members.is_array() && i < members.size(); ++i)
                if (members[i] == id) {
                    selectionText = QString::number(i);
                    break;
                }
        }
        const Json activeValue = layoutValueAt(component, "activeValue");
        const QString activeText = activeValue.is_null() ? QString() : layoutValueText(activeValue);
        Json showSelected = layoutValueAt(component, "variableShowSelected");
        if (showSelected.is_null())
            showSelected = group ? layoutValueAt(*group, "sharedVariableShowSelected") : Json();
        if (showSelected.is_null())
            showSelected = true;

        out["sharedVariableId"] = shared;
        out["cellVariableId"] = cell;
        out["effectiveVariableId"] = effective;
        out["variableType"] = facts.type;
        out["variableValue"] = facts.stored;
        out["liveValue"] = nullWhenAbsent(facts.live);
        out["live"] = facts.live.has_value();
        out["selectionValue"] = selectionText.isEmpty() ? Json() : Json(selectionText);
        out["activeValue"] = activeText.isEmpty() && activeValue.is_null() ? Json() : Json(activeText);
        out["variableShowSelected"] = showSelected;
        out["selected"] = !selectionText.isEmpty() && showSelected == Json(true) && !value.is_null()
                          && layout::variableValueMatchesString(value, selectionText, compared);
        out["active"] = !activeText.isEmpty() && !value.is_null() && layout::variableValueMatchesString(value, activeText, compared);
        if (type == QLatin1String("button")) {
            const Json text = layoutValueAt(component, "text");
            if (!text.is_null())
                out["displayLabel"] = layoutValueText(text);
        } else {
            const QString label = layoutDisplayLabel(component, value.is_null() ? std::nullopt : std::optional<Json>(value));
            if (!label.isEmpty())
                out["displayLabel"] = label;
        }
        if (type == QLatin1String("toggleButton")) {
            const QStringList labels = layoutLooseTextList(layoutValueAt(component, "stateLabels"));
            out["stateLabels"] = labels.isEmpty() ? QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")} : labels;
        }
        if (type == QLatin1String("toggleGroup")) {
            const QStringList labels = layoutLooseTextList(layoutValueAt(component, "labels"));
            out["labels"] = labels.isEmpty() ? QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")} : labels;
        }
        if (type == QLatin1String("button") && component.contains("textColor"))
            out["textColor"] = component["textColor"];
        if (type == QLatin1String("toggleButton"))
            out["hint"] = "toggleButton label comes from stateLabels[activeIndex], not text";
        if (type == QLatin1String("toggleGroup"))
            out["hint"] = "toggleGroup segment titles come from labels[], not stateLabels";
        out["missingVariable"] = isFilledText(effective) && !facts.exists;
        out["orphanCellVariable"] = isFilledText(shared) && isFilledText(cell) && shared != cell;
        return out;
    }

private:
    LayoutMcpBridge &m_bridge;
    QString m_deviceId;
    const StoredGroupLayout &m_stored;
};

Json genericSummary(const Json &component, const Json *group, const QString &pageId)
{
    Json out = summaryHead(component, group, pageId);
    const QString type = layoutValueText(layoutValueAt(component, "type"));
    out["type"] = type;
    for (const char *key : {"x", "y", "width", "height"})
        out[key] = layoutValueAt(component, key);
    const QString label = layoutDisplayLabel(component);
    if (!label.isEmpty())
        out["displayLabel"] = label;
    auto copy = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys)
            if (component.contains(key))
                out[key] = component[key];
    };
    copy({"variableId", "commandId", "macroId"});
    if (type == QLatin1String("text"))
        copy({"alignment", "color", "borderColor", "backgroundColor", "fontSize"});
    else if (type == QLatin1String("popupMenu")) {
        copy({"textColor"});
        out["hint"] = "popupMenu title comes from label (not text)";
    } else if (type == QLatin1String("slider"))
        copy({"label", "labelColor", "valueColor"});
    else if (type == QLatin1String("image"))
        copy({"imagePath", "imageSource", "fit", "alignment"});
    else if (type == QLatin1String("rtsp")) {
        copy({"streamUrlByValue", "tapTrigger"});
        out["hint"] = "rtsp streams use streamUrlByValue (not url/streamUrl top-level)";
    } else if (type == QLatin1String("pageJumpButton"))
        copy({"targetPageId", "textColor"});
    else if (type == QLatin1String("devicePanelButton"))
        copy({"targetDeviceId", "textColor"});
    else if (type == QLatin1String("pageJumpDropdown"))
        copy({"label"});
    return out;
}

const QSet<QString> &reactiveTypes()
{
    static const QSet<QString> types{QStringLiteral("button"), QStringLiteral("toggleButton"), QStringLiteral("toggleGroup"),
                                     QStringLiteral("radioGroup")};
    return types;
}

} // namespace

void registerKv2InspectComponents(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{
        {"type", "object"},
        {"properties",
         Json{{"device_id", Json{{"type", "string"}}},
              {"page_id", Json{{"type", "string"}, {"description", "Optional: only components on this page."}}},
              {"component_ids",
               Json{{"type", "array"},
                    {"items", Json{{"type", "string"}}},
                    {"description", "Optional: only these component ids (includes non-bindable types like text/popupMenu)."}}},
              {"group_id", Json{{"type", "string"}, {"description", "Optional: only members of this button group."}}}}},
        {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_inspect_components",
                              "Binding summary for dropdowns and reactive controls (options, variable match, live values). Scope "
                              "with component_ids or group_id.",
                              true, false, schema);
    tool.title = QStringLiteral("Inspect components");
    tool.searchBlurb = QStringLiteral("Binding summary for dropdowns and reactive controls.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const std::optional<QString> pageId = layoutOptionalText(args, "page_id");
        const std::optional<QString> groupId = layoutOptionalText(args, "group_id");
        const std::optional<QStringList> wantedList =
            layoutTextListArg(args, "component_ids", QStringLiteral("inspect_components: component_ids must be a string array"));
        const std::optional<QSet<QString>> wanted =
            wantedList ? std::optional(QSet<QString>(wantedList->begin(), wantedList->end())) : std::nullopt;
        const StoredGroupLayout stored(layoutBeginEdit(*bridge, deviceId, Json()));
        std::optional<QSet<QString>> members;
        if (groupId && !groupId->isEmpty()) {
            const std::optional<qsizetype> position = stored.groupPosition(*groupId);
            if (!position)
                throw McpToolException(QStringLiteral("inspect_components: group \"%1\" not found").arg(*groupId));
            const QStringList &ids = stored.model().buttonGroups[*position].componentIds;
            members = QSet<QString>(ids.cbegin(), ids.cend());
        }
        const bool scoped = wanted || members;
        Inspector inspector(*bridge, deviceId, stored);
        Json components = Json::array(), broken = Json::array();
        QSet<QString> visited;
        const QList<layout::PagePtr> &pages = stored.model().pages;
        for (qsizetype pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
            const layout::OperationPage &page = *pages[pageIndex];
            if (pageId && page.id != *pageId)
                continue;
            for (qsizetype index = 0; index < page.components.size(); ++index) {
                const layout::UIComponent &control = *page.components[index];
                if ((wanted && !wanted->contains(control.id)) || (members && !members->contains(control.id)))
                    continue;
                visited.insert(control.id);
                const Json &component = stored.component(pageIndex, index);
                if (control.type == QLatin1String("placeholder")) {
                    broken.push_back(layoutBrokenControlReport(component, QStringLiteral("existingPlaceholder"), page.id));
                    continue;
                }
                const Json *group = stored.groupListing(control.id);
                if (control.type == QLatin1String("dropdown") || control.type == QLatin1String("dropdownWithLabel"))
                    components.push_back(inspector.dropdown(component, group, page.id));
                else if (reactiveTypes().contains(control.type))
                    components.push_back(inspector.reactive(component, group, page.id));
                else if (scoped)
                    components.push_back(genericSummary(component, group, page.id));
            }
        }
        Json clipRisks = Json::array();
        if (!visited.isEmpty() || !scoped) {
            for (const layout::DesignReviewObservation &observation : layout::LayoutDesignAnalyzer::analyze(stored.tree(), pageId)) {
                if (observation.rule != QLatin1String("textMayClip"))
                    continue;
                if (visited.isEmpty() || (observation.componentId && visited.contains(*observation.componentId)))
                    clipRisks.push_back(observation.toJson());
            }
        }
        Json reply = Json::object();
        reply["device_id"] = deviceId;
        reply["count"] = components.size();
        reply["components"] = components;
        reply["brokenControlCount"] = broken.size();
        reply["brokenControls"] = broken;
        reply["hasBrokenControls"] = !broken.empty();
        reply["clipRiskCount"] = clipRisks.size();
        reply["clipRisks"] = clipRisks;
        reply["hasClipRisks"] = !clipRisks.empty();
        co_return McpToolResult::json(reply);
    };
    server.registerTool(std::move(tool));
}

namespace {

struct GroupMember {
    Json group;
    Json member;
    qint64 index = 0;
    Json command;
    QString commandId;
};

GroupMember findGroupMember(const StoredGroupLayout &stored, const QString &deviceId, const QString &groupId,
                            const QString &componentId)
{
    const std::optional<qsizetype> position = stored.groupPosition(groupId);
    if (!position)
        throw McpToolException(QStringLiteral("Group \"%1\" not found on device %2").arg(groupId, deviceId));
    const layout::ButtonGroup *group = &stored.model().buttonGroups[*position];
    GroupMember found;
    found.group = stored.groupAt(*position);
    found.index = group->componentIds.indexOf(componentId);
    if (found.index < 0)
        throw McpToolException(QStringLiteral("Component \"%1\" is not in group \"%2\"").arg(componentId, groupId));
    const std::optional<LayoutComponentReading> location = stored.findComponent(componentId);
    if (!location)
        throw McpToolException(QStringLiteral("Component \"%1\" not found in any page").arg(componentId));
    found.member = *location->component;
    // A member kind without its own override may still carry one the reader
    // kept as written: the member's JSON says which command it sends.
    const Json overrideId = layoutValueAt(found.member, "overrideCommandId");
    const std::optional<QString> commandId = !overrideId.is_null() ? std::optional(layoutValueText(overrideId)) : group->sharedCommandId;
    found.commandId = commandId.value_or(QString());
    if (found.commandId.isEmpty())
        throw McpToolException(QStringLiteral("No command found for component \"%1\" in group \"%2\"").arg(componentId, groupId));
    const Json *command = stored.command(found.commandId);
    if (!command)
        throw McpToolException(QStringLiteral("Command \"%1\" not found on device %2").arg(found.commandId, deviceId));
    found.command = *command;
    return found;
}

Json objectOrEmpty(const Json &owner, const char *key)
{
    const Json value = layoutValueAt(owner, key);
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw KelzoException(QStringLiteral("%1 must be an object").arg(QLatin1String(key)));
    return value;
}

// The command's value, else the group's.
Json commandOrGroup(const GroupMember &found, const char *key)
{
    const Json own = layoutValueAt(found.command, key);
    return own.is_null() ? layoutValueAt(found.group, key) : own;
}

struct VariableResolution {
    QStringList live;
    QStringList resolved;
    QStringList missing;
};

// The group's value mappings with the member's own over them.
Json memberValueMappings(const GroupMember &found)
{
    Json mappings = objectOrEmpty(found.group, "customValueMappings");
    const Json memberMappings = objectOrEmpty(found.member, "customValueMappings");
    for (const auto &[key, value] : memberMappings.items())
        mappings[key] = value;
    return mappings;
}

// The group's template with each index placeholder replaced by its mapped
// value; an index the member lacks reads 0 and is listed as unresolved.
QString fillIndexPlaceholders(const GroupMember &found, const Json &indexValues, const StoredGroupLayout &stored,
                              QStringList &unresolvedIndexes)
{
    const Json templateValue = layoutValueAt(found.group, "commandTemplate");
    QString payload = templateValue.is_null() ? QString() : layoutValueText(templateValue);
    const Json indexMappings = layoutValueAt(found.group, "indexMappings");
    for (const Json &mapping : indexMappings.is_array() ? indexMappings : Json::array()) {
        if (!mapping.is_object())
            throw KelzoException(QStringLiteral("indexMappings entries must be objects"));
        const Json name = layoutValueAt(mapping, "placeholderName");
        const Json indexName = layoutValueAt(mapping, "indexName");
        if (name.is_null() || indexName.is_null())
            continue;
        const QString placeholder = QStringLiteral("{{%1}}").arg(layoutValueText(name));
        if (!payload.contains(placeholder))
            continue;
        const Json value = layoutValueAt(indexValues, layoutValueText(indexName).toUtf8().constData());
        if (!value.is_number_integer()) {
            unresolvedIndexes << layoutValueText(name);
            payload.replace(placeholder, QStringLiteral("0"));
            continue;
        }
        payload.replace(placeholder, groupValueText(groupApplyIndexMappingOperation(mapping, value.get<qint64>(), [&stored](const QString &variableId) { return stored.variable(variableId); })));
    }
    return payload;
}

// {{selectedValue}}, unless mapped: the live value of the group's or the
// member's variable, else its stored value, else the member's selection.
void fillSelectedValue(QString &payload, const Json &mappings, LayoutMcpBridge &bridge, const QString &deviceId,
                       const GroupMember &found, const StoredGroupLayout &stored)
{
    const QString selected = QStringLiteral("{{selectedValue}}");
    if (!payload.contains(selected) || mappings.contains("selectedValue"))
        return;
    std::optional<Json> value;
    for (const Json &id : {layoutValueAt(found.group, "sharedVariableId"), layoutValueAt(found.member, "variableId")}) {
        if (value || !isFilledText(id))
            continue;
        value = bridge.liveVariableValue(deviceId, id.get<QString>());
        if (!value)
            if (const Json *variable = stored.variable(id.get<QString>()))
                if (!layoutValueAt(*variable, "value").is_null())
                    value = layoutValueAt(*variable, "value");
    }
    if (!value && !layoutValueAt(found.member, "selectionValue").is_null())
        value = layoutValueAt(found.member, "selectionValue");
    if (value)
        payload.replace(selected, groupValueText(*value));
}

// Variable references replaced by live values, else stored ones; the reply
// part says where each came from.
Json fillVariableReferences(QString &payload, LayoutMcpBridge &bridge, const QString &deviceId, const StoredGroupLayout &stored)
{
    VariableResolution resolution;
    const auto resolveReference = [&](const QString &name, const QString &) {
        QString text;
        if (const std::optional<Json> live = bridge.liveVariableValue(deviceId, name)) {
            text = groupValueText(*live);
            resolution.resolved << name;
            resolution.live << name;
        } else if (const Json *variable = stored.variable(name)) {
            const Json value = layoutValueAt(*variable, "value");
            text = value.is_null() ? QString() : groupValueText(value);
            resolution.resolved << name;
        } else {
            resolution.missing << name;
        }
        return text;
    };
    payload = layout::replaceVariableReferences(payload, resolveReference);

    Json variableResolution{{"source", resolution.live.isEmpty() ? "layout persisted value" : "live VariableManager (open page)"},
                            {"liveVariableIds", resolution.live},
                            {"resolvedVariableIds", resolution.resolved},
                            {"missingVariableIds", resolution.missing}};
    variableResolution["note"] =
        !resolution.missing.isEmpty()
            ? QStringLiteral("Placeholders for %1 named no layout variable and resolved to an empty string.")
                  .arg(resolution.missing.join(QStringLiteral(", ")))
        : !resolution.live.isEmpty() ? QStringLiteral("Resolved from the live VariableManager of the open layout page.")
                                     : QStringLiteral("No layout page open on the device — resolved from the persisted layout value.");
    return variableResolution;
}

// The resolved command, where it goes and what it sends.
struct ResolvedGroupCommand {
    QString payload;
    QStringList unresolved;
    QStringList unresolvedIndexes;
    Json indexValues;
    Json mappings;
    Json variableResolution;
    Json target;
    Json protocol;
    std::optional<qint64> port;
    QString targetText;
    QString protocolText;
};

ResolvedGroupCommand resolveGroupCommand(LayoutMcpBridge &bridge, const QString &deviceId, const GroupMember &found,
                                         const StoredGroupLayout &stored)
{
    ResolvedGroupCommand resolved;
    resolved.indexValues = layoutGroupIndexValues(found.group, found.index, layoutBakedIndexValues(found.member));
    resolved.mappings = memberValueMappings(found);
    resolved.payload = fillIndexPlaceholders(found, resolved.indexValues, stored, resolved.unresolvedIndexes);
    for (const auto &[key, value] : resolved.mappings.items())
        resolved.payload.replace(QStringLiteral("{{%1}}").arg(QString::fromStdString(key)), groupValueText(value));
    fillSelectedValue(resolved.payload, resolved.mappings, bridge, deviceId, found, stored);
    resolved.variableResolution = fillVariableReferences(resolved.payload, bridge, deviceId, stored);
    resolved.unresolved = commandPlaceholderNames(resolved.payload);
    resolved.target = commandOrGroup(found, "target");
    resolved.protocol = commandOrGroup(found, "protocol");
    resolved.port = coerceCommandPort(commandOrGroup(found, "port"), QStringLiteral("kv2_execute_group_command"));
    resolved.targetText = resolved.target.is_null() ? QString() : layoutValueText(resolved.target);
    resolved.protocolText = resolved.protocol.is_null() ? QString() : layoutValueText(resolved.protocol);
    return resolved;
}

// The member's command as a one-off that sends exactly the resolved text;
// refused while a placeholder is left or nothing names where it goes.
Json resolvedOneOffCommand(const GroupMember &found, const QString &componentId, const ResolvedGroupCommand &resolved)
{
    if (!resolved.unresolved.isEmpty())
        throw McpToolException(QStringLiteral("refusing to execute: unresolved placeholders remain in the payload (%1); fix "
                                              "the group mappings/variables or preview first")
                                   .arg(resolved.unresolved.join(QStringLiteral(", "))));
    if (resolved.targetText.isEmpty() && resolved.protocolText != QLatin1String("remote")
        && resolved.protocolText != QLatin1String("wol"))
        throw McpToolException(QStringLiteral("refusing to execute: no target IP for protocol \"%1\" (command and group "
                                              "both lack a target, and grouped remote layout devices resolve their hub "
                                              "at tap time only)")
                                   .arg(resolved.protocolText));
    Json oneOff = found.command;
    oneOff["id"] = QStringLiteral("%1_resolved_%2").arg(componentId).arg(QDateTime::currentMSecsSinceEpoch());
    const Json name = layoutValueAt(found.command, "name");
    oneOff["name"] = name.is_null() ? Json("Resolved Command") : name;
    oneOff["target"] = resolved.targetText;
    oneOff["protocol"] = resolved.protocol;
    // The reader prefers payloadString and takes a payload of hex
    // digits alone as hex bytes: both would send something other
    // than the text resolved here.
    oneOff["payload"] = resolved.payload;
    oneOff["payloadString"] = layout::LayoutCommand::parseEscapeSequences(resolved.payload);
    oneOff["payloadFormat"] = "string";
    oneOff.erase("overrideCommandId");
    if (resolved.port)
        oneOff["port"] = *resolved.port;
    else
        oneOff.erase("port");
    return oneOff;
}

struct GroupCommandCall {
    QString deviceId;
    QString groupId;
    QString componentId;
    bool execute = false;
};

Json groupCommandReply(const GroupCommandCall &call, const GroupMember &found, const ResolvedGroupCommand &resolved,
                       const std::optional<QString> &report)
{
    Json out = Json::object();
    out["device_id"] = call.deviceId;
    out["group_id"] = call.groupId;
    out["component_id"] = call.componentId;
    out["command_id"] = found.commandId;
    out["indexInGroup"] = found.index;
    out["indexValues"] = resolved.indexValues;
    out["customValueMappings"] = resolved.mappings;
    out["resolvedPayload"] = resolved.payload;
    out["payloadEcho"] = resolved.payload;
    out["unresolvedPlaceholders"] = resolved.unresolved;
    out["target"] = resolved.target;
    out["protocol"] = resolved.protocol;
    out["port"] = resolved.port ? Json(*resolved.port) : Json();
    out["executed"] = call.execute;
    if (report) {
        out["executionReport"] = *report;
        out["responseBody"] = *report;
        out["report"] = *report;
    }
    out["unresolvedIndexes"] = resolved.unresolvedIndexes;
    out["variableResolution"] = resolved.variableResolution;
    if (!call.execute)
        out["note"] = "Preview only (default). Pass execute: true to send.";
    Json kept = Json::object();
    for (const auto &[key, value] : out.items())
        if (!value.is_null())
            kept[key] = value;
    return kept;
}

QCoro::Task<McpToolResult> handleExecuteGroupCommand(LayoutMcpBridge *bridge, Json args, McpCall mcpCall)
{
    GroupCommandCall call;
    call.deviceId = requiredTextArgument(args, "device_id");
    call.groupId = requiredTextArgument(args, "group_id");
    call.componentId = requiredTextArgument(args, "component_id");
    layoutRequireFlags(args, {"execute"}, "kv2_execute_group_command");
    call.execute = layoutFlag(args, "execute");
    const Json patternArg = layoutValueAt(args, "expected_pattern");
    const QString pattern = patternArg.is_string() ? patternArg.get<QString>() : QString();
    // Compiled before anything is read or sent: a bad pattern must not
    // fail a call whose command already went out.
    const std::optional<layout::JsRegExp> compiled = compileExpectedPattern(pattern);

    const StoredGroupLayout stored(layoutBeginEdit(*bridge, call.deviceId, Json()));
    const GroupMember found = findGroupMember(stored, call.deviceId, call.groupId, call.componentId);
    const ResolvedGroupCommand resolved = resolveGroupCommand(*bridge, call.deviceId, found, stored);
    std::optional<QString> report;
    if (call.execute)
        report = co_await bridge->executeCommandJson(call.deviceId, resolvedOneOffCommand(found, call.componentId, resolved),
                                                     std::move(mcpCall));
    assertExpectedPattern(compiled, pattern, resolved.payload.left(kPatternEchoLimit), report.value_or(QString()),
                          Json{{"executed", call.execute}, {"resolvedPayload", resolved.payload}});
    co_return McpToolResult::json(groupCommandReply(call, found, resolved, report));
}

} // namespace

void registerKv2ExecuteGroupCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{
        {"type", "object"},
        {"properties",
         Json{{"device_id", Json{{"type", "string"}}},
              {"group_id", Json{{"type", "string"}}},
              {"component_id", Json{{"type", "string"}}},
              {"execute",
               Json{{"type", "boolean"}, {"default", false}, {"description", "Actually send the resolved command (default: preview only)."}}},
              {"expected_pattern",
               Json{{"type", "string"}, {"description", "Optional regex checked against executionReport / resolvedPayload."}}}}},
        {"required", {"device_id", "group_id", "component_id"}}};
    McpTool tool = layoutTool("kv2_execute_group_command",
                              "Resolves a group member command like a tap (templates + index maps). Default execute:false previews "
                              "the payload; true sends it.",
                              false, false, schema);
    tool.title = QStringLiteral("Execute group command");
    tool.searchBlurb = QStringLiteral("Preview or fire a ButtonGroup member command as a tap would.");
    tool.handler = [bridge](Json args, McpCall call) -> QCoro::Task<McpToolResult> {
        co_return co_await handleExecuteGroupCommand(bridge, std::move(args), std::move(call));
    };
    server.registerTool(std::move(tool));
}

} // namespace kelzo
