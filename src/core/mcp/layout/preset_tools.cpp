// The ready-made control presets for agents: the catalogue, and dropping one
// preset (its components and their button group) onto a page in one write.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/component_factory.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_rules.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <cmath>
#include <limits>

namespace kelzo {

namespace {

// Limits the whole matrix and with it each side: 16 x 16 and 1 x 256 pass, 16 x 17 = 272 does not.
// The number is also written out in the refusal text below.
constexpr qint64 kPresetMatrixCellLimit = 256;
// Stands in for x and y alike when the argument is omitted. The schema repeats the 40 in its
// descriptions, so they have to change together.
constexpr double kPresetDefaultOrigin = 40;
// Applies to each side by itself: rows 3 without columns gives a matrix of 3 x 2.
constexpr qint64 kPresetDefaultMatrixSide = 2;

// One message for two cases: a single side above the limit, and two acceptable sides whose product
// is above it.
McpToolException presetMatrixTooLarge()
{
    return McpToolException(
        QStringLiteral("insert_component_preset: matrix rows/columns invalid (need >=1 and rows*columns <= 256)"));
}

// Turns an origin argument into a coordinate. Type and finiteness are all it checks, so negative
// origins are accepted. It throws its own refusals, which is why the type hook of the insert tool
// can call it as well.
double presetOrigin(const Json &value, const char *name)
{
    if (value.is_null())
        return kPresetDefaultOrigin;
    if (!value.is_number())
        throw McpToolException(QStringLiteral("insert_component_preset: %1 must be a number (got: %2)")
                                   .arg(QLatin1String(name), layoutValueText(value)),
                               QStringLiteral("invalid_origin"));
    const double number = value.get<double>();
    if (!std::isfinite(number))
        throw McpToolException(QStringLiteral("insert_component_preset: %1 must be a finite number (got: %2)")
                                   .arg(QLatin1String(name), layoutValueText(value)),
                               QStringLiteral("invalid_origin"));
    return number;
}

// A side of the matrix; one above the cell limit is refused before it is
// converted or multiplied, so no size can wrap around into an accepted one.
qint64 presetPositiveInt(const Json &value, const char *name)
{
    // Builds the exception without throwing it, so the throw stays visible at each place that
    // refuses. The references it captures are used only while this call runs.
    const auto refuse = [&](const char *rule) {
        return McpToolException(QStringLiteral("insert_component_preset: %1 must be %2 (got: %3)")
                                    .arg(QLatin1String(name), QLatin1String(rule), layoutValueText(value)),
                                QStringLiteral("invalid_matrix_size"));
    };
    if (value.is_null())
        return kPresetDefaultMatrixSide;
    // A number without a sign, as JSON text is read, may still be 0.
    if (value.is_number_unsigned()) {
        // This branch has to precede the signed one, because is_number_integer() is true for
        // unsigned numbers too. Read as qint64, a number of 2^63 or more would turn negative and
        // be reported as below 1 instead of too large.
        if (value.get<quint64>() < 1)
            throw refuse(">= 1");
        if (value.get<quint64>() > quint64(kPresetMatrixCellLimit))
            throw presetMatrixTooLarge();
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer()) {
        // Reached by numbers held as signed, negative ones among them: -3 fails the rule of at
        // least 1.
        const qint64 number = value.get<qint64>();
        if (number < 1)
            throw refuse(">= 1");
        if (number > kPresetMatrixCellLimit)
            throw presetMatrixTooLarge();
        return number;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A float passes if it is whole: 3.0 counts as 3, while 2.5 and 0.5 are refused.
        if (!std::isfinite(number) || number < 1 || std::floor(number) != number)
            throw refuse("an integer >= 1");
        // Compared as double before the cast, since casting a double that does not fit into qint64
        // is undefined in C++.
        if (number > double(kPresetMatrixCellLimit))
            throw presetMatrixTooLarge();
        return qint64(number);
    }
    // Text, booleans, arrays and objects end here, so "3" is not read as 3.
    throw refuse("an integer");
}

// Null and an empty array both give nullopt, so the builder never receives an empty list. One item
// that is not text refuses the whole list instead of being skipped.
std::optional<QStringList> presetOptions(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const McpToolException invalid(QStringLiteral("insert_component_preset: options must be an array of strings"),
                                   QStringLiteral("invalid_options"));
    if (!value.is_array())
        throw invalid;
    QStringList out;
    for (const Json &item : value) {
        if (!item.is_string())
            throw invalid;
        out << item.get<QString>();
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Decides which controls get a variable; the others are placed without one. Both types that
// presetIsDropdown knows must stay in this list, because presetBindVariables applies the two tests
// together and would otherwise pass over a dropdown.
bool presetTakesVariable(const QString &type)
{
    static const QStringList kinds{QStringLiteral("button"),       QStringLiteral("dropdown"),
                                   QStringLiteral("dropdownWithLabel"), QStringLiteral("radioGroup"),
                                   QStringLiteral("toggleButton"), QStringLiteral("toggleGroup"),
                                   QStringLiteral("text"),         QStringLiteral("slider"),
                                   QStringLiteral("rtsp")};
    return kinds.contains(type);
}

bool presetIsDropdown(const QString &type)
{
    return type == QLatin1String("dropdown") || type == QLatin1String("dropdownWithLabel");
}

// A missing type, or one that is not text, becomes an empty string. That matches none of the type
// tests, so such a component is passed over without an error.
QString presetType(const Json &component)
{
    const Json type = layoutValueAt(component, "type");
    return type.is_string() ? type.get<QString>() : QString();
}

// The preset's controls get their variables, dropdowns first, so that a
// variable a dropdown shares with another control takes the dropdown's options.
void presetBindVariables(layout::LayoutEditSession &session, const QString &pageId, Json &components)
{
    // Holds indexes, collected in two passes: dropdowns first, then the rest, each in the preset's
    // order. For button, dropdown, text it is 1, 0, 2. The components themselves keep their
    // places; only the order of binding changes.
    QList<size_t> order;
    for (const bool dropdowns : {true, false})
        for (size_t i = 0; i < components.size(); ++i) {
            const QString type = presetType(components[i]);
            if (presetTakesVariable(type) && presetIsDropdown(type) == dropdowns)
                order << i;
        }
    for (const size_t i : order) {
        Json &component = components[i];
        // Keeps its default when the control has no options or an empty array, so an empty list is
        // not handed on as a choice.
        VariableSeed seed;
        const Json options = layoutValueAt(component, "options");
        if (options.is_array() && !options.empty()) {
            QStringList texts;
            for (const Json &option : options)
                texts << layoutValueText(option);
            seed.options = texts;
        }
        // The component is a reference into the caller's array, so what the binding writes into it
        // is there when presetPlaceComponents builds the controls.
        layoutBindDraftVariable(session, component, pageId, seed);
    }
}

// The controls appended to the page after its own, in their order.
void presetPlaceComponents(layout::LayoutEditSession &session, layout::OperationPage &page, const Json &components)
{
    // One change describes the whole preset, with the page and the ids of the added controls, so
    // the session is told once after the loop and not once per control.
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::components;
    change.pageId = page.id;
    for (const Json &component : components) {
        page.components.append(layout::createComponentFromJson(component));
        // The id is taken from the created component and not from the JSON, so the change names
        // the control as it stands on the page.
        change.componentIds << page.components.last()->id;
    }
    session.note(change);
}

// Serves both a kind of the wrong JSON type and an unknown word, so the agent gets the same error
// code for either.
McpToolException presetInvalidKind(const QString &kind)
{
    return McpToolException(QStringLiteral("list_component_presets: kind must be widget_group|scene (got \"%1\")").arg(kind),
                            QStringLiteral("invalid_kind"));
}

// Shared by the type hook and presetInsert, so the refusal reads the same wherever the wrong type
// is noticed.
McpToolException presetInvalidSharedCommand()
{
    return McpToolException(QStringLiteral("insert_component_preset: shared_command_id must be a string"),
                            QStringLiteral("invalid_shared_command_id"));
}

void presetRegisterList(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"kind", Json{{"type", "string"}, {"description", "Optional filter: widget_group | scene (omit for all)."}}}};
    McpTool tool = layoutTool("kv2_list_component_presets",
                              "Lists geometry-first widget-group / scene presets (D-pad, numpad, transport, volume, matrix, "
                              "tv_mosaic_1plus3). Prefer kv2_insert_component_preset over hand-placing chrome. Command packs "
                              "are separate — see kv2_list_layout_kits.",
                              false, false, layoutInputSchema(props, {}));
    // A kind of another JSON type is refused as an unknown word.
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        if (argument == QLatin1String("kind"))
            throw presetInvalidKind(layoutValueText(value));
        return layoutTakesOtherType(argument, value);
    };
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const Json given = layoutValueAt(args, "kind");
        // Absent, null and empty text all give an empty kind, which asks the bridge for the full
        // catalogue. The count in the reply is that of the filtered presets.
        const QString kind = given.is_null() ? QString() : layoutValueText(given);
        if (!kind.isEmpty() && kind != QLatin1String("widget_group") && kind != QLatin1String("scene"))
            throw presetInvalidKind(kind);
        const Json presets = bridge->listComponentPresets(kind.isEmpty() ? std::nullopt : std::optional<QString>(kind));
        co_return McpToolResult::json(Json{{"presets", presets},
                                           {"count", presets.size()},
                                           {"note", "Insert with kv2_insert_component_preset (dry_run DEFAULT true). Most chrome "
                                                    "presets need a shared_command_id bind afterward."}});
    };
    server.registerTool(std::move(tool));
}

