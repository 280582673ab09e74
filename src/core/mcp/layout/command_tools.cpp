#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/exec/templates/regex_js.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/command_rules.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <QRegularExpression>
#include <QSet>

namespace kelzo {

namespace {

constexpr int kBatchLimit = 512;
constexpr int kBatchWarnFrom = 8;

// The non-empty ids of the entries.
template <typename Entries>
QSet<QString> cmdToolsIdSet(const Entries &entries)
{
    QSet<QString> ids;
    for (const auto &entry : entries)
        if (!entry.id.isEmpty())
            ids.insert(entry.id);
    return ids;
}

enum class NewCommandProblem { none, invalid, unknownFolder, takenId };

struct NewCommand {
    Json command;
    NewCommandProblem problem = NewCommandProblem::none;
    QString detail;  // the validation message, the folder id or the taken id
};

// The defaults a created command gets, then its checks.
NewCommand cmdToolsNewCommand(const Json &given, const QString &context, const QSet<QString> &folders,
                              const QSet<QString> &takenIds, LayoutMcpBridge &bridge)
{
    NewCommand out;
    Json &command = out.command;
    command = given;
    const Json id = layoutValueAt(command, "id");
    if (id.is_null() || layoutValueText(id).isEmpty())
        command["id"] = bridge.newId(QStringLiteral("cmd"));
    if (layoutValueAt(command, "protocol").is_null())
        command["protocol"] = "http";
    normalizeCommandProtocol(command);
    if (layoutValueAt(command, "type").is_null())
        command["type"] = "custom";
    if (command.contains("port")) {
        const std::optional<qint64> port = coerceCommandPort(command["port"], context);
        command["port"] = port ? Json(*port) : Json(nullptr);
    }
    if (const std::optional<QString> problem = validateCommandJson(command)) {
        out.problem = NewCommandProblem::invalid;
        out.detail = *problem;
        return out;
    }
    const Json folder = layoutValueAt(command, "folderId");
    if (folder.is_string() && !folder.get<QString>().isEmpty() && !folders.contains(folder.get<QString>())) {
        out.problem = NewCommandProblem::unknownFolder;
        out.detail = folder.get<QString>();
        return out;
    }
    const QString newId = command["id"].get<QString>();
    if (takenIds.contains(newId)) {
        out.problem = NewCommandProblem::takenId;
        out.detail = newId;
    }
    return out;
}

QString cmdToolsUnknownFolderMessage(const QString &folderId)
{
    return QStringLiteral("Command references unknown folderId \"%1\". Use add_command_folder to create the folder first, or "
                          "omit folderId to leave the command ungrouped.")
        .arg(folderId);
}

McpToolException cmdToolsUnknownCommand(const QString &commandId, const QString &deviceId)
{
    return McpToolException(QStringLiteral("Unknown command \"%1\" on device %2").arg(commandId, deviceId));
}

// --- list and get ---

// The stored command of that id as the layout holds it; an unknown id is
// refused.
Json cmdToolsStoredCommand(LayoutMcpBridge &bridge, const QString &deviceId, const QString &commandId)
{
    const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(bridge, deviceId, Json());
    const layout::LayoutCommand *command = read->draft().findCommand(commandId);
    if (!command)
        throw cmdToolsUnknownCommand(commandId, deviceId);
    return layout::LayoutModel::entryJson(*command);
}

Json cmdToolsListReply(const QString &deviceId, const layout::LayoutModel &layout)
{
    Json rows = Json::array();
    for (const layout::LayoutCommand &entry : layout.commands) {
        const Json command = layout::LayoutModel::entryJson(entry);
        Json row = Json::object();
        for (const char *key : {"id", "name", "type", "protocol", "target", "port", "folderId"})
            row[key] = layoutValueAt(command, key);
        rows.push_back(row);
    }
    return Json{{"device_id", deviceId}, {"count", rows.size()}, {"commands", rows}};
}

Json cmdToolsGetReply(const Json &command)
{
    Json out = command;
    const QString echo = commandPayloadEcho(command);
    out["payloadEcho"] = echo;
    const QStringList names = commandPlaceholderNames(echo);
    if (!names.isEmpty()) {
        out["unresolvedPlaceholders"] = names;
        out["templateNote"] = "These {{…}} tokens stay literal under kv2_execute_command. Attach the command via a ButtonGroup "
                              "(sharedCommandId / commandTemplate) and preview with kv2_execute_group_command (execute:false). "
                              "See kelzo://kv2/group-template-grammar.";
    }
    return out;
}

void registerListCommands(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"}, {"properties", Json{{"device_id", Json{{"type", "string"}}}}}, {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_list_commands",
                              "Lists the layout commands: id, name, type, protocol, target, port, folder. Commands are what "
                              "components fire (commandId) — build these first, then point components at them.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(*bridge, deviceId, Json());
        co_return McpToolResult::json(cmdToolsListReply(deviceId, read->draft()));
    };
    server.registerTool(std::move(tool));
}

void registerGetCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties", Json{{"device_id", Json{{"type", "string"}}}, {"command_id", Json{{"type", "string"}}}}},
                      {"required", {"device_id", "command_id"}}};
    McpTool tool = layoutTool("kv2_get_command",
                              "Full LayoutCommand JSON for one command id. If payload has {{…}}, returns "
                              "unresolvedPlaceholders + templateNote (group-bound). See kelzo://kv2/group-template-grammar.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString commandId = requiredTextArgument(args, "command_id");
        co_return McpToolResult::json(cmdToolsGetReply(cmdToolsStoredCommand(*bridge, deviceId, commandId)));
    };
    server.registerTool(std::move(tool));
}

