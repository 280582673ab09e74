// The agent tools for button groups: grids of like controls made in one
// call, dropdowns seeded to an option, and groups listed, read, made,
// changed and removed with their members. Each mutating call reads the
// stored layout once, works on the tree and writes it back with one commit;
// a dry run or a refusal stores nothing.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/command_rules.h"
#include "core/mcp/layout/dropdown_seed.h"
#include "core/mcp/layout/group_command_tools.h"
#include "core/mcp/layout/grid_builder.h"
#include "core/mcp/layout/group_rules.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QSet>
#include <algorithm>

namespace kelzo {

namespace {

// One text for up to three places in the grid's reply: "warning", the first entry of
// "how_to_customize" and, on a stored grid, "next". It holds non-ASCII characters and is therefore
// read with fromUtf8.
const char *const kGridWarning = "No shared_command_id — cells will not share one templated wire. Prefer kv2_batch_add_commands "
                                 "(one {{selectedValue}}/{{index}} command) then kv2_update_group {sharedCommandId}, not one "
                                 "command per cell.";

// Both ids go into one arg() call, so a "%2" inside the group id is not taken for a placeholder.
McpToolException groupNotFound(const QString &groupId, const QString &deviceId)
{
    return McpToolException(QStringLiteral("Group \"%1\" not found on device %2").arg(groupId, deviceId));
}

// The short form of the reply for the tools that have no concise variant: it hands on null in
// place of the call's arguments and no second body. gridReply passes both.
McpToolResult groupToolsReply(const Json &tree, const Json &body)
{
    return layoutMutationJson(tree, body, Json(), std::nullopt);
}

// A member's place in the list decides its index values, so an id listed twice would have two
// places and the later one would overwrite the values of the earlier: ["a", "b", "a"] is refused
// at its third entry. The callers run this after layoutValidateGroupFields, which has made sure of
// a list of texts.
void refuseRepeatedMembers(const Json &ids, const QString &tool)
{
    QSet<QString> seen;
    for (const Json &id : ids) {
        const QString text = layoutValueText(id);
        if (seen.contains(text))
            throw McpToolException(QStringLiteral("%1: component \"%2\" is listed twice in componentIds").arg(tool, text));
        seen.insert(text);
    }
}

// Builds the schema of a tool whose arguments are all texts and all required, as the two reading
// tools have it.
Json fixedSchema(std::initializer_list<const char *> keys)
{
    Json properties = Json::object();
    QStringList required;
    for (const char *key : keys) {
        properties[key] = Json{{"type", "string"}};
        required << QLatin1String(key);
    }
    return Json{{"type", "object"}, {"properties", properties}, {"required", required}};
}

// --- component grid ---

Json gridSchemaProperties()
{
    // The description key is left out when none is given, instead of being written as null.
    auto typed = [](const char *type, const char *description = nullptr) {
        Json prop{{"type", type}};
        if (description)
            prop["description"] = description;
        return prop;
    };
    auto texts = [](const char *description) {
        return Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"description", description}};
    };
    // The keys here are the argument names that layoutCreateComponentGrid and gridReply receive.
    // Just device_id and page_id are required, which is set where the tool is registered. A new
    // numeric argument that should be refused in the grid's own words also has to be named in
    // takesOtherType there.
    Json props = Json::object();
    props["device_id"] = layoutRef("deviceId");
    props["page_id"] = layoutRef("pageId");
    props["rows"] = typed("integer", "Grid rows (with columns). Ignored when count sets a single row.");
    props["columns"] = typed("integer", "Grid columns. Required with rows, or with count (row length).");
    props["count"] = typed("integer", "Optional 1×count row length. Prefer rows+columns for a grid.");
    props["cell_type"] = typed("string", "button|dropdown|dropdownWithLabel|toggleButton (default dropdown).");
    props["shared_command_id"] = typed("string", "Existing command id for shared commandTemplate.");
    props["shared_variable_id"] = typed("string", "Optional shared variable for radio/dropdown selection.");
    props["options"] = texts("Required for dropdown types — wire values.");
    props["options_display_labels"] = texts("UI labels parallel to options (same length).");
    props["default_option"] = typed("string");
    props["default_option_index"] = typed("integer");
    props["label_template"] = typed("string");
    props["index_start_at_one"] = typed("boolean", "When true, indexMappings use operationType:offset (+1) so {{index}} resolves "
                                                   "1-based. Stored groupIndexValues stay 0-based — that is expected, not a bug.");
    props["origin_x"] = typed("number");
    props["origin_y"] = typed("number");
    props["cell_width"] = typed("number", "Per-cell width (preferred name). Alias of width. Omit to auto-fit canvas for rows×columns.");
    props["cell_height"] = typed("number", "Per-cell height (preferred name). Alias of height. Omit to auto-fit.");
    props["width"] = typed("number", "Per-cell width (NOT full grid). Prefer cell_width. Omit to auto-fit.");
    props["height"] = typed("number", "Per-cell height (NOT full grid). Prefer cell_height. Omit to auto-fit.");
    props["h_gap"] = typed("number");
    props["v_gap"] = typed("number");
    props["group_name"] = typed("string");
    props["custom_value_mappings"] = typed("object");
    props["member_overrides"] = typed("array", "Per-cell patches: index/row/col + field overrides.");
    props["response_format"] = layoutResponseFormatProperty();
    props["dry_run"] = layoutDryRunProperty();
    props["force"] = layoutForceProperty();
    props["expected_version"] = layoutRef("expectedVersion");
    return props;
}

