// The layout's macros (added, upserted in batches, patched, removed) and its
// command folders.
#include "core/mcp/layout/kv2_tools.h"

#include "core/common/error_text.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_macro.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

namespace kelzo {

namespace {

// Largest number of entries one batch call may carry, handed to layoutBatchEntries. The batch
// tool's description spells out "Cap 128" as plain text, so a new value here needs the same edit
// there.
constexpr int kMfMacroBatchLimit = 128;

// The type test comes first so that the conversion to QString runs only on a string. Null, numbers
// and "" all give false, while a text of blanks such as " " counts as non-empty.
bool mfNonEmptyText(const Json &value)
{
    return value.is_string() && !value.get<QString>().isEmpty();
}

// Collects the usable ids of an array of objects held under the key. Entries whose id is absent,
// not a string or empty are skipped, and repeated ids fold into one.
QSet<QString> mfIdSet(const Json &object, const char *key)
{
    QSet<QString> ids;
    for (const Json &entry : layoutArrayAt(object, key)) {
        const Json id = layoutValueAt(entry, "id");
        if (mfNonEmptyText(id))
            ids.insert(id.get<QString>());
    }
    return ids;
}

// The two overloads let mfDraftIds run over lists that hold their entries by value as well as
// lists of shared pointers. The result is a reference into the entry, so it is valid only while
// that entry lives.
template <typename Entry>
const QString &mfEntryId(const Entry &entry)
{
    return entry.id;
}

// Overload resolution picks this more specialised template for shared pointers. The pointer is
// dereferenced unchecked, so a list passed to mfDraftIds must hold no null entries.
template <typename Entry>
const QString &mfEntryId(const std::shared_ptr<Entry> &entry)
{
    return entry->id;
}

// The non-empty ids of the draft's entries.
template <typename Entries>
QSet<QString> mfDraftIds(const Entries &entries)
{
    QSet<QString> ids;
    for (const auto &entry : entries)
        if (!mfEntryId(entry).isEmpty())
            ids.insert(mfEntryId(entry));
    return ids;
}

// Builds the exception without throwing it; the update and delete paths throw it themselves, so
// both word an unknown id the same way.
McpToolException mfUnknownMacro(const QString &macroId, const QString &deviceId)
{
    return McpToolException(QStringLiteral("Unknown macro \"%1\" on device %2").arg(macroId, deviceId));
}

// --- dangling step references ---

void mfWalkSteps(const Json &steps, const std::function<void(const Json &)> &visit)
{
    // This also ends the recursion: a step without "bodySteps" passes a null value down, which is
    // not an array.
    if (!steps.is_array())
        return;
    for (const Json &step : steps) {
        // Json::value() throws when called on anything but an object, so other entries are passed
        // over before the visitor or the lookup below touches them.
        if (!step.is_object())
            continue;
        visit(step);
        // Visits the parent before its nested steps, to any depth. A loop step holding two body
        // steps therefore gives three visits, and references inside loop bodies are seen like
        // those at the top level.
        mfWalkSteps(step.value("bodySteps", Json()), visit);
    }
}

// Sets rather than lists, so an id that several steps or several macros of a batch refer to is
// reported once.
struct MacroDanglingRefs {
    QSet<QString> commands;
    QSet<QString> variables;
};

// Commands the steps fire that the layout lacks, and copy sources that are
// neither layout variables, the macro's own, nor set by any of its steps.
MacroDanglingRefs mfMacroStepDanglingRefs(const QSet<QString> &commands, const QSet<QString> &variables, const Json &macro)
{
    const QSet<QString> macroVariables = mfIdSet(macro, "variables");
    QSet<QString> destinations;
    const Json steps = layoutValueAt(macro, "steps");
    // The destinations need a full pass of their own before any source is judged, because a step
    // may copy from a variable that a later step sets. If step 1 copies from "x" and step 2 sets
    // "x", "x" is not dangling; a single combined pass would report it.
    mfWalkSteps(steps, [&](const Json &step) {
        const Json target = step.value("setVariableId", Json());
        if (mfNonEmptyText(target))
            destinations.insert(target.get<QString>());
    });
    MacroDanglingRefs out;
    mfWalkSteps(steps, [&](const Json &step) {
        const Json command = step.value("commandId", Json());
        // A missing, empty or non-string commandId means the step fires no command, so it is not
        // counted as dangling.
        if (mfNonEmptyText(command) && !commands.contains(command.get<QString>()))
            out.commands.insert(command.get<QString>());
        const Json source = step.value("setVariableSourceId", Json());
        if (mfNonEmptyText(source)) {
            const QString id = source.get<QString>();
            // A source is dangling only when all three places lack it: the layout's variables, the
            // macro's own variables and the ids its steps write.
            if (!variables.contains(id) && !macroVariables.contains(id) && !destinations.contains(id))
                out.variables.insert(id);
        }
    });
    return out;
}

// QSet iterates in no defined order, so the ids are sorted to give the same reply for the same
// layout.
QStringList mfSorted(const QSet<QString> &set)
{
    QStringList out(set.cbegin(), set.cend());
    std::sort(out.begin(), out.end());
    return out;
}

// Convenience form for a single macro, which gathers the id sets from the draft on each call. The
// batch path builds the sets once and calls the other overload for each entry instead.
MacroDanglingRefs mfMacroStepDanglingRefs(const layout::LayoutModel &draft, const Json &macro)
{
    return mfMacroStepDanglingRefs(mfDraftIds(draft.commands), mfDraftIds(draft.variables), macro);
}

// Both keys are written even when the sets are empty, so a caller finds two arrays in every reply,
// possibly of length 0. The body is taken by value, which leaves the caller's copy as it was.
Json mfWithDangling(Json body, const MacroDanglingRefs &refs)
{
    body["danglingCommands"] = mfSorted(refs.commands);
    body["danglingVariableRefs"] = mfSorted(refs.variables);
    return body;
}

// The outline checks every macro entry passes; `at` starts each message.
void mfCheckMacroOutline(const Json &macro, const QString &nameMessage, const QString &triggerMessage, const QString &stepsMessage)
{
    if (!mfNonEmptyText(layoutValueAt(macro, "name")))
        throw McpToolException(nameMessage);
    const Json trigger = layoutValueAt(macro, "trigger");
    // A null trigger or null steps value passes here, so both fields may be left out. Any other
    // trigger must be exactly "manual" or "timer"; the comparison is case-sensitive, so "Timer" is
    // refused.
    if (!trigger.is_null() && trigger != Json("manual") && trigger != Json("timer"))
        throw McpToolException(triggerMessage);
    const Json steps = layoutValueAt(macro, "steps");
    if (!steps.is_null() && !steps.is_array())
        throw McpToolException(stepsMessage);
}

// Every field as the app reads it: a wrong-typed one would make the stored
// layout drop the whole macro.
layout::LayoutMacro mfRequireReadableMacro(const Json &macro, const QString &at)
{
    // A reader failure is turned into a tool error with its own code. Callers fill in or force the
    // id before they come here, so the message can name the macro even when the agent gave no id.
    try {
        return layout::LayoutMacro::fromJson(macro);
    } catch (const std::exception &error) {
        throw McpToolException(QStringLiteral("%1: macro \"%2\" has a field the app cannot read: %3")
                                   .arg(at, layoutValueText(layoutValueAt(macro, "id")), errorText(error)),
                               QStringLiteral("invalid_macro_field"));
    }
}

// --- add ---

Json mfAddMacro(layout::LayoutEditSession &session, const QString &deviceId, const Json &given, LayoutMcpBridge &bridge)
{
    Json candidate = given;
    if (!mfNonEmptyText(layoutValueAt(candidate, "name")))
        throw McpToolException(QStringLiteral("add_macro: \"macro.name\" is required"));
    // An id that is absent, empty or not a string is replaced by a generated one, so an add with
    // {"id": 7} does not fail on its id but gets a new one.
    if (!mfNonEmptyText(layoutValueAt(candidate, "id")))
        candidate["id"] = bridge.newId(QStringLiteral("macro"));
    // The name was already tested above with the same rule, so the empty name message passed here
    // cannot reach a caller.
    mfCheckMacroOutline(candidate, QString(), QStringLiteral("add_macro: trigger must be \"manual\" or \"timer\""),
                      QStringLiteral("add_macro: \"steps\" must be an array"));
    layout::LayoutMacro macro = mfRequireReadableMacro(candidate, QStringLiteral("add_macro"));
    // putMacro also serves the batch tool, where it replaces a macro with the same id. Without
    // this test an add could overwrite an existing macro instead of being refused.
    if (mfDraftIds(session.draft().macros).contains(macro.id))
        throw McpToolException(QStringLiteral("A macro with id \"%1\" already exists on device %2").arg(macro.id, deviceId));
    // Taken before the move on the next line, which leaves the local macro unfit for reading.
    Json added = macro.toJson();
    session.putMacro(std::move(macro));
    return added;
}

// The macro must hold "id" and "name", since operator[] on a const Json cannot create a missing
// key. The reply repeats just these two fields and adds the dangling references of its steps.
Json mfAddMacroBody(const layout::LayoutModel &draft, const QString &deviceId, const Json &macro)
{
    const Json body{{"device_id", deviceId}, {"addedMacro", Json{{"id", macro["id"]}, {"name", macro["name"]}}}};
    return mfWithDangling(body, mfMacroStepDanglingRefs(draft, macro));
}

// The tool takes a whole macro object and answers with the stored id, which the caller needs when
// it was generated.
void mfRegisterAddMacro(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"macro", Json{{"type", "object"}, {"description", "Macro JSON (app keys, see description)."}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool(
        "kv2_add_macro",
        "Adds a macro (multi-step action). \"macro\" uses the app keys: {id?, name (required), steps: [{commandId, macroId, "
        "stepType, delayMs, condition, parameters, responseParsingRules, placeholderOverrides, loopType, loopVariableId, "
        "loopCount, loopStart, loopStep, bodySteps, setVariableId, setVariableOperation, setVariableValue, setVariableSourceId, "
        "targetPageId}], trigger: manual|timer, intervalSeconds?, enabled?, showOverlay?, overlayTimeoutMs?, overlayMessage?, "
        "disableIfInProgress?, variables: [{id, name, initialValue?, placeholderName?}]}. Steps fire commands by commandId. "
        "setVariable steps (setVariableId + setVariableOperation/Value) write a layout variable when that id exists (live UI); "
        "otherwise invent/update a per-run macro context key. setVariableValue may be string or number. setVariableOperation "
        "\"copy\" + setVariableSourceId copies one variable into another (fan-out to independent TV dropdowns); missing source "
        "fails the step. Not a substitute for radio selection — bind components with variableId + selectionValue; use "
        "kv2_set_variable to seed/live-update. Dangling refs are reported, not rejected.",
        false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("macro")}));
    // The arguments are taken by value because the handler is a coroutine: they must live in its
    // frame while the commit is awaited, when the caller's own object may be gone. The other
    // handlers here do the same.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json given = layoutValueAt(args, "macro");
        if (!given.is_object())
            throw McpToolException(QStringLiteral("add_macro: \"macro\" must be an object"));
        layoutRequireFlags(args, {"force"}, "kv2_add_macro");
        // The session opens only after the argument checks above, so a malformed call ends before
        // any edit begins. It is held in the coroutine frame and outlives the awaited commit.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const Json added = mfAddMacro(*session, deviceId, given, *bridge);
        // Read before the commit, which may hand the draft to the open layout.
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    mfAddMacroBody(session->draft(), deviceId, added));
    };
    server.registerTool(std::move(tool));
}