// --- add one ---

Json cmdToolsAddOne(layout::LayoutEditSession &session, const Json &given, LayoutMcpBridge &bridge)
{
    const layout::LayoutModel &draft = session.draft();
    const NewCommand created = cmdToolsNewCommand(given, QStringLiteral("kv2_add_command"), cmdToolsIdSet(draft.commandFolders),
                                                  cmdToolsIdSet(draft.commands), bridge);
    switch (created.problem) {
    case NewCommandProblem::invalid: throw McpToolException(created.detail);
    case NewCommandProblem::unknownFolder: throw McpToolException(cmdToolsUnknownFolderMessage(created.detail));
    case NewCommandProblem::takenId: throw McpToolException(QStringLiteral("Command id already exists: ") + created.detail);
    case NewCommandProblem::none: break;
    }
    layout::LayoutCommand command = readLayoutCommand(created.command);
    Json added = command.toJson();
    session.putCommand(std::move(command));
    return added;
}

void registerAddCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    Json command = layoutRef("commandPartial");
    command["description"] = "LayoutCommand object to create (not a patch). Prefer payloadString for text/templated wires.";
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"command", command},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_add_command",
                              "Creates a LayoutCommand. Args shape: {device_id, command:{…}} (wrapper). Updates use "
                              "{command_id, patch:{…}} instead. {{…}} stored as-is — only ButtonGroup resolves templates. "
                              "Prefer kv2_batch_add_commands for matrices.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("command")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"force"}, "kv2_add_command");
        const Json given = layoutValueAt(args, "command");
        if (!given.is_object())
            throw McpToolException(QStringLiteral("add_command: \"command\" must be an object"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        Json body{{"device_id", deviceId}, {"addedCommand", cmdToolsAddOne(*session, given, *bridge)}};
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, std::move(body));
    };
    server.registerTool(std::move(tool));
}

// --- batch add ---