// Device, page and preset are required; the rest fall back to defaults. The matrix arguments are
// offered for each preset id, but presetInsert reads them for the matrix alone.
Json presetInsertSchema()
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"page_id", layoutRef("pageId")},
        {"preset_id", Json{{"type", "string"},
                           {"description", "Catalog id from kv2_list_component_presets (dpad5, dpad4, numpad12, numpad10, "
                                           "transport, volume, matrix, tv_mosaic_1plus3)."}}},
        {"origin_x", Json{{"type", "number"}, {"description", "Top-left X for the preset footprint (default 40)."}}},
        {"origin_y", Json{{"type", "number"}, {"description", "Top-left Y for the preset footprint (default 40)."}}},
        {"shared_command_id", Json{{"type", "string"}, {"description", "Optional: bind the group sharedCommandId after insert."}}},
        {"rows", Json{{"type", "integer"}, {"description", "Matrix preset only: rows (default 2)."}}},
        {"columns", Json{{"type", "integer"}, {"description", "Matrix preset only: columns (default 2)."}}},
        {"options", Json{{"type", "array"},
                         {"items", Json{{"type", "string"}}},
                         {"description", "Matrix preset only: wire values (default 1..8 style)."}}},
        {"dry_run", Json{{"type", "boolean"},
                         {"description", "DEFAULT TRUE. Omit or true = preview without saving. Explicit dry_run:false persists."}}},
        {"force", layoutForceProperty()},
        {"expected_version", layoutRef("expectedVersion")}};
    return layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id"), QStringLiteral("preset_id")});
}