// --- batch upsert ---

struct MacroBatchResult {
    Json rows = Json::array();
    MacroDanglingRefs dangling;
};

// Upserted macros are stored as the agent wrote them, only the keys given:
// the app's writer would fill in every field it has.
MacroBatchResult mfUpsertMacros(layout::LayoutEditSession &session, const Json &entries, LayoutMcpBridge &bridge)
{
    const layout::LayoutModel &draft = session.draft();
    // Commands and variables are gathered once, since a batch puts only macros and cannot change
    // either set. The macro ids are kept in a mutable set because the batch itself extends them.
    const QSet<QString> commands = mfDraftIds(draft.commands);
    const QSet<QString> variables = mfDraftIds(draft.variables);
    QSet<QString> macros = mfDraftIds(draft.macros);
    MacroBatchResult out;
    for (size_t i = 0; i < entries.size(); ++i) {
        // This prefix carries the zero-based index into every message, so a bad third entry is
        // reported as macros[2]. The throw leaves earlier entries in the session's draft only; the
        // handler never reaches its commit, so none of them is saved.
        const QString at = QStringLiteral("batch_upsert_macros: macros[%1]").arg(i);
        if (!entries[i].is_object())
            throw McpToolException(at + QStringLiteral(" must be an object"));
        Json entry = entries[i];
        mfCheckMacroOutline(entry, at + QStringLiteral(".name is required"),
                          at + QStringLiteral(".trigger must be \"manual\" or \"timer\""), at + QStringLiteral(".steps must be an array"));
        if (!mfNonEmptyText(layoutValueAt(entry, "id")))
            entry["id"] = bridge.newId(QStringLiteral("macro"));
        layout::LayoutMacro macro = mfRequireReadableMacro(entry, at);
        const QString id = entry["id"].get<QString>();
        const bool replaced = macros.contains(id);
        // Recording the id at once makes a repeat within the same batch count as a replacement.
        // With two entries of id "a" and no such macro in the draft, the rows read "created" then
        // "replaced", the count is 2 and the later entry is the one put last.
        macros.insert(id);
        const MacroDanglingRefs refs = mfMacroStepDanglingRefs(commands, variables, entry);
        out.dangling.commands.unite(refs.commands);
        out.dangling.variables.unite(refs.variables);
        out.rows.push_back(Json{{"id", id}, {"name", entry["name"]}, {"action", replaced ? "replaced" : "created"}});
        // The last step of the loop, because it moves the entry away: the id, the references and
        // the row must be read from it first. The second argument passes the agent's own JSON
        // along with the parsed macro.
        session.putMacro(std::move(macro), std::move(entry));
    }
    return out;
}