Json cmdToolsBatchAdd(layout::LayoutEditSession &session, const Json &entries, LayoutMcpBridge &bridge)
{
    const QSet<QString> folders = cmdToolsIdSet(session.draft().commandFolders);
    QSet<QString> taken = cmdToolsIdSet(session.draft().commands);
    QList<Json> commands;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString at = QStringLiteral("batch_add_commands: commands[%1]").arg(i);
        if (!entries[i].is_object())
            throw McpToolException(at + QStringLiteral(" must be an object"));
        const NewCommand created = cmdToolsNewCommand(entries[i], QStringLiteral("kv2_batch_add_commands"), folders, taken, bridge);
        switch (created.problem) {
        case NewCommandProblem::invalid: throw McpToolException(at + QStringLiteral(": ") + created.detail);
        case NewCommandProblem::unknownFolder:
            throw McpToolException(at + QStringLiteral(" references unknown folderId \"%1\"").arg(created.detail));
        case NewCommandProblem::takenId:
            throw McpToolException(at + QStringLiteral(" duplicate command id \"%1\"").arg(created.detail));
        case NewCommandProblem::none: break;
        }
        taken.insert(created.command["id"].get<QString>());
        commands.append(created.command);
    }
    // Every entry is checked before the first is read as the app reads it.
    Json added = Json::array();
    for (const Json &command : std::as_const(commands)) {
        layout::LayoutCommand typed = readLayoutCommand(command);
        added.push_back(typed.toJson());
        session.putCommand(std::move(typed));
    }
    return added;
}

bool cmdToolsTemplated(const Json &command)
{
    auto text = [&](const char *key) {
        const Json value = layoutValueAt(command, key);
        return value.is_null() ? QString() : layoutValueText(value);
    };
    return (text("payloadString") + text("payload")).contains(QLatin1String("{{"));
}

McpToolResult cmdToolsBatchReply(const Json &tree, const Json &args, const QString &deviceId, const Json &added, bool dryRun)
{
    QStringList ids;
    bool templated = false;
    for (const Json &command : added) {
        ids << command["id"].get<QString>();
        templated = templated || cmdToolsTemplated(command);
    }
    const QString next =
        dryRun      ? QStringLiteral("Re-run with dry_run:false to persist. For matrices: one shared templated command + "
                                     "kv2_create_component_grid, not N×M commands.")
        : templated ? QStringLiteral("Bind via kv2_create_component_grid shared_command_id=%1 (or kv2_update_group). Preview: "
                                     "kv2_execute_group_command execute:false — not kv2_execute_command.")
                          .arg(ids.first())
                    : QStringLiteral("If these drive a matrix/grid, rewrite as ONE template with {{selectedValue}}/{{index}} and "
                                     "kv2_create_component_grid; avoid one command per permutation. Then kv2_verify_layout.");
    const bool warn = added.size() >= size_t(kBatchWarnFrom);
    auto body = [&](bool detailed) {
        Json out{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}};
        out["addedCount"] = added.size();
        out["commandCount"] = layoutArrayAt(tree, "commands").size();
        out["command_ids"] = ids;
        out["command_id"] = ids.first();
        if (detailed)
            out["addedCommands"] = added;
        out["preferSharedTemplates"] = true;
        if (warn)
            out["warning"] = detailed ? QStringLiteral("Added %1 commands in one batch. For NxM matrices, prefer ONE shared command "
                                                       "({{selectedValue}} / {{index}}) + "
                                                       "kv2_create_component_grid(shared_command_id) — not one command per "
                                                       "cell/permutation.")
                                            .arg(added.size())
                                      : QStringLiteral("Added %1 commands — prefer ONE shared template + "
                                                       "kv2_create_component_grid.")
                                            .arg(added.size());
        out["next"] = next;
        return attachBlunders(out, tree, deviceId);
    };
    return layoutMutationJson(tree, body(true), args, body(false));
}