// Builds the full body and, unless detailed output was asked for, a concise one beside it. Both
// start with the same head and end with the same tail, so ids, warning and advice agree between
// them. The tree is the layout after the grid went in, and on a dry run it describes a state that
// was not stored.
McpToolResult gridReply(const Json &tree, const Json &args, const QString &deviceId, const QString &pageId, const Json &grid,
                        bool dryRun, bool detailed)
{
    const QStringList componentIds = layoutGridMemberIds(grid);
    const Json shared = layoutValueAt(args, "shared_command_id");
    // An id of blanks counts as no shared command.
    const bool noSharedCommand = (shared.is_null() ? QString() : layoutValueText(shared)).trimmed().isEmpty();
    // A single cell has no wire to share with another, so the warning starts at two.
    const std::optional<QString> warning =
        noSharedCommand && componentIds.size() >= 2 ? std::optional<QString>(QString::fromUtf8(kGridWarning)) : std::nullopt;
    const BlunderPack blunders = collectBlunders(tree, pageId);
    // The cases are ordered by urgency. A dry run with blocking blunders is told to mend them,
    // because the real run would be refused; another dry run is told how to store the grid. On a
    // stored grid the missing shared command comes before the general advice.
    const QString next = dryRun && blunders.hasBlocking()
                             ? QStringLiteral("Fix blunders.blocking before persist — dry_run:false will refuse this layout (expand "
                                              "via kv2_verify_layout codes).")
                         : dryRun ? QStringLiteral("Re-run with dry_run:false (or omit dry_run) to persist this grid.")
                         : !warning ? QStringLiteral("Seed dropdowns if needed, then kv2_verify_layout. Preview wires with "
                                                     "kv2_execute_group_command execute:false.")
                                    : *warning;
    QStringList howTo;
    if (warning)
        howTo << *warning;
    howTo << QStringLiteral("width/height are PER CELL — omit to auto-fit; see cellWidth/cellHeight.")
          << QStringLiteral("Patch members with kv2_batch_update_components / kv2_update_group.")
          << QStringLiteral("Preview: kv2_execute_group_command (execute:false).");
    if (!detailed)
        howTo << QStringLiteral("Pass response_format:detailed for members[] / group.");

    // "saved" is the reverse of "dry_run", as a run that could not be stored leaves by exception
    // and does not get this far.
    auto head = [&] {
        return Json{{"device_id", deviceId}, {"page_id", pageId}, {"dry_run", dryRun}, {"saved", !dryRun}};
    };
    // Runs after the grid's keys were copied, so its own keys win over the same ones in the grid.
    // An empty grid gets no "first_component_id", since first() on an empty list is not allowed.
    auto tail = [&](Json &body, bool withIgnored) {
        body["componentIds"] = componentIds;
        body["componentCount"] = componentIds.size();
        if (!componentIds.isEmpty())
            body["first_component_id"] = componentIds.first();
        if (withIgnored && grid.contains("ignoredKeys"))
            body["ignoredKeys"] = grid["ignoredKeys"];
        if (warning)
            body["warning"] = *warning;
        body["next"] = next;
        body["how_to_customize"] = howTo;
    };
    Json full = head();
    // Copies everything the grid carries, "ignoredKeys" included, which is why the tail is told
    // not to add them here.
    for (const auto &[key, value] : grid.items())
        full[key] = value;
    tail(full, false);
    full = layoutAttachBlunderPack(full, blunders, deviceId, pageId);
    std::optional<Json> concise;
    // Stays unset for a detailed reply, so just the full body is handed on.
    if (!detailed) {
        Json body = head();
        // The grid is const, and reading a key it does not have is undefined there. The grid
        // builder has to fill in these keys each time; one added to this list needs an entry in
        // the grid as well.
        for (const char *key : {"group_id", "insertedCount", "rows", "columns", "cellType", "cellWidth", "cellHeight", "cellSizeAuto",
                                "bounds"})
            body[key] = grid[key];
        tail(body, true);
        concise = layoutAttachBlunderPack(body, blunders, deviceId, pageId);
    }
    // Gets the call's arguments along with both bodies, so the choice between them is made in one
    // place.
    return layoutMutationJson(tree, full, args, concise);
}

// An option may be given as a number; the readers of an option and of its
// index refuse anything else in their own words.
bool optionArgumentTaken(const QString &argument, const Json &value, const QString &label)
{
    // The readers are called for their exceptions and their results are dropped. Coming back from
    // one means that the value will do, hence true; false means that the argument is not an option
    // at all and the caller has to judge it.
    if (argument == QLatin1String("option") || argument == QLatin1String("default_option")) {
        layoutOptionalOptionArg(value, argument, label);
        return true;
    }
    // Both tools share this check, so the seeding names and the grid's "default_" names are listed
    // together. The label puts the calling tool into the message.
    if (argument == QLatin1String("option_index") || argument == QLatin1String("default_option_index")) {
        layoutParseOptionIndexArg(value, argument, label);
        return true;
    }
    return false;
}