// Builds the reply from the batch result alone, without reading the session. "saved" is the
// opposite of "dry_run", and the "next" hint appears only for a dry run.
McpToolResult mfBatchMacrosReply(qint64 lastModifiedEpochMs, const QString &deviceId, bool dryRun, const MacroBatchResult &batch)
{
    Json body{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}};
    body["count"] = batch.rows.size();
    body["macros"] = batch.rows;
    body = mfWithDangling(body, batch.dangling);
    if (dryRun)
        body["next"] = "Re-run with dry_run:false (or omit dry_run) to persist these macros.";
    return layoutMutationJson(layoutStampJson(lastModifiedEpochMs), body, Json(), std::nullopt);
}

// Dry runs and real runs share one path up to the commit, so a dry run raises the same entry
// errors and reports the same created or replaced actions as a real run on the same layout.
void mfRegisterBatchUpsertMacros(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"macros", Json{{"type", "array"}, {"description", "Macro objects (app keys). Fail-all on first invalid entry."}}},
                     {"dry_run", layoutDryRunProperty()},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_batch_upsert_macros",
                              "Creates or replaces many macros in one save (fail-all). Each entry uses the same app keys as "
                              "kv2_add_macro ({id?, name (required), steps, trigger, …}). Existing ids are replaced wholesale; "
                              "omit id to auto-generate. Cap 128. dry_run:true validates without saving. After upsert, bind "
                              "cells via kv2_batch_update_components {macroId} or create_component_grid "
                              "member_overrides.macroId.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("macros")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_batch_upsert_macros");
        const bool dryRun = layoutFlag(args, "dry_run");
        const Json entries = layoutBatchEntries(args, "macros", "batch_upsert_macros", kMfMacroBatchLimit);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // The upsert works on the session's draft even in a dry run; the flag matters only for the
        // commit below and for the reply.
        const MacroBatchResult batch = mfUpsertMacros(*session, entries, *bridge);
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        // Runs after the commit, which is fine because the batch result owns its rows and id sets
        // and holds nothing that points into the draft.
        co_return mfBatchMacrosReply(stamp, deviceId, dryRun, batch);
    };
    server.registerTool(std::move(tool));
}