void registerBatchAddCommands(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"commands", Json{{"type", "array"},
                          {"items", layoutRef("commandPartial")},
                          {"description", "Array of LayoutCommand JSON objects (partial OK; see kv2_add_command / "
                                          "#/$defs/commandPartial). Prefer few shared templates over one entry per UI "
                                          "permutation."}}},
        {"dry_run", layoutDryRunProperty()},
        {"force", layoutForceProperty()},
        {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_batch_add_commands",
                              "Creates many LayoutCommands in one save (fail-all). For matrices, prefer ONE shared command "
                              "with {{selectedValue}}/{{index}} + kv2_create_component_grid — not one command per cell. Cap "
                              "512. batchShapes: agent-playbook.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("commands")}));
    tool.title = QStringLiteral("Batch add commands");
    tool.searchBlurb = QStringLiteral("Add many LayoutCommands; prefer one shared template for grids.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_batch_add_commands");
        const bool dryRun = layoutFlag(args, "dry_run");
        // Read before anything is saved, so a bad value never fails a batch
        // that was stored (a retry would add it twice).
        layoutResponseFormatDetailed(args);
        const Json entries = layoutBatchEntries(args, "commands", "batch_add_commands", kBatchLimit);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const Json added = cmdToolsBatchAdd(*session, entries, *bridge);
        Json tree = session->draft().toJson();
        if (!dryRun) {
            refuseBlockingBlunders(tree, deviceId, false);
            const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
            tree["lastModifiedEpochMs"] = commit.lastModifiedEpochMs;
        }
        co_return cmdToolsBatchReply(tree, args, deviceId, added, dryRun);
    };
    server.registerTool(std::move(tool));
}

// --- update ---

struct CommandUpdate {
    Json merged;
    bool payloadSynced = false;
};

// A patch is merged into the command as the layout writes it and stored as
// the agent wrote it: the app's reader would store a text payload as its hex
// wire form, and the patched command's payload is read back as the text the
// patch synced.
CommandUpdate cmdToolsUpdate(layout::LayoutEditSession &session, const QString &deviceId, const QString &commandId,
                             const Json &patch)
{
    const layout::LayoutCommand *stored = session.draft().findCommand(commandId);
    if (!stored)
        throw cmdToolsUnknownCommand(commandId, deviceId);
    CommandUpdate update;
    Json &merged = update.merged;
    merged = layout::LayoutModel::entryJson(*stored);
    for (const auto &[key, value] : patch.items())
        merged[key] = value;
    merged["id"] = commandId;
    normalizeCommandProtocol(merged);
    if (patch.contains("port")) {
        const std::optional<qint64> port = coerceCommandPort(patch["port"], QStringLiteral("kv2_update_command"));
        merged["port"] = port ? Json(*port) : Json(nullptr);
    }
    if (patch.contains("payloadString") && !patch.contains("payload") && merged["payloadString"].is_string()) {
        merged["payload"] = merged["payloadString"];
        update.payloadSynced = true;
    }
    if (const std::optional<QString> problem = validateCommandJson(merged))
        throw McpToolException(*problem);
    const Json folder = layoutValueAt(merged, "folderId");
    if (folder.is_string() && !folder.get<QString>().isEmpty()
        && !cmdToolsIdSet(session.draft().commandFolders).contains(folder.get<QString>()))
        throw McpToolException(cmdToolsUnknownFolderMessage(folder.get<QString>()));
    session.putCommand(readLayoutCommand(merged), merged);
    return update;
}

Json cmdToolsUpdateBody(const layout::LayoutModel &draft, const QString &deviceId, const QString &commandId,
                        const CommandUpdate &update)
{
    Json body{{"device_id", deviceId}, {"updatedCommand", update.merged}};
    if (update.payloadSynced)
        body["payloadSyncedFromString"] = true;
    body["payloadNote"] = "Readable authoring uses payloadString; when you patch payloadString alone, payload is synced to the "
                          "same string so wire send cannot keep a stale binary/hex value.";
    QStringList groups;
    for (const layout::ButtonGroup &group : draft.buttonGroups)
        if (group.sharedCommandId == commandId && !group.id.isEmpty())
            groups << group.id;
    if (!groups.isEmpty()) {
        body["sharedByGroupIds"] = groups;
        body["warning"] = "ButtonGroup.commandTemplate is a SNAPSHOT of the command at group create/update — editing this "
                          "command does not rewrite group templates. Re-apply via kv2_update_group {commandTemplate} or clear "
                          "commandTemplate and set sharedCommandId again so it re-inherits.";
    }
    return body;
}

void registerUpdateCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"command_id", layoutRef("commandId")},
        {"patch", Json{{"type", "object"},
                       {"description", "Top-level LayoutCommand keys to set. Prefer payloadString for text/templated wires; "
                                       "payload is kept in sync when you patch payloadString alone."}}},
        {"force", layoutForceProperty()},
        {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_update_command",
                              "Shallow-merges patch into an existing command. Shape: {device_id, command_id, patch:{…}} (not "
                              "a command wrapper). If you set payloadString, payload is synced to match (wire field). "
                              "ButtonGroup.commandTemplate is a SNAPSHOT — re-set via kv2_update_group if the group still "
                              "fires an old template.",
                              false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("command_id"), QStringLiteral("patch")}));
    tool.title = QStringLiteral("Update command");
    tool.searchBlurb = QStringLiteral("Patch a LayoutCommand; sync payload when editing payloadString.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString commandId = requiredTextArgument(args, "command_id");
        layoutRequireFlags(args, {"force"}, "kv2_update_command");
        const Json patch = layoutValueAt(args, "patch");
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_command: \"patch\" must be a non-empty object"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const CommandUpdate update = cmdToolsUpdate(*session, deviceId, commandId, patch);
        // Read before the commit, which may hand the draft to the open layout.
        Json body = cmdToolsUpdateBody(session->draft(), deviceId, commandId, update);
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, std::move(body));
    };
    server.registerTool(std::move(tool));
}

// --- delete ---

// Components that still fire the command; groups and macros are left alone.
Json cmdToolsDelete(layout::LayoutEditSession &session, const QString &deviceId, const QString &commandId)
{
    if (!session.draft().findCommand(commandId))
        throw cmdToolsUnknownCommand(commandId, deviceId);
    const Json wanted(commandId);
    Json dangling = Json::array();
    for (const layout::PagePtr &page : session.draft().pages) {
        for (const layout::ComponentPtr &control : std::as_const(page->components)) {
            const Json component = control->toJson();
            bool uses = layoutValueAt(component, "commandId") == wanted || layoutValueAt(component, "overrideCommandId") == wanted;
            for (const Json &action : layoutArrayAt(component, "tapActions"))
                uses = uses || (action.is_object() && (layoutValueAt(action, "commandId") == wanted || layoutValueAt(action, "macroId") == wanted));
            if (uses)
                dangling.push_back(Json{{"pageId", page->id}, {"componentId", control->id}, {"type", layoutValueAt(component, "type")}});
        }
    }
    session.removeCommand(commandId);
    QStringList order = session.draft().commandOrder;
    if (order.removeAll(QStringLiteral("c:") + commandId) > 0)
        session.setCommandFolders(session.draft().commandFolders, std::move(order));
    return dangling;
}

Json cmdToolsDeleteBody(const QString &deviceId, const QString &commandId, const Json &dangling)
{
    Json body{{"device_id", deviceId}, {"removed", commandId}, {"danglingReferences", dangling}};
    if (!dangling.empty())
        body["note"] = "These components still reference the deleted command — update or remove them.";
    return body;
}

void registerDeleteCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"command_id", layoutRef("commandId")},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_delete_command",
                              "Removes a command from the layout (also drops its commandOrder entry). Reports components "
                              "that still reference it (dangling) so you can fix or remove them.",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("command_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString commandId = requiredTextArgument(args, "command_id");
        layoutRequireFlags(args, {"force"}, "kv2_delete_command");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const Json dangling = cmdToolsDelete(*session, deviceId, commandId);
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    cmdToolsDeleteBody(deviceId, commandId, dangling));
    };
    server.registerTool(std::move(tool));
}

// --- running a stored command, and the queue's state ---

// The payload on the wire when it says more than the readable echo.
Json cmdToolsPayloadWire(const Json &command, const QString &echo)
{
    const Json payload = layoutValueAt(command, "payload");
    if (payload.is_null() || payload.is_array())
        return payload;
    const QString text = layoutValueText(payload);
    return text == echo ? Json() : Json(text);
}

std::optional<int> cmdToolsBytesSent(const QString &report)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s+bytes sent"));
    const QRegularExpressionMatch match = pattern.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