// Registers the tool that builds a whole grid in one call. Its handler reads the arguments, opens
// a session, lets the grid builder change the draft, refuses blocking blunders and then commits.
// The refusal has to stand before the commit, otherwise a layout with blocking blunders would
// already be stored when the caller hears of it.
void registerCreateComponentGrid(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_create_component_grid",
                              "ButtonGroup grid of buttons/dropdowns. options required for dropdowns; prefer options_display_labels. "
                              "width/height (cell_width/cell_height) are PER CELL — omit to auto-fit; oversized refused. Concise "
                              "returns ids/counts. Prefer kv2_compose_matrix_page for a full matrix page.",
                              false, false, layoutInputSchema(gridSchemaProperties(), {QStringLiteral("device_id"), QStringLiteral("page_id")}));
    // The grid's own readers word the refusal of a shape or size of another
    // JSON type.
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        const std::string key = argument.toStdString();
        // The readers look a value up by its key, so the single argument is wrapped in an object
        // of its own. The key is a named string because c_str() has to stay valid through the
        // calls below.
        const Json given{{key, value}};
        // A bad value throws from the reader. A value that passes still goes to
        // layoutTakesOtherType, which gives the verdict; for the two option arguments the verdict
        // is true at once.
        if (argument == QLatin1String("rows") || argument == QLatin1String("columns") || argument == QLatin1String("count"))
            layoutRequirePositiveWhole(given, key.c_str());
        else if (QStringList{"origin_x", "origin_y", "h_gap", "v_gap", "cell_width", "width", "cell_height", "height"}.contains(argument))
            layoutOptionalDouble(given, key.c_str(), 0);
        else if (optionArgumentTaken(argument, value, QStringLiteral("create_component_grid")))
            return true;
        return layoutTakesOtherType(argument, value);
    };
    tool.title = QStringLiteral("Create component grid");
    tool.searchBlurb = QStringLiteral("Create a button/dropdown ButtonGroup grid with shared command.");
    // The arguments come by value so that they live in the coroutine and outlast its suspension at
    // the commit. The bridge is captured as a bare pointer and has to outlive the registered tool.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        // Checked before the first flag is read, so that a malformed dry_run is not mistaken for a
        // real run.
        layoutRequireFlags(args, {"dry_run", "force", "index_start_at_one"}, "kv2_create_component_grid");
        const bool dryRun = layoutFlag(args, "dry_run");
        const QString pageId = requiredTextArgument(args, "page_id");
        // Read before anything is stored: a bad value must not fail a grid
        // that was saved, or a retry builds a second one.
        const bool detailed = layoutResponseFormatDetailed(args);
        // The session holds a draft of the stored layout. Throwing anywhere before the commit
        // drops the session and leaves the stored layout as it was.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Without this page the builder would have nowhere to put the cells.
        if (!session->draft().getPageById(pageId))
            throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
        // Changes the session's draft and returns two things: the resulting layout tree, used for
        // the blunder check and the reply, and the description of the grid.
        GridOutcome made = layoutCreateComponentGrid(args, *session, pageId, *bridge);
        // Looks at the new page and is told whether this is a dry run, for which gridReply has its
        // own wording of blocking blunders.
        refuseBlockingBlunders(made.tree, deviceId, dryRun, {}, pageId);
        // The stamp is written into the tree so that the reply is built on the version this call
        // leaves behind, not on the one it started from.
        made.tree["lastModifiedEpochMs"] = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        co_return gridReply(made.tree, args, deviceId, pageId, made.grid, dryRun, detailed);
    };
    server.registerTool(std::move(tool));
}

// --- dropdown seeding ---

void registerSeedDropdownSelection(McpServer &server, LayoutMcpBridge *bridge)
{
    // Just device_id is required by the schema. Which of the three targets is given, and how
    // option and option_index go together, is left to layoutSeedDropdownSelection.
    const Json props{
        {"device_id", Json{{"type", "string"}}},
        {"group_id", Json{{"type", "string"}, {"description", "Seed every dropdown member of this button group."}}},
        {"component_ids",
         Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"description", "Seed these dropdown component ids."}}},
        {"variable_ids",
         Json{{"type", "array"},
              {"items", Json{{"type", "string"}}},
              {"description", "Seed these variable ids (options resolved from bound dropdowns)."}}},
        {"option", Json{{"type", "string"}, {"description", "Wire option value to select (mutually exclusive with option_index)."}}},
        {"option_index", Json{{"type", "integer"}, {"description", "0-based index into options (default 0)."}}},
        {"force", layoutForceProperty()},
        {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_seed_dropdown_selection",
                              "Sets dropdown-bound variable(s) to a valid option (group_id, component_ids, or variable_ids + "
                              "option/option_index).",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id")}));
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        // The option check goes first so that its reader can refuse a bad value with its own
        // message; for the remaining arguments it returns false and the general rule decides.
        return optionArgumentTaken(argument, value, QStringLiteral("seed_dropdown_selection"))
               || layoutTakesOtherType(argument, value);
    };
    tool.title = QStringLiteral("Seed dropdown selection");
    tool.searchBlurb = QStringLiteral("Seed dropdown variables to a valid option after grids.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"force"}, "kv2_seed_dropdown_selection");
        const Json groupValue = layoutValueAt(args, "group_id");
        // An absent or null group_id means that no group is meant, while a number is refused and
        // not turned into a text.
        if (!groupValue.is_null() && !groupValue.is_string())
            throw KelzoException(QStringLiteral("group_id must be a string"));
        const std::optional<QString> groupId = groupValue.is_string() ? std::optional(groupValue.get<QString>()) : std::nullopt;
        // An absent list stays apart from an empty one: the optional tells the seeding whether the
        // argument was given.
        const std::optional<QStringList> componentIds =
            layoutTextListArg(args, "component_ids", QStringLiteral("seed_dropdown_selection: component_ids must be a string array"));
        const std::optional<QStringList> variableIds =
            layoutTextListArg(args, "variable_ids", QStringLiteral("seed_dropdown_selection: variable_ids must be a string array"));
        const QString label = QStringLiteral("seed_dropdown_selection");
        // Left unset when the argument is missing, so the seeding can tell "no index given" from
        // an index of 0.
        std::optional<qint64> optionIndex;
        if (args.contains("option_index"))
            optionIndex = layoutParseOptionIndexArg(args["option_index"], QStringLiteral("option_index"), label);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const std::optional<QString> option = layoutOptionalOptionArg(layoutValueAt(args, "option"), QStringLiteral("option"), label);
        // Sets the variables in the draft and returns one entry for each that was seeded; the
        // reply shows the entries and their number. Nothing reaches the stored layout until the
        // commit below.
        const Json seeded = layoutSeedDropdownSelection(*session, groupId, optionIndex, label, componentIds, option, variableIds);
        // This tool has no dry run, so the plain commit is used.
        const LayoutCommitResult committed = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        Json body{{"device_id", deviceId}};
        body["seededCount"] = seeded.size();
        body["seeded"] = seeded;
        co_return groupToolsReply(layoutStampJson(committed.lastModifiedEpochMs), body);
    };
    server.registerTool(std::move(tool));
}