// --- update and delete ---

// The macro's name before the patch.
Json mfPatchMacro(layout::LayoutEditSession &session, const QString &deviceId, const QString &macroId, const Json &patch,
                  Json &patched)
{
    const layout::LayoutMacro *macro = nullptr;
    for (const layout::LayoutMacro &entry : session.draft().macros)
        if (!macro && entry.id == macroId)
            macro = &entry;
    if (!macro)
        throw mfUnknownMacro(macroId, deviceId);
    const Json steps = layoutValueAt(patch, "steps");
    if (!steps.is_null() && !steps.is_array())
        throw McpToolException(QStringLiteral("update_macro: \"steps\" must be an array"));
    // The found macro is a pointer into the draft, which putMacro changes. The old name is
    // therefore copied now, and the pointer is not used after the merge below starts from its
    // JSON.
    const Json oldName(macro->name);
    if (layoutValueAt(patch, "name") == Json(""))
        throw McpToolException(QStringLiteral("update_macro: \"name\" must be non-empty"));
    // The merge is one level deep: each patch key replaces the whole stored value. With stored
    // steps [s1, s2] and patch {"steps": [s3]}, the result is [s3], while keys absent from the
    // patch keep their values.
    Json merged = macro->toJson();
    for (const auto &[key, value] : patch.items())
        merged[key] = value;
    // A patch never renames the macro: its id is what steps, controls and
    // groups refer to.
    merged["id"] = macroId;
    // The merged macro is read back as a whole, so a wrong-typed patch value fails here, before
    // the draft is touched.
    layout::LayoutMacro next = mfRequireReadableMacro(merged, QStringLiteral("update_macro"));
    patched = next.toJson();
    session.putMacro(std::move(next));
    return oldName;
}