// The arguments, the built components and the group are checked before the draft is first changed.
// As a coroutine it holds its own copies of rules and args across the waits, while the bridge is a
// reference and has to outlive the task.
QCoro::Task<McpToolResult> presetInsert(LayoutMcpBridge &bridge, Kv2PresetGroupRules rules, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    const QString pageId = requiredTextArgument(args, "page_id");
    const QString presetId = requiredTextArgument(args, "preset_id");
    layoutRequireFlags(args, {"dry_run", "force"}, "kv2_insert_component_preset");
    // Only an explicit false turns saving on. Absent and null both differ from false and give a
    // preview.
    const bool dryRun = layoutValueAt(args, "dry_run") != Json(false);
    const double originX = presetOrigin(layoutValueAt(args, "origin_x"), "origin_x");
    const double originY = presetOrigin(layoutValueAt(args, "origin_y"), "origin_y");
    const Json sharedGiven = layoutValueAt(args, "shared_command_id");
    if (!sharedGiven.is_null() && !sharedGiven.is_string())
        throw presetInvalidSharedCommand();
    const std::optional<QString> sharedCommandId =
        sharedGiven.is_string() ? std::optional<QString>(sharedGiven.get<QString>()) : std::nullopt;

    // Awaited before the session is opened. From layoutBeginEdit to the commit the function does
    // not suspend, so the checks and the changes run against the draft in one go.
    co_await layoutAssertKv2Surface(bridge, deviceId, args);
    const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(bridge, deviceId, args);
    layout::LayoutModel &draft = session->draft();
    const layout::PagePtr page = draft.getPageById(pageId);
    if (!page)
        throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
    // Refused before the preset is built, so no group is placed that points at a command the
    // layout lacks. An empty id skips the lookup and goes to the builder as given.
    if (sharedCommandId && !sharedCommandId->isEmpty() && !draft.findCommand(*sharedCommandId))
        throw McpToolException(QStringLiteral("insert_component_preset: unknown shared_command_id \"%1\"").arg(*sharedCommandId));

    // Stay unset for other presets: a rows value sent along with transport is neither read nor
    // refused.
    std::optional<qint64> rows;
    std::optional<qint64> columns;
    std::optional<QStringList> options;
    if (presetId == QLatin1String("matrix")) {
        rows = presetPositiveInt(layoutValueAt(args, "rows"), "rows");
        columns = presetPositiveInt(layoutValueAt(args, "columns"), "columns");
        // Each side is at most 256 by now, so the product is at most 65536 and cannot overflow.
        if (*rows * *columns > kPresetMatrixCellLimit)
            throw presetMatrixTooLarge();
        options = presetOptions(layoutValueAt(args, "options"));
    }

    const Json built = bridge.buildComponentPreset(presetId, originX, originY, sharedCommandId, rows, columns, options);
    const Json builtComponents = layoutValueAt(built, "components");
    if (!builtComponents.is_array())
        throw McpToolException(QStringLiteral("insert_component_preset: bridge returned no components"));
    // Copied item by item, so an entry that is not an object is refused before the validators see
    // any component.
    Json components = Json::array();
    for (const Json &item : builtComponents) {
        if (!item.is_object())
            throw McpToolException(QStringLiteral("insert_component_preset: bridge returned non-object components"));
        components.push_back(item);
    }
    for (Json &component : components) {
        // The bridge's own check is asked only when the first one finds nothing. A single rejected
        // component refuses the whole preset, while the draft is still unchanged.
        std::optional<QString> error = validateComponentJson(component);
        if (!error)
            error = bridge.validateComponent(component);
        if (error)
            throw McpToolException(QStringLiteral("insert_component_preset: component rejected: ") + *error);
    }

    Json group = layoutValueAt(built, "group");
    if (!group.is_object())
        throw McpToolException(QStringLiteral("insert_component_preset: bridge returned no group"));
    const QString label = QStringLiteral("kv2_insert_component_preset");
    // Whoever registers the tools may leave either rule unset, and it is then skipped. Both get
    // the group as JSON, before it is read into the typed record.
    if (rules.validateFields)
        rules.validateFields(group, label);
    if (rules.requireDropdownOptions)
        rules.requireDropdownOptions(group, label);
    const layout::ButtonGroup typedGroup = layoutReadGroupRecord(group);

    // Binding works on a copy; the reply further down reads the components as the preset delivered
    // them.
    Json placed = components;
    // Has to precede the placing: presetPlaceComponents turns the JSON into controls, and a
    // binding written into the JSON afterwards would not reach them.
    presetBindVariables(*session, pageId, placed);
    presetPlaceComponents(*session, *page, placed);
    draft.addGroup(typedGroup);
    // The change noted by presetPlaceComponents names only components, so the new group needs a
    // note of its own.
    layoutNoteGroupsChanged(*session);

    // A preview has gone through the same checks and draft changes as a real insert. It differs in
    // the flag passed here, and its changed draft goes away with the session.
    const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(bridge, deviceId, *session, args, dryRun);

    const bool requiresBind = layoutValueAt(built, "requiresCommandBind") == Json(true);
    // The builder's answer wins, and the group's field is read only when the builder gave no text.
    // If it stays empty, the key is left out of the reply.
    QString sharedCommand;
    if (const Json fromBuilt = layoutValueAt(built, "sharedCommandId"); fromBuilt.is_string())
        sharedCommand = fromBuilt.get<QString>();
    else if (const Json fromGroup = layoutValueAt(group, "sharedCommandId"); fromGroup.is_string())
        sharedCommand = fromGroup.get<QString>();
    bool emptyStream = false;
    Json componentIds = layoutValueAt(built, "component_ids");
    const bool listIds = componentIds.is_null();
    // Made an array up front, so a preset without components reports [] and not null.
    if (listIds)
        componentIds = Json::array();
    // One pass answers two questions: whether an rtsp tile lacks its stream URLs, where a single
    // one is enough, and, if the builder sent no id list, which ids were inserted.
    for (const Json &component : components) {
        if (presetType(component) == QLatin1String("rtsp")) {
            const Json urls = layoutValueAt(component, "streamUrlByValue");
            if (urls.is_null() || urls.empty())
                emptyStream = true;
        }
        if (listIds)
            componentIds.push_back(layoutValueAt(component, "id"));
    }
    Json groupId = layoutValueAt(built, "group_id");
    if (groupId.is_null())
        groupId = layoutValueAt(group, "id");

    Json body = Json::object();
    body["device_id"] = deviceId;
    body["page_id"] = pageId;
    body["preset_id"] = presetId;
    body["kind"] = layoutValueAt(built, "kind");
    body["dry_run"] = dryRun;
    // Reached only when the commit call returned without throwing, so the flag alone decides.
    body["saved"] = !dryRun;
    body["origin"] = Json{{"x", originX}, {"y", originY}};
    body["group_id"] = groupId;
    body["component_ids"] = componentIds;
    body["componentCount"] = components.size();
    if (!sharedCommand.isEmpty())
        body["sharedCommandId"] = sharedCommand;
    // The reply has room for one note, and the missing command goes first: a preset that lacks
    // both a command and stream URLs mentions only the command.
    if (requiresBind && sharedCommand.isEmpty())
        body["note"] = "Preset chrome is unwired — set group sharedCommandId via kv2_update_group or pass shared_command_id "
                       "on insert.";
    else if (emptyStream)
        body["note"] = "RTSP tiles ship with empty streamUrlByValue — set value→URL on each rtsp component (e.g. hdmi1 → "
                       "rtsp://…). Use kv2_update_component.";
    if (dryRun)
        body["next"] = "Re-run with dry_run:false to persist. Then kv2_verify_layout.";
    co_return layoutMutationJson(layoutStampJson(stamp), body, Json(), std::nullopt);
}