// --- listing and reading groups ---

Json groupSummary(const Json &group)
{
    // Boils a stored group down to what a listing needs. It works on raw JSON and tolerates gaps:
    // a member list that is no list counts as 0 members, and a missing childType reads as
    // "button".
    const Json members = layoutValueAt(group, "componentIds");
    const Json childType = layoutValueAt(group, "childType");
    Json mappings = Json::array();
    const Json stored = layoutValueAt(group, "indexMappings");
    // Mapping entries that are not objects are skipped. The operation is shown in its canonical
    // spelling, whatever the stored one is, and "direct" stands for none.
    if (stored.is_array())
        for (const Json &mapping : stored)
            if (mapping.is_object())
                mappings.push_back(Json{{"placeholderName", layoutValueAt(mapping, "placeholderName")},
                                        {"indexName", layoutValueAt(mapping, "indexName")},
                                        {"operationType", layoutCanonicalIndexOperationType(layoutValueAt(mapping, "operationType"))}});
    Json summary{{"id", layoutValueAt(group, "id")},
                 {"name", layoutValueAt(group, "name")},
                 {"componentCount", members.is_array() ? members.size() : 0},
                 {"childType", childType.is_null() ? Json("button") : childType}};
    // Keys the group does not have are written as null, so the summaries have the same keys
    // throughout and a reader need not test for them.
    for (const char *key : {"gridColumns", "sharedCommandId", "sharedVariableId", "commandTemplate"})
        summary[key] = layoutValueAt(group, key);
    summary["indexMappings"] = mappings;
    for (const char *key : {"customValueMappings", "protocol", "target", "port"})
        summary[key] = layoutValueAt(group, key);
    return summary;
}

// Reads the decoded tree without opening an edit session, as nothing is changed. The count is
// taken from the summaries and so leaves out entries of the list that are not objects.
void registerListGroups(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_list_groups",
                              "Lists button groups (id, name, counts, shared command/variable). Use kv2_inspect_components for "
                              "binding detail.",
                              true, false, fixedSchema({"device_id"}));
    tool.title = QStringLiteral("List groups");
    tool.searchBlurb = QStringLiteral("List ButtonGroups with shared command/variable summaries.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json tree = co_await layoutDecode(*bridge, deviceId, args);
        Json groups = Json::array();
        for (const Json &group : layoutArrayAt(tree, "buttonGroups"))
            if (group.is_object())
                groups.push_back(groupSummary(group));
        co_return McpToolResult::json(Json{{"device_id", deviceId}, {"count", groups.size()}, {"groups", groups}});
    };
    server.registerTool(std::move(tool));
}

// Opens a session just to read the layout through the model and lets it go without a commit.
void registerGetGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_get_group",
                              "Returns full details of a button group including per-member index values, customValueMappings "
                              "(group + cell + effective merge), overrideCommandId, variableId, options/labels, and geometry. Use "
                              "this to reason about which cells need different switch targets or placeholder values before "
                              "update_component / execute_group_command.",
                              true, false, fixedSchema({"device_id", "group_id"}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString groupId = requiredTextArgument(args, "group_id");
        const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(*bridge, deviceId, args);
        // A reference into the draft: the iterator found in it is used again below to work out the
        // group's position, so the list must not change in between.
        const QList<layout::ButtonGroup> &groups = read->draft().buttonGroups;
        const auto found = std::find_if(groups.cbegin(), groups.cend(),
                                        [&groupId](const layout::ButtonGroup &group) { return group.id == groupId; });
        if (found == groups.cend())
            throw groupNotFound(groupId, deviceId);
        const Json tree = read->draft().toJson();
        // The group is taken from the written tree by its position in the model: the third group
        // there is entry 2 here. This relies on toJson writing the groups in the model's order
        // without leaving one out.
        const Json group = tree["buttonGroups"][size_t(found - groups.cbegin())];
        const Json members = layoutGroupMemberDetails(tree, group);
        // The same member details go out under two names, "members" and "componentDetails".
        co_return McpToolResult::json(Json{{"device_id", deviceId}, {"group", group}, {"members", members}, {"componentDetails", members}});
    };
    server.registerTool(std::move(tool));
}

// --- making, changing and removing groups ---

Json orNull(const Json &fields, const char *key)
{
    // Names the intent where a record is filled: a field that was not given is stored as null and
    // not left out.
    return layoutValueAt(fields, key);
}

// A text the record takes as it is; another JSON type is a call the schema
// already refuses.
std::optional<QString> fieldText(const Json &fields, const char *key)
{
    // Null and absent both give no text, so the caller's value_or supplies the default for either.
    const Json value = layoutValueAt(fields, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("group \"%1\" must be a string").arg(QLatin1String(key)));
    return value.get<QString>();
}