Json cmdToolsExecuteHead(const QString &deviceId, const QString &commandId, bool dryRun, const Json &command,
                         const Json &host)
{
    const QString echo = commandPayloadEcho(command);
    const Json wire = cmdToolsPayloadWire(command, echo);
    Json out{{"device_id", deviceId}, {"command_id", commandId}, {"dry_run", dryRun}, {"executed", !dryRun},
             {"protocol", layoutValueAt(command, "protocol")}, {"host", host}, {"payloadEcho", echo}};
    if (!wire.is_null())
        out["payloadWire"] = wire;
    if (dryRun) {
        const QStringList names = commandPlaceholderNames(echo);
        if (!names.isEmpty())
            out["unresolvedPlaceholders"] = names;
        out["hint"] = names.isEmpty() ? "dry_run — no bytes sent. Re-run without dry_run to execute."
                                      : "dry_run — payload still has {{…}} tokens. kv2_execute_command does not resolve "
                                        "templates; use a group + kv2_execute_group_command (execute:false) to preview "
                                        "resolved payloads.";
    }
    return out;
}

void cmdToolsAddReport(Json &out, const QString &report)
{
    out["responseBody"] = report;
    out["report"] = report;
    if (const std::optional<int> sent = cmdToolsBytesSent(report))
        out["bytesSent"] = *sent;
}

void registerExecuteCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"command_id", layoutRef("commandId")},
        {"dry_run", Json{{"type", "boolean"},
                         {"description", "When true, return payloadEcho only — do not open a socket or send bytes. Does not "
                                         "resolve {{…}} tokens (use kv2_execute_group_command for that)."}}},
        {"expected_pattern", Json{{"type", "string"},
                                  {"description", "Optional regex matched against responseBody or payloadEcho. Mismatch → "
                                                  "tool error with both expected and actual."}}}};
    McpTool tool = layoutTool("kv2_execute_command",
                              "Sends a stored command as-is (no {{…}} expansion). dry_run:true echoes only. For templates use "
                              "kv2_execute_group_command (execute defaults false). See kelzo://kv2/easy-mode.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("command_id")}));
    tool.handler = [bridge](Json args, McpCall call) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString commandId = requiredTextArgument(args, "command_id");
        layoutRequireFlags(args, {"dry_run"}, "kv2_execute_command");
        const bool dryRun = layoutFlag(args, "dry_run");
        const Json patternArg = layoutValueAt(args, "expected_pattern");
        const QString pattern = patternArg.is_string() ? patternArg.get<QString>() : QString();
        const std::optional<layout::JsRegExp> compiled = compileExpectedPattern(pattern);
        const Json command = cmdToolsStoredCommand(*bridge, deviceId, commandId);
        const std::optional<Json> row = co_await bridge->getDevice(deviceId);
        const Json host = row ? row->value("host", Json()) : Json();
        Json out = cmdToolsExecuteHead(deviceId, commandId, dryRun, command, host);
        const QString echo = commandPayloadEcho(command);
        if (dryRun) {
            assertExpectedPattern(compiled, pattern, echo, QString());
            co_return McpToolResult::json(out);
        }
        const QString report = co_await bridge->executeCommand(deviceId, commandId, std::move(call));
        cmdToolsAddReport(out, report);
        assertExpectedPattern(compiled, pattern, echo, report);
        co_return McpToolResult::json(out);
    };
    server.registerTool(std::move(tool));
}

void registerExecutionState(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"}, {"properties", Json{{"device_id", Json{{"type", "string"}}}}}, {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_get_execution_state",
                              "Read-only view of the app command pipeline: queue length, blocked (waiting for reauth) flag. "
                              "Useful before/after execute_command.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        co_return McpToolResult::json(co_await bridge->getExecutionState(deviceId));
    };
    server.registerTool(std::move(tool));
}

} // namespace

void registerKv2CommandTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerListCommands(server, bridge);
    registerGetCommand(server, bridge);
    registerAddCommand(server, bridge);
    registerBatchAddCommands(server, bridge);
    registerUpdateCommand(server, bridge);
    registerDeleteCommand(server, bridge);
    registerExecuteCommand(server, bridge);
    registerExecutionState(server, bridge);
}

} // namespace kelzo