void presetRegisterInsert(McpServer &server, LayoutMcpBridge *bridge, Kv2PresetGroupRules rules)
{
    McpTool tool = layoutTool("kv2_insert_component_preset",
                              "Drops a widget-group / scene preset onto a page in one save (components + button group). dry_run "
                              "DEFAULTS TRUE. Shape: preset_id, page_id, origin_x/origin_y. Matrix needs rows/columns (and "
                              "optional options). See widgetGroups in agent-playbook.",
                              false, true, presetInsertSchema());
    // The preset's own readers word the refusals; the matrix sides are read,
    // and refused, only for the matrix preset.
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        // Called for its exceptions; the coordinate it returns is dropped. The temporary Latin-1
        // copy lives until the call ends, which covers the building of the message.
        if (argument == QLatin1String("origin_x") || argument == QLatin1String("origin_y"))
            presetOrigin(value, argument.toLatin1().constData());
        if (argument == QLatin1String("shared_command_id"))
            throw presetInvalidSharedCommand();
        if (argument == QLatin1String("rows") || argument == QLatin1String("columns"))
            return true;
        return layoutTakesOtherType(argument, value);
    };
    // Not a coroutine itself: it passes on the task of presetInsert. The rules are copied for each
    // call, so the tool can be used repeatedly and a running task does not depend on what the
    // lambda captured.
    tool.handler = [bridge, rules = std::move(rules)](Json args) -> QCoro::Task<McpToolResult> {
        return presetInsert(*bridge, rules, std::move(args));
    };
    server.registerTool(std::move(tool));
}

} // namespace

// The rules go to the insert tool alone, as the list only reads the catalogue. Both handlers keep
// the bridge pointer, so the bridge has to outlive them.
void registerKv2PresetTools(McpServer &server, LayoutMcpBridge *bridge, Kv2PresetGroupRules rules)
{
    presetRegisterList(server, bridge);
    presetRegisterInsert(server, bridge, std::move(rules));
}

} // namespace kelzo