// Fills in a complete record for a new group: given fields as they are, the rest from defaults,
// the child type from the first member and the command template from the shared command. The
// result is JSON and not a model object, so that layoutRequireDropdownGroupOptions and
// layoutReadGroupRecord can judge the record in the shape it is stored in. The caller has checked
// that "componentIds" is a non-empty list of texts.
Json newGroupRecord(const layout::LayoutModel &draft, const Json &fields, const QString &groupId)
{
    const Json members = fields["componentIds"];
    // Every member is on a page: the call was refused otherwise.
    layout::ButtonGroup framed;
    QList<layout::ComponentPtr> controls;
    // The ids and their controls are gathered in the same order, and the order of the ids becomes
    // the order of the group's index values.
    for (const Json &member : members) {
        framed.componentIds << member.get<QString>();
        if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(draft, framed.componentIds.last()))
            controls << found->component;
    }
    // This scratch group exists to have the members' present geometry recorded in it; the record
    // below takes "originalLayouts" from there, so this call has to come first.
    framed.storeOriginalLayouts(controls);
    // The id is compared so that the type really is the first member's and not that of the next
    // control found.
    const QString firstType = !controls.isEmpty() && controls.first()->id == framed.componentIds.first() ? controls.first()->type
                                                                                                         : QString();
    const Json given = layoutValueAt(fields, "childType");
    const QString givenType = given.is_null() ? QString() : layoutValueText(given);
    // A given type wins, then the first member's, then "button". Three dropdowns without a
    // childType thus make a "dropdown" group, which needs an options list.
    const QString childType = !givenType.isEmpty() ? givenType : !firstType.isEmpty() ? firstType : QStringLiteral("button");

    QString commandTemplate = fieldText(fields, "commandTemplate").value_or(QString());
    const Json shared = layoutValueAt(fields, "sharedCommandId");
    // The shared command's template is a stand-by: a template given by the caller is kept, and the
    // shared id is then not looked up here.
    if (commandTemplate.isEmpty() && shared.is_string() && !shared.get<QString>().isEmpty()) {
        const auto command = std::find_if(draft.commands.begin(), draft.commands.end(),
                                          [&shared](const layout::LayoutCommand &c) { return c.id == shared.get<QString>(); });
        // Without the command there is no template to inherit, and the group would be made with an
        // empty one.
        if (command == draft.commands.end())
            throw McpToolException(QStringLiteral("add_group: unknown sharedCommandId \"%1\"").arg(shared.get<QString>()));
        commandTemplate = layout::groupCommandTemplateOf(*command, agentGroupCommandBinding());
    }
    // Null counts as not given, so an explicit null for one of these fields is stored as the
    // default too.
    auto orDefault = [&](const char *key, Json fallback) {
        const Json value = layoutValueAt(fields, key);
        return value.is_null() ? fallback : value;
    };
    // Fields with a default go through orDefault; those for which "none" has a meaning of its own,
    // such as gridColumns, keep null.
    Json record{{"id", groupId},
                {"name", fieldText(fields, "name").value_or(QStringLiteral("Group"))},
                {"componentIds", members},
                {"childType", childType},
                {"commandTemplate", commandTemplate},
                {"indexMappings", orDefault("indexMappings", Json::array())},
                {"labelIndexMappings", orDefault("labelIndexMappings", Json::array())},
                {"sharedCommandId", orNull(fields, "sharedCommandId")},
                {"sharedMacroId", orNull(fields, "sharedMacroId")},
                {"sharedVariableId", orNull(fields, "sharedVariableId")},
                {"sharedVariableShowSelected", orDefault("sharedVariableShowSelected", true)},
                {"gridColumns", orNull(fields, "gridColumns")},
                {"originalLayouts", *framed.originalLayouts},
                {"customValueMappings", orDefault("customValueMappings", Json::object())},
                {"labelTemplate", orDefault("labelTemplate", "")},
                {"customLabelIds", orDefault("customLabelIds", Json::array())},
                {"optionsList", orNull(fields, "optionsList")},
                {"optionsDisplayLabels", orNull(fields, "optionsDisplayLabels")},
                {"protocol", orDefault("protocol", "tcp")}};
    for (const char *key : {"connectionStrategy", "httpMethod", "target", "port"})
        record[key] = orNull(fields, key);
    return record;
}

// Each member found on a page takes the values of its position, and a
// control of a kind that takes a variable gets one.
void bakeMembers(layout::LayoutEditSession &session, const layout::ButtonGroup &group, bool provisionVariables)
{
    // The position counts even when a member is not found: if the second of three is missing, the
    // third still gets the values of position 2.
    for (qsizetype i = 0; i < group.componentIds.size(); ++i) {
        const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session.draft(), group.componentIds[i]);
        if (!found)
            continue;
        layoutSetDraftIndexValues(session, *found, layoutGroupIndexValues(group, qint64(i)));
        // Making a group provisions variables; updating one passes false and rewrites just the
        // index values.
        if (provisionVariables)
            layoutEnsureDraftVariable(session, *found);
    }
}