// The name reported is the one from before the patch: renaming "A" to "B" answers with "A". The
// dangling references come from the patched macro as a whole, so they include steps the patch did
// not touch.
Json mfUpdateMacroBody(const layout::LayoutModel &draft, const QString &deviceId, const QString &macroId, const Json &oldName,
                       const Json &macro)
{
    Json body{{"device_id", deviceId}};
    body["updatedMacro"] = Json{{"id", macroId}, {"name", oldName}};
    return mfWithDangling(body, mfMacroStepDanglingRefs(draft, macro));
}

// The id comes in as its own argument and decides which macro is changed; an id inside the patch
// is overridden.
void mfRegisterUpdateMacro(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"macro_id", Json{{"type", "string"}}},
                     {"patch", Json{{"type", "object"}, {"description", "Any macro fields (name, steps, trigger, …)."}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_update_macro",
                              "Patches a stored macro with the provided keys only (app keys; \"steps\" is replaced wholesale "
                              "when provided).",
                              false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("macro_id"), QStringLiteral("patch")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString macroId = requiredTextArgument(args, "macro_id");
        const Json patch = layoutValueAt(args, "patch");
        // An empty patch is refused, since it would otherwise commit an edit that changes nothing.
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_macro: \"patch\" must be a non-empty object"));
        layoutRequireFlags(args, {"force"}, "kv2_update_macro");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        Json patched;
        // Fills in the patched macro through its last parameter and returns the old name; the
        // reply needs both.
        const Json oldName = mfPatchMacro(*session, deviceId, macroId, patch, patched);
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    mfUpdateMacroBody(session->draft(), deviceId, macroId, oldName, patched));
    };
    server.registerTool(std::move(tool));
}

// Must be given the draft after the removal, so that steps of the removed macro itself no longer
// count. A macro referred to only by its own step gives dangling false; one still named by a step
// of another macro gives true.
Json mfDeleteMacroBody(const layout::LayoutModel &draft, const QString &deviceId, const QString &macroId)
{
    const bool dangling = layoutReferences(draft.toJson()).macroIds.contains(macroId);
    return Json{{"device_id", deviceId}, {"deletedMacro", macroId}, {"dangling", dangling}};
}

// Remaining references do not stop the removal and are not cleaned up; the reply only says whether
// there are some.
void mfRegisterDeleteMacro(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"macro_id", Json{{"type", "string"}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_delete_macro",
                              "Removes a macro. Reports whether components or other macro steps still reference it (dangling).",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("macro_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString macroId = requiredTextArgument(args, "macro_id");
        layoutRequireFlags(args, {"force"}, "kv2_delete_macro");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Tells a layout that has no macro list apart from one whose list lacks the id, so the two
        // cases get different messages.
        if (!layoutStoresList(session->draft(), "macros"))
            throw McpToolException(QStringLiteral("Device %1 layout has no macros").arg(deviceId));
        if (!session->removeMacro(macroId))
            throw mfUnknownMacro(macroId, deviceId);
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    mfDeleteMacroBody(session->draft(), deviceId, macroId));
    };
    server.registerTool(std::move(tool));
}

// --- command folders ---