Json addGroupSchema()
{
    // Describes the call for the agent. The handler repeats the rules that matter, because some of
    // them, such as a child type inferred from the members, cannot be expressed here.
    Json group = Json::object();
    group["type"] = "object";
    group["description"] = "Required: name, componentIds. Optional: commandTemplate (inherited from sharedCommandId when omitted), "
                           "indexMappings (#/$defs/indexMappings), gridColumns, sharedCommandId, sharedVariableId, childType "
                           "(inferred from first member when omitted), optionsList (REQUIRED when childType is dropdown / "
                           "dropdownWithLabel — including when childType is inferred from dropdown members; server 400s if "
                           "missing). See kelzo://kv2/layout-fields.";
    Json properties = Json::object();
    properties["name"] = Json{{"type", "string"}};
    properties["componentIds"] = Json{{"type", "array"}, {"items", Json{{"type", "string"}}}};
    properties["commandTemplate"] = Json{{"type", "string"}};
    properties["indexMappings"] = layoutRef("indexMappings");
    properties["sharedCommandId"] = Json{{"type", "string"}};
    properties["sharedVariableId"] = Json{{"type", "string"}};
    properties["gridColumns"] = Json{{"type", "integer"}};
    properties["childType"] = Json{{"type", "string"},
                                   {"description", "button|dropdown|dropdownWithLabel|…. When omitted, inferred from the first "
                                                   "componentId's type."}};
    // Holds for a list that is given; whether one has to be given is decided by the condition at
    // the end.
    properties["optionsList"] = Json{{"type", "array"},
                                     {"items", Json{{"type", "string"}}},
                                     {"minItems", 1},
                                     {"description", "REQUIRED for dropdown / dropdownWithLabel childType (wire/command values). "
                                                     "Parallel optionsDisplayLabels recommended for UI text."}};
    properties["optionsDisplayLabels"] = Json{{"type", "array"}, {"items", Json{{"type", "string"}}}};
    group["properties"] = properties;
    group["required"] = Json::array({"name", "componentIds"});
    // Asks for optionsList when childType names a dropdown kind. The inner "required" is needed:
    // "properties" is satisfied by an absent key, so without it a call with no childType at all
    // would have to bring options.
    group["allOf"] = Json::array({Json{{"if", Json{{"properties", Json{{"childType", Json{{"enum", Json::array({"dropdown", "dropdownWithLabel"})}}}}},
                                                   {"required", Json::array({"childType"})}}},
                                       {"then", Json{{"required", Json::array({"optionsList"})}}}}});
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"group", group},
                     {"force", layoutForceProperty()},
                     {"dry_run", layoutDryRunProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    return layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("group")});
}

// Registers the tool that puts existing controls into a new group. The steps depend on each other:
// fields are checked, members are found and freed from their old groups, the record is built and
// read into a group, the members take its options and index values, and then the group enters the
// draft and everything is stored with one commit.
void registerAddGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_add_group",
                              "Creates a button group over existing componentIds and bakes groupIndexValues (row/col/index). Template "
                              "grammar: kelzo://kv2/group-template-grammar. Fields: kelzo://kv2/layout-fields.",
                              false, false, addGroupSchema());
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_add_group");
        const bool dryRun = layoutFlag(args, "dry_run");
        // A copy, as the validation below rewrites the fields in place.
        Json fields = layoutValueAt(args, "group");
        if (!fields.is_object())
            throw McpToolException(QStringLiteral("add_group: \"group\" must be an object"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        // Tested ahead of the general validation, which lets an absent or empty member list pass
        // because a patch may lack one.
        const Json members = layoutValueAt(fields, "componentIds");
        if (!members.is_array() || members.empty())
            throw McpToolException(QStringLiteral("add_group: \"componentIds\" must be a non-empty array"));
        const QString toolName = QStringLiteral("kv2_add_group");
        layoutValidateGroupFields(fields, toolName);
        refuseRepeatedMembers(fields["componentIds"], QStringLiteral("add_group"));
        // newGroupRecord relies on this: it expects each member to be on a page when it gathers
        // their geometry and the first one's type.
        for (const Json &member : fields["componentIds"])
            if (!layoutFindDraftComponent(draft, member.get<QString>()))
                throw McpToolException(QStringLiteral("add_group: component \"%1\" not found in any page").arg(member.get<QString>()));
        // A control belongs to one group at most, so the members leave their present groups before
        // the new one is added.
        for (const Json &member : fields["componentIds"])
            layoutRemoveDraftComponentFromGroups(*session, member.get<QString>());
        const QString groupId = bridge->newId(QStringLiteral("grp"));
        const Json record = newGroupRecord(draft, fields, groupId);
        // Judged on the finished record and not on the given fields, since the child type may just
        // have been inferred from a dropdown member.
        layoutRequireDropdownGroupOptions(record, toolName);
        // Reading the record also proves that the layout reader takes it, before it becomes part
        // of the draft.
        const layout::ButtonGroup group = layoutReadGroupRecord(record);
        layoutSyncDropdownOptionsOntoDraftMembers(*session, group);
        // Takes the index values from the group object itself, so the group need not be in the
        // draft yet.
        bakeMembers(*session, group, true);
        draft.addGroup(group);
        // Adding the group to the draft does not by itself tell the session that the groups
        // changed.
        layoutNoteGroupsChanged(*session);
        // A dry run has gone through the same checks and the same work on the draft, and differs
        // from a real one in this commit.
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        // The reply shows the record as it was built, with its defaults and the inherited template
        // filled in. A dry run's group_id belongs to a group that was not stored.
        Json body{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}, {"group_id", groupId}, {"group", record}};
        if (dryRun)
            body["next"] = "Re-run with dry_run:false (or omit dry_run) to persist this group.";
        co_return groupToolsReply(layoutStampJson(stamp), body);
    };
    server.registerTool(std::move(tool));
}

// A new member list takes its members out of every other group, and the
// members that leave lose their index values, so no control belongs to two
// groups or keeps values of a group it left.
void moveMembership(layout::LayoutEditSession &session, const QStringList &before, const QStringList &after)
{
    // With before [a, b] and after [b, c], c is taken out of its groups, a loses its index values,
    // and b is left alone. By this time the caller has written the new list into its group, so the
    // first loop takes c out of that group as well, and the caller has to put the list back.
    for (const QString &id : after)
        if (!before.contains(id))
            layoutRemoveDraftComponentFromGroups(session, id);
    for (const QString &id : before)
        if (!after.contains(id))
            if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session.draft(), id))
                layoutSetDraftIndexValues(session, *found, std::nullopt);
}

// Registers the tool that changes an existing group. The patch is laid over the group's JSON, and
// the result is checked and read as a whole, so a small patch is held to the same rules as a new
// record. What follows from the change, such as options on the members, membership and index
// values, is then carried out on the draft before the commit.
void registerUpdateGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    Json patch{{"type", "object"},
               {"description", "Fields to update: name, commandTemplate, indexMappings (#/$defs/indexMappings), gridColumns, "
                               "sharedCommandId, sharedVariableId, customValueMappings, protocol, target, port, httpMethod, "
                               "connectionStrategy, labelTemplate, optionsList, optionsDisplayLabels, childType. Dropdown groups need "
                               "a non-empty optionsList; optionsDisplayLabels should match length."},
               {"properties", Json{{"indexMappings", layoutRef("indexMappings")},
                                   {"commandTemplate", Json{{"type", "string"}}},
                                   {"name", Json{{"type", "string"}}},
                                   {"gridColumns", Json{{"type", "integer"}}}}}};
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"group_id", Json{{"type", "string"}}},
                     {"patch", patch},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_update_group",
                              "Updates fields on an existing button group. If indexMappings or gridColumns change, recomputes "
                              "groupIndexValues for all member components. Accepts partial updates — only specified fields are "
                              "changed.",
                              false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("group_id"), QStringLiteral("patch")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString groupId = requiredTextArgument(args, "group_id");
        layoutRequireFlags(args, {"force"}, "kv2_update_group");
        Json patch = layoutValueAt(args, "patch");
        // An empty patch would change nothing and still cause a commit.
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_group: \"patch\" must be a non-empty object"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        const layout::ButtonGroup *stored = draft.getGroupById(groupId);
        if (!stored)
            throw groupNotFound(groupId, deviceId);
        // The stored group as JSON is the ground the patch is laid on; fields the patch does not
        // name keep their values.
        Json group = stored->toJson();
        // Index values follow from a member's position, the column count and the mappings, so a
        // change to one of these three makes them stale. A new name does not.
        const bool rebake = patch.contains("indexMappings") || patch.contains("gridColumns") || patch.contains("componentIds");
        const QString toolName = QStringLiteral("kv2_update_group");
        // Checks just the patch, whose keys are the new ones; fields that were already stored are
        // not held to these rules again.
        layoutValidateGroupFields(patch, toolName);
        if (patch.contains("componentIds"))
            refuseRepeatedMembers(patch["componentIds"], QStringLiteral("update_group"));
        // Copied now, because the group this pointer leads to is overwritten below and the old
        // member list is needed afterwards.
        const QStringList before = stored->componentIds;
        // A key in the patch replaces the stored value whole: a patched customValueMappings does
        // not merge with the old one, and null clears a field.
        for (const auto &[key, value] : patch.items())
            group[key] = value;
        // Set again after the patch, so an "id" in the patch cannot rename the group or make the
        // lookups below miss it.
        group["id"] = groupId;
        // Needs the merged group: a patch with nothing but childType "dropdown" passes if the
        // stored group already has options, and a shorter options list is refused if the stored
        // labels no longer match it.
        layoutRequireDropdownGroupOptions(group, toolName);
        *draft.getGroupById(groupId) = layoutReadGroupRecord(group);
        // The group was replaced directly and not through a method of the model, so the index from
        // controls to groups has to be dropped by hand.
        draft.invalidateComponentGroupIndex();
        layoutNoteGroupsChanged(*session);
        // The members hold copies of the group's options, which would go on showing the old ones
        // without this.
        if (patch.contains("optionsList") || patch.contains("optionsDisplayLabels"))
            layoutSyncDropdownOptionsOntoDraftMembers(*session, *draft.getGroupById(groupId));
        if (patch.contains("componentIds")) {
            // Kept as a copy, since moving the members also edits the list in the group.
            const QStringList after = draft.getGroupById(groupId)->componentIds;
            moveMembership(*session, before, after);
            // Taking a new member out of the other groups leaves this one
            // as the patch gave it.
            draft.getGroupById(groupId)->componentIds = after;
            // The list was assigned directly once more, after the earlier invalidation.
            draft.invalidateComponentGroupIndex();
            group["componentIds"] = patch["componentIds"];
        }
        // Runs after the membership is settled, so the values are worked out from the final order
        // and members that left stay cleared.
        if (rebake)
            bakeMembers(*session, *draft.getGroupById(groupId), false);
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        // Shows the merged group, so the caller sees the fields it did not patch as well.
        co_return groupToolsReply(layoutStampJson(commit.lastModifiedEpochMs),
                                  Json{{"device_id", deviceId}, {"group_id", groupId}, {"updatedGroup", group}});
    };
    server.registerTool(std::move(tool));
}

// Registers the tool that dissolves a group and leaves its controls where they are.
void registerRemoveGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"group_id", Json{{"type", "string"}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_remove_group",
                              "Removes a button group from the layout. Components remain on the canvas but lose their group binding "
                              "(groupIndexValues cleared). The group's shared command and variable references are not deleted — "
                              "only the group membership is removed.",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("group_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString groupId = requiredTextArgument(args, "group_id");
        layoutRequireFlags(args, {"force"}, "kv2_remove_group");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        const layout::ButtonGroup *found = draft.getGroupById(groupId);
        if (!found)
            throw groupNotFound(groupId, deviceId);
        // Copied before the removal, which destroys the group that the pointer leads to.
        const QStringList members = found->componentIds;
        draft.removeGroup(groupId);
        layoutNoteGroupsChanged(*session);
        // Values left on a member would still describe its place in a group that is gone. A member
        // not found on a page is passed over, so a stale id does not stop the removal.
        for (const QString &member : members)
            if (const std::optional<DraftComponentLocation> component = layoutFindDraftComponent(draft, member))
                layoutSetDraftIndexValues(*session, *component, std::nullopt);
        // The group and the cleared values go out in one commit, so the stored layout does not
        // show the one without the other.
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        // Counts the members the group listed, including an id for which no control was found.
        co_return groupToolsReply(layoutStampJson(commit.lastModifiedEpochMs),
                                  Json{{"device_id", deviceId}, {"removed_group_id", groupId}, {"removedComponentCount", members.size()}});
    };
    server.registerTool(std::move(tool));
}