Json mfAddFolder(layout::LayoutEditSession &session, const QString &deviceId, const QString &id, const QString &name)
{
    if (mfDraftIds(session.draft().commandFolders).contains(id))
        throw McpToolException(QStringLiteral("A folder with id \"%1\" already exists on device %2").arg(id, deviceId));
    const layout::CommandFolder folder{id, name};
    QList<layout::CommandFolder> folders = session.draft().commandFolders;
    folders.append(folder);
    QStringList order = session.draft().commandOrder;
    // The marker is the folder id with "f:" in front, so folder "tv" is ordered by "f:tv". One
    // that is already in the order keeps its position and is not added twice.
    if (!order.contains(QStringLiteral("f:") + id))
        order.append(QStringLiteral("f:") + id);
    session.setCommandFolders(std::move(folders), std::move(order));
    return folder.toJson();
}

void mfRegisterAddCommandFolder(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"name", Json{{"type", "string"}}},
                     {"id", Json{{"type", "string"}, {"description", "Optional folder id (auto-generated when omitted)."}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_add_command_folder",
                              "Adds a named command folder ({id?, name}) to the layout and appends its ordering marker "
                              "(\"f:<id>\") to commandOrder.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("name")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString name = requiredTextArgument(args, "name");
        layoutRequireFlags(args, {"force"}, "kv2_add_command_folder");
        const Json given = layoutValueAt(args, "id");
        // An id that is empty or not a string is treated like an omitted one and generated.
        const QString id = mfNonEmptyText(given) ? given.get<QString>() : bridge->newId(QStringLiteral("folder"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const Json folder = mfAddFolder(*session, deviceId, id, name);
        Json body{{"device_id", deviceId}, {"addedFolder", folder}};
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, std::move(body));
    };
    server.registerTool(std::move(tool));
}

// The ids of the commands that were filed in the folder; they are unfiled,
// since a command naming a missing folder would block every later save and
// every patch of it.
QStringList mfRemoveFolder(layout::LayoutEditSession &session, const QString &deviceId, const QString &folderId)
{
    if (!layoutStoresList(session.draft(), "commandFolders"))
        throw McpToolException(QStringLiteral("Device %1 layout has no command folders").arg(deviceId));
    QList<layout::CommandFolder> folders = session.draft().commandFolders;
    // removeIf returns how many entries it took out, so 0 means the id is unknown. The throw comes
    // before the draft is changed, as the removal so far worked on a copy.
    if (folders.removeIf([&](const layout::CommandFolder &folder) { return folder.id == folderId; }) == 0)
        throw McpToolException(QStringLiteral("Unknown folder \"%1\" on device %2").arg(folderId, deviceId));
    QStringList order = session.draft().commandOrder;
    order.removeAll(QStringLiteral("f:") + folderId);
    session.setCommandFolders(std::move(folders), std::move(order));
    // The matching commands are copied out first, because putCommand changes the draft's command
    // list and must not run while that list is being iterated.
    QList<layout::LayoutCommand> filed;
    for (const layout::LayoutCommand &command : session.draft().commands)
        if (command.folderId == folderId)
            filed.append(command);
    QStringList unfiled;
    for (layout::LayoutCommand &command : filed) {
        command.folderId.reset();
        // The id is noted before the next line moves the command away.
        unfiled << command.id;
        session.putCommand(std::move(command));
    }
    return unfiled;
}

// Commands of the folder are kept, and the reply lists their ids under "unfiledCommandIds", which
// is empty when the folder held none.
void mfRegisterDeleteCommandFolder(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"folder_id", Json{{"type", "string"}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_delete_command_folder",
                              "Removes a command folder and its commandOrder marker (\"f:<id>\").", false, true,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("folder_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString folderId = requiredTextArgument(args, "folder_id");
        layoutRequireFlags(args, {"force"}, "kv2_delete_command_folder");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const QStringList unfiled = mfRemoveFolder(*session, deviceId, folderId);
        Json body{{"device_id", deviceId}, {"deletedFolder", folderId}, {"unfiledCommandIds", unfiled}};
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, std::move(body));
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Each handler keeps the bridge as a plain pointer and dereferences it without a test, so it must
// not be null when a tool runs and must outlive the tools registered here.
void registerKv2MacroAndFolderTools(McpServer &server, LayoutMcpBridge *bridge)
{
    mfRegisterAddMacro(server, bridge);
    mfRegisterBatchUpsertMacros(server, bridge);
    mfRegisterUpdateMacro(server, bridge);
    mfRegisterDeleteMacro(server, bridge);
    mfRegisterAddCommandFolder(server, bridge);
    mfRegisterDeleteCommandFolder(server, bridge);
}

} // namespace kelzo