// Registers the tool that appends one control to a group. The new member goes to the end, so the
// members already there keep their positions and their index values.
void registerAddComponentToGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"group_id", Json{{"type", "string"}}},
                     {"component_id", layoutRef("componentId")},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_add_component_to_group",
                              "Adds an existing component to an existing group. The component is removed from any prior group first. "
                              "Computes groupIndexValues based on the component's new position in the group (row/col/linear keyed "
                              "by every mapping's indexName), bakes them into the component, and provisions variables for "
                              "variable-binding component types.",
                              false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("group_id"), QStringLiteral("component_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString groupId = requiredTextArgument(args, "group_id");
        const QString componentId = requiredTextArgument(args, "component_id");
        layoutRequireFlags(args, {"force"}, "kv2_add_component_to_group");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        // Group, control and membership are checked before the first change. The lookups are
        // repeated later and dereferenced without a test, which relies on these checks.
        if (!draft.getGroupById(groupId))
            throw groupNotFound(groupId, deviceId);
        if (!layoutFindDraftComponent(draft, componentId))
            throw McpToolException(QStringLiteral("Component \"%1\" not found in any page").arg(componentId));
        // A second entry would give the control two positions. This is refused, so the tool cannot
        // be used to move a member to the end of its own group.
        if (draft.getGroupById(groupId)->componentIds.contains(componentId))
            throw McpToolException(QStringLiteral("Component \"%1\" is already in group \"%2\"").arg(componentId, groupId));
        // Stands before the append: done afterwards, it would take the control out of the new
        // group again.
        layoutRemoveDraftComponentFromGroups(*session, componentId);
        // Looked up after the removal, which works on the groups itself, so no reference from
        // before it is carried over.
        layout::ButtonGroup &group = *draft.getGroupById(groupId);
        group.componentIds.append(componentId);
        // The member list was changed directly, so the index from controls to groups does not know
        // of the new member yet.
        draft.invalidateComponentGroupIndex();
        layoutNoteGroupsChanged(*session);
        // Positions count from 0: a group of three becomes four, and the new member gets the
        // values of position 3.
        const Json values = layoutGroupIndexValues(group, qint64(group.componentIds.size()) - 1);
        // The values that go into the control are the same object that the reply shows as
        // "groupIndexValues".
        layoutSetDraftIndexValues(*session, *layoutFindDraftComponent(draft, componentId), values);
        layoutEnsureDraftVariable(*session, *layoutFindDraftComponent(draft, componentId));
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        co_return groupToolsReply(layoutStampJson(commit.lastModifiedEpochMs), Json{{"device_id", deviceId},
                                                                                  {"group_id", groupId},
                                                                                  {"component_id", componentId},
                                                                                  {"groupIndexValues", values}});
    };
    server.registerTool(std::move(tool));
}

// Registers the tool that takes one control out of the group it is in. The caller names just the
// control; the group is searched for.
void registerRemoveComponentFromGroup(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"component_id", layoutRef("componentId")},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_remove_component_from_group",
                              "Removes a component from its group. The component remains on the canvas but loses its group binding "
                              "(groupIndexValues cleared). The component's variable is NOT deleted — only the group membership is "
                              "removed.",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("component_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString componentId = requiredTextArgument(args, "component_id");
        layoutRequireFlags(args, {"force"}, "kv2_remove_component_from_group");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        layout::ButtonGroup *group = nullptr;
        // Takes the first group in the layout's order that lists the control. The loop goes by
        // reference, as the pointer has to lead into the draft and not to a copy.
        for (layout::ButtonGroup &candidate : draft.buttonGroups)
            if (!group && candidate.componentIds.contains(componentId))
                group = &candidate;
        if (!group)
            throw McpToolException(QStringLiteral("Component \"%1\" is not in any group").arg(componentId));
        // Drops the id however often the stored list has it.
        group->componentIds.removeAll(componentId);
        draft.invalidateComponentGroupIndex();
        layoutNoteGroupsChanged(*session);
        // The control may be missing from the pages while the group still lists it; the membership
        // is removed even then.
        if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(draft, componentId))
            layoutSetDraftIndexValues(*session, *found, std::nullopt);
        // A copy, so that the rebaking and the reply do not depend on a pointer into the draft
        // that the rebaking edits.
        const layout::ButtonGroup remaining = *group;
        // The members behind the removed one move up, so their index values have to be worked out
        // again: without a, the group [a, b, c] has b at 0 and c at 1.
        layoutRebakeDraftGroupMembers(*session, remaining);
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        co_return groupToolsReply(layoutStampJson(commit.lastModifiedEpochMs), Json{{"device_id", deviceId},
                                                                                  {"removed_from_group_id", remaining.id},
                                                                                  {"component_id", componentId}});
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Registers the group tools, two of which come from group_command_tools.h. The order of the calls
// is the order in which the server gets the tools. The bridge pointer stays in the handlers after
// this returns, so the bridge has to live as long as the server can call them.
void registerKv2GroupTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerCreateComponentGrid(server, bridge);
    registerSeedDropdownSelection(server, bridge);
    registerListGroups(server, bridge);
    registerAddGroup(server, bridge);
    registerUpdateGroup(server, bridge);
    registerRemoveGroup(server, bridge);
    registerAddComponentToGroup(server, bridge);
    registerRemoveComponentFromGroup(server, bridge);
    registerKv2InspectComponents(server, bridge);
    registerGetGroup(server, bridge);
    registerKv2ExecuteGroupCommand(server, bridge);
}

} // namespace kelzo
