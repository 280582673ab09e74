// A page's name and canvas, removing a page, and the layout's variables with
// their values in the device's open layout.
#include "core/mcp/layout/kv2_tools.h"

#include "core/common/error_text.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/save_checks.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QSet>
#include <algorithm>

namespace kelzo {

namespace {

// Built here and thrown by the caller, so kv2_update_page and kv2_delete_page refuse an unknown
// page in the same words. The device is named too, since a page id is looked up in that one
// device's layout.
McpToolException pvUnknownPage(const QString &pageId, const QString &deviceId)
{
    return McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
}

// Thrown by kv2_get_variable when the lookup finds nothing, and by kv2_delete_variable when the
// session reports that nothing was removed.
McpToolException pvUnknownVariable(const QString &variableId, const QString &deviceId)
{
    return McpToolException(QStringLiteral("Unknown variable \"%1\" on device %2").arg(variableId, deviceId));
}

// The ids of the collection that nothing in the layout refers to, sorted.
QStringList pvDanglingIds(const Json &tree, const char *key, const QStringList &referenced)
{
    QStringList out;
    for (const Json &entry : layoutArrayAt(tree, key)) {
        // An entry whose id is missing, empty or not text is passed over, as the agent would have
        // no id to clean it up by. A repeated id is listed once: ids b, a, b with only a
        // referenced give just b.
        const Json id = layoutValueAt(entry, "id");
        if (id.is_string() && !id.get<QString>().isEmpty() && !referenced.contains(id.get<QString>())
            && !out.contains(id.get<QString>()))
            out << id.get<QString>();
    }
    // Sorting makes the reply independent of the order in which the collection is stored.
    std::sort(out.begin(), out.end());
    return out;
}

// --- pages ---

struct PagePatchApplied {
    // The patch keys that were applied, in the fixed order name, canvas_width, canvas_height,
    // whatever order the agent wrote them in.
    QStringList updated;
    // Three states: unset when the patch had no canvas key, true when the layout took over the
    // page's size, false when the page's canvas changed and the layout's own size was left alone.
    std::optional<bool> layoutCanvasSynced;
    // The whole page as JSON, taken after the patch, so the reply shows the result and not just
    // the changed keys.
    Json page;
};

// Writes into the session's draft key by key and throws at the first bad value. A patch with a
// good name and a bad width has by then already renamed the page in the draft, but the exception
// leaves the handler before the commit, so the half-applied draft is not saved.
PagePatchApplied pvApplyPagePatch(layout::LayoutEditSession &session, const QString &deviceId, const QString &pageId,
                                  const Json &patch, const Json &syncArg)
{
    layout::LayoutModel &draft = session.draft();
    const layout::PagePtr page = draft.getPageById(pageId);
    if (!page)
        throw pvUnknownPage(pageId, deviceId);
    PagePatchApplied out;
    // A null counts as not given, here and in the canvas loop below, so sending null cannot clear
    // a name; an empty text is refused.
    const Json name = layoutValueAt(patch, "name");
    if (!name.is_null()) {
        if (!name.is_string() || name.get<QString>().isEmpty())
            throw McpToolException(QStringLiteral("update_page: \"name\" must be a non-empty string (got: %1)").arg(layoutCheckTypeName(name)));
        page->name = name.get<QString>();
        out.updated << QStringLiteral("name");
    }
    bool canvas = false;
    // Pairs each patch key with the page member it sets, so both sizes share one check and one
    // assignment. A field added here would also count as a canvas change, because the loop sets
    // the canvas flag for each key it applies.
    for (const auto &[key, field] : {std::pair{"canvas_width", &layout::OperationPage::canvasWidth},
                                     std::pair{"canvas_height", &layout::OperationPage::canvasHeight}}) {
        const Json value = layoutValueAt(patch, key);
        if (value.is_null())
            continue;
        // Zero and negative sizes are refused, and so is a number written as text, such as "800".
        if (!value.is_number() || value.get<double>() <= 0)
            throw McpToolException(QStringLiteral("update_page: %1 must be a number > 0").arg(QLatin1String(key)));
        (*page).*field = value.get<double>();
        out.updated << QLatin1String(key);
        canvas = true;
    }
    // Catches a patch that passes the handler's non-empty check yet changes nothing, such as
    // {"name": null} or one with unknown keys alone. Unknown keys beside a known one are ignored;
    // the updated list shows what was taken.
    if (out.updated.isEmpty())
        throw McpToolException(QStringLiteral("update_page: no recognized keys in patch (want: name, canvas_width, canvas_height)"));
    if (canvas) {
        // An explicit flag wins either way. Without one, the layout follows the page only if it is
        // the single page: with three pages, a canvas patch changes the page alone.
        const bool sync = syncArg.is_boolean() ? syncArg.get<bool>() : draft.pages.size() == 1;
        if (sync) {
            // Both sides are copied even when one was patched: on a single page of 800 x 480,
            // canvas_width 1024 leaves page and layout at 1024 x 480. This has to come after the
            // loop, which sets the page's sizes.
            draft.canvasWidth = page->canvasWidth;
            draft.canvasHeight = page->canvasHeight;
        }
        out.layoutCanvasSynced = sync;
    }
    // A page's own fields are not told one by one: the open layout reads it all.
    session.note(layout::LayoutChange::replacement());
    out.page = page->toJson();
    return out;
}

Json pvUpdatePageBody(const QString &deviceId, const PagePatchApplied &patch)
{
    Json body{{"device_id", deviceId}, {"updated", patch.updated}, {"page", patch.page}};
    // Tests whether the optional is set, not the bool inside it: a sync decided as false must
    // still be reported, while a mere rename leaves the key out.
    if (patch.layoutCanvasSynced)
        body["layoutCanvasSynced"] = *patch.layoutCanvasSynced;
    return body;
}

// The handler checks the arguments, opens a session, patches its draft and commits last, so an
// error thrown in an earlier step ends the call before anything is committed.
void pvRegisterUpdatePage(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"page_id", layoutRef("pageId")},
        {"patch", Json{{"type", "object"}, {"description", "{name?: string, canvas_width?: number, canvas_height?: number}"}}},
        {"sync_layout_canvas", Json{{"type", "boolean"},
                                    {"description", "When true, copy page canvas onto layout. Default true if the layout has a "
                                                    "single page; default false for multi-page unless set."}}},
        {"expected_version", layoutRef("expectedVersion")},
        {"force", layoutForceProperty()}};
    McpTool tool = layoutTool("kv2_update_page",
                              "Patches a page with the provided keys only: name, canvas_width, canvas_height. Canvas patches "
                              "sync layout.canvasWidth/Height when this is the only page, or when sync_layout_canvas:true.",
                              false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id"), QStringLiteral("patch")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString pageId = requiredTextArgument(args, "page_id");
        const Json patch = layoutValueAt(args, "patch");
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_page: \"patch\" must be a non-empty object"));
        // Has to run before the flags are read: pvApplyPagePatch takes a sync_layout_canvas that
        // is not a boolean as not given and would fall back to the page count.
        layoutRequireFlags(args, {"sync_layout_canvas", "force"}, "kv2_update_page");
        // The coroutine owns the session, so the reference given to the commit stays valid while
        // the commit is awaited. The same args go to the opening and to the commit, as
        // expected_version and force travel in them.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const PagePatchApplied applied =
            pvApplyPagePatch(*session, deviceId, pageId, patch, layoutValueAt(args, "sync_layout_canvas"));
        // The body is an argument of the commit call, so it is built from the patched page before
        // the save begins.
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, pvUpdatePageBody(deviceId, applied));
    };
    server.registerTool(std::move(tool));
}

// The removed page's name. Only the page goes: its variables and group
// memberships stay for the agent to clean up, as the reply's dangling ids say.
Json pvRemovePage(layout::LayoutEditSession &session, const QString &deviceId, const QString &pageId)
{
    layout::LayoutModel &draft = session.draft();
    // This pointer is held apart from the list's own entry, so the name can still be read after
    // the page has left the list.
    const layout::PagePtr page = draft.getPageById(pageId);
    if (!page)
        throw pvUnknownPage(pageId, deviceId);
    draft.pages.removeAll(page);
    // The removal is announced as a replacement of the layout, the same way a page patch is.
    session.note(layout::LayoutChange::replacement());
    return Json(page->name);
}

// The tree must be the layout after the removal, so that references held by the removed page no
// longer count. A command used by that page alone is then listed as dangling. Entries that had no
// reference even before the removal are listed as well, so the lists can hold more than this
// deletion left behind.
Json pvDeletePageBody(const Json &tree, const QString &deviceId, const QString &pageId, const Json &name)
{
    const LayoutReferences refs = layoutReferences(tree);
    const Json dangling{{"commands", pvDanglingIds(tree, "commands", refs.commandIds)},
                        {"macros", pvDanglingIds(tree, "macros", refs.macroIds)},
                        {"variables", pvDanglingIds(tree, "variables", refs.variableIds)}};
    return Json{{"device_id", deviceId}, {"deletedPage", Json{{"id", pageId}, {"name", name}}}, {"dangling", dangling}};
}

void pvRegisterDeletePage(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"page_id", layoutRef("pageId")},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_delete_page",
                              "Removes a page (and all its components) from the layout. Reports commands, macros and variables "
                              "left without any reference in the remaining layout (cleanup candidates).",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString pageId = requiredTextArgument(args, "page_id");
        layoutRequireFlags(args, {"force"}, "kv2_delete_page");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // The removal hands back the name because the draft can no longer supply it afterwards,
        // and the reply gives it beside the id.
        const Json name = pvRemovePage(*session, deviceId, pageId);
        // When these arguments are evaluated the page is already gone from the draft, which is the
        // state pvDeletePageBody relies on.
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    pvDeletePageBody(session->draft().toJson(), deviceId, pageId, name));
    };
    server.registerTool(std::move(tool));
}

// --- variables ---

// The stored variable with its value in the device's own open layout.
Json pvVariableRow(const Json &variable, LayoutMcpBridge &bridge, const QString &deviceId)
{
    // A variable without an id still gets a row, with a null id and no live lookup. An id of
    // another type counts as a damaged record, and the exception ends the whole reply, not just
    // this row.
    const Json id = layoutValueAt(variable, "id");
    if (!id.is_null() && !id.is_string())
        throw KelzoException(QStringLiteral("A stored variable's \"id\" is not text"));
    // Stays empty when there is no id to ask with or when the bridge answers with no value.
    std::optional<Json> live;
    if (id.is_string())
        live = bridge.liveVariableValue(deviceId, id.get<QString>());
    Json row = Json::object();
    row["id"] = id;
    // These keys are present in each row, null where the variable has no such field. Further keys
    // an agent stored with the variable do not appear in the row.
    for (const char *key : {"name", "type", "value", "pageId", "componentId"})
        row[key] = layoutValueAt(variable, key);
    // The stored and the live value stand side by side because they can differ: a variable saved
    // as 5 and since moved to 8 in the open layout gives value 5, liveValue 8 and live true.
    row["liveValue"] = live ? *live : Json(nullptr);
    // A live value of null counts as not live, so live:true promises a liveValue that is not null.
    row["live"] = live.has_value() && !live->is_null();
    return row;
}

// Builds the rows in stored order. With a page filter, a variable without a pageId is left out,
// and a pageId that is not text ends the reply with an error; without a filter the pageId is not
// checked at all. The count is that of the rows listed.
Json pvListVariablesReply(const layout::LayoutModel &layout, LayoutMcpBridge &bridge, const QString &deviceId,
                          const std::optional<QString> &pageId)
{
    Json rows = Json::array();
    bool anyLive = false;
    for (const std::shared_ptr<layout::LayoutVariable> &entry : layout.variables) {
        const Json variable = layout::LayoutModel::entryJson(*entry);
        if (pageId) {
            const Json page = layoutValueAt(variable, "pageId");
            if (!page.is_null() && !page.is_string())
                throw KelzoException(QStringLiteral("A stored variable's \"pageId\" is not text"));
            if (!page.is_string() || page.get<QString>() != *pageId)
                continue;
        }
        rows.push_back(pvVariableRow(variable, bridge, deviceId));
        // Looks only at rows that passed the filter, so hasLivePage tells whether a listed
        // variable has a live value. With no rows it is false.
        anyLive = anyLive || rows.back()["live"].get<bool>();
    }
    return Json{{"device_id", deviceId}, {"count", rows.size()}, {"variables", rows}, {"hasLivePage", anyLive}};
}

void pvRegisterListVariables(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties", Json{{"device_id", Json{{"type", "string"}}},
                                          {"page_id", Json{{"type", "string"}, {"description", "Optional: only variables with this pageId."}}}}},
                      {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_list_variables",
                              "Lists layout variables (id, name, type, value). Prefer over mining kv2_get_layout when authoring "
                              "reactive UI.",
                              true, false, schema);
    tool.title = QStringLiteral("List variables");
    tool.searchBlurb = QStringLiteral("List layout variables (id, type, value) for reactive UI.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json page = layoutValueAt(args, "page_id");
        if (!page.is_null() && !page.is_string())
            throw KelzoException(QStringLiteral("list_variables: \"page_id\" must be a string"));
        // Null and absent both mean no filter. An empty text is still a filter and matches only
        // variables whose pageId is itself an empty text.
        const std::optional<QString> pageId = page.is_string() ? std::optional<QString>(page.get<QString>()) : std::nullopt;
        // Empty arguments instead of args, because a read has no version or force to pass on. The
        // session is dropped without a commit, so nothing is written.
        const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(*bridge, deviceId, Json());
        co_return McpToolResult::json(pvListVariablesReply(read->draft(), *bridge, deviceId, pageId));
    };
    server.registerTool(std::move(tool));
}

// Uses the same row builder as the list, so both tools show a variable with the same keys.
Json pvGetVariableReply(const layout::LayoutModel &layout, LayoutMcpBridge &bridge, const QString &deviceId,
                        const QString &variableId)
{
    if (const std::shared_ptr<layout::LayoutVariable> variable = layoutFindDraftVariable(layout, variableId))
        return Json{{"device_id", deviceId},
                    {"variable", pvVariableRow(layout::LayoutModel::entryJson(*variable), bridge, deviceId)}};
    throw pvUnknownVariable(variableId, deviceId);
}

// Unlike the list tool, which answers with an empty array when nothing matches, this one treats an
// id it cannot find as an error. Its session too is only read and never committed.
void pvRegisterGetVariable(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties", Json{{"device_id", Json{{"type", "string"}}}, {"variable_id", Json{{"type", "string"}}}}},
                      {"required", {"device_id", "variable_id"}}};
    McpTool tool = layoutTool("kv2_get_variable",
                              "Returns one layout variable by id, including persisted value and live value (when a layout page "
                              "is open and knows the id). Use with kv2_inspect_components to see which buttons/dropdowns bind "
                              "to it.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString variableId = requiredTextArgument(args, "variable_id");
        const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(*bridge, deviceId, Json());
        co_return McpToolResult::json(pvGetVariableReply(read->draft(), *bridge, deviceId, variableId));
    };
    server.registerTool(std::move(tool));
}

// What the handler still needs once the draft is changed: the record for the reply and the live
// update, and whether an older variable was there.
struct VariableUpsert {
    // The merged JSON with its id filled in, which is how the agent learns the id generated for a
    // new variable.
    Json stored;
    bool replaced = false;
};

// Built on the first call and shared from then on. The same four names are written out in the
// refusal text and in the tool's schema, so a new type has to be added there too.
const QStringList &pvVariableTypes()
{
    static const QStringList types{"string", "number", "boolean", "list"};
    return types;
}

// The reply echoes the variable as the agent wrote it, keys of its own
// included; the stored variable keeps them beside the fields the app reads.
VariableUpsert pvUpsertVariable(layout::LayoutEditSession &session, const Json &given, LayoutMcpBridge &bridge)
{
    Json candidate = given;
    const Json id = layoutValueAt(candidate, "id");
    // An id that is missing, empty or not text is replaced by a fresh one and not refused.
    // Variables are matched by id alone, so sending just the name of a stored variable does not
    // update it.
    if (!id.is_string() || id.get<QString>().isEmpty())
        candidate["id"] = bridge.newId(QStringLiteral("var"));
    // The lookup comes after the id is filled in, because it reads the id as text.
    const std::shared_ptr<layout::LayoutVariable> existing = layoutFindDraftVariable(session.draft(), candidate["id"].get<QString>());
    const Json before = existing ? layout::LayoutModel::entryJson(*existing) : Json();
    const Json name = layoutValueAt(candidate, "name");
    // On an update, a name that is missing, null, empty or not text falls back to the stored one.
    // A new variable has nothing to fall back on and is refused.
    if (!name.is_string() || name.get<QString>().isEmpty()) {
        if (!existing)
            throw McpToolException(QStringLiteral("set_variable: \"variable.name\" is required for new variables"));
        candidate["name"] = layoutValueAt(before, "name");
    }
    // An existing variable keeps its type unless the call names one: a
    // renamed number variable must not turn into text.
    if (existing && layoutValueAt(candidate, "type").is_null() && !layoutValueAt(before, "type").is_null())
        candidate["type"] = before["type"];
    // Read after the step above, which may have just filled in the stored type. A null at this
    // point means that neither the call nor the stored record has a type, and the default applies.
    const Json type = layoutValueAt(candidate, "type");
    if (type.is_null())
        candidate["type"] = "string";
    else if (!type.is_string() || !pvVariableTypes().contains(type.get<QString>()))
        throw McpToolException(QStringLiteral("set_variable: type must be one of string|number|boolean|list (got: %1)").arg(layoutValueText(type)));
    const Json value = layoutValueAt(candidate, "value");
    // The type tested is the final one, so this also applies when the type came from the stored
    // variable. Text is split at commas and trimmed: "hdmi1, hdmi2" becomes ["hdmi1", "hdmi2"],
    // and an empty part stays as an empty item. Null and arrays are left as they are.
    if (candidate["type"] == "list" && !value.is_null() && !value.is_array()) {
        Json items = Json::array();
        if (value.is_string())
            for (const QString &item : value.get<QString>().split(QLatin1Char(',')))
                items.push_back(item.trimmed());
        candidate["value"] = items;
    }
    VariableUpsert out;
    out.replaced = bool(existing);
    // The call is laid over the stored record key by key, so fields it does not name survive:
    // stored name Volume, type number, value 5 and a call with the same id and value 7 give
    // Volume, number, 7. A value, pageId or componentId sent as null does overwrite the stored
    // one.
    out.stored = existing ? before : candidate;
    if (existing)
        for (const auto &[key, item] : candidate.items())
            out.stored[key] = item;
    std::shared_ptr<layout::LayoutVariable> variable;
    try {
        // The conversion is tried before the session is touched, so a record the model rejects
        // leaves the draft unchanged and becomes a refusal that carries the model's own message.
        variable = layout::LayoutVariable::fromJson(out.stored);
    } catch (const std::exception &error) {
        throw layoutRejectedRefusal(errorText(error));
    }
    session.putVariable(std::move(variable), out.stored);
    return out;
}

// The other writing tools here pass a finished body to layoutCommitSessionReply. This reply also
// reports the live update, which happens after the commit, so the handler commits first and the
// body is put together here.
McpToolResult pvSetVariableReply(qint64 lastModifiedEpochMs, const QString &deviceId, const VariableUpsert &upsert,
                                 bool liveUpdated)
{
    Json body{{"device_id", deviceId}};
    body["variable"] = upsert.stored;
    body["replaced"] = upsert.replaced;
    body["liveUpdated"] = liveUpdated;
    return layoutMutationJson(layoutStampJson(lastModifiedEpochMs), body, Json(), std::nullopt);
}

void pvRegisterSetVariable(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"variable", Json{{"type", "object"},
                                       {"description", "{id?, name (required), type?: string|number|boolean|list (default "
                                                       "string), value?, pageId?, componentId?}"}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    const Json schema = layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("variable")});
    // One handler serves both tool names, so the alias behaves exactly like kv2_set_variable; each
    // tool gets its own copy. Refused flags are reported under the name kv2_set_variable for both.
    const McpToolHandler handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json given = layoutValueAt(args, "variable");
        if (!given.is_object())
            throw McpToolException(QStringLiteral("set_variable: \"variable\" must be an object"));
        layoutRequireFlags(args, {"force"}, "kv2_set_variable");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const VariableUpsert upsert = pvUpsertVariable(*session, given, *bridge);
        // Awaited before the live update, so a commit that throws leaves the open layout without a
        // value that was not saved.
        const LayoutCommitResult committed = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        // Only the named device's open layout hears of it, after the save.
        const bool liveUpdated = upsert.stored.contains("value")
                                 && bridge->setLiveVariableValue(deviceId, upsert.stored["id"].get<QString>(), upsert.stored["value"]);
        // The live update reads the merged record, so the value it sent may be the stored one when
        // the call named none. With no value in the record the bridge is not asked and liveUpdated
        // is false.
        co_return pvSetVariableReply(committed.lastModifiedEpochMs, deviceId, upsert, liveUpdated);
    };
    McpTool set = layoutTool("kv2_set_variable",
                             "Upserts a layout variable {id?, name, type, value?}. Persists and updates live VariableManager when "
                             "open. Alias: kv2_add_variable.",
                             false, false, schema);
    set.title = QStringLiteral("Set variable");
    set.searchBlurb = QStringLiteral("Upsert a layout variable; live UI updates when page is open.");
    set.handler = handler;
    server.registerTool(std::move(set));
    McpTool add = layoutTool("kv2_add_variable",
                             "Alias of kv2_set_variable — variables are upserted (there is no separate add). Prefer "
                             "kv2_set_variable.",
                             false, false, schema);
    add.handler = handler;
    server.registerTool(std::move(add));
}

// Expects the draft after the removal. Here dangling is a single boolean, true when something
// still points at the removed id; in the page deletion it is lists of entries that nothing points
// at.
Json pvDeleteVariableBody(const layout::LayoutModel &draft, const QString &deviceId, const QString &variableId)
{
    const bool dangling = layoutReferences(draft.toJson()).variableIds.contains(variableId);
    return Json{{"device_id", deviceId}, {"deletedVariable", variableId}, {"dangling", dangling}};
}

void pvRegisterDeleteVariable(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"variable_id", Json{{"type", "string"}}},
                     {"force", layoutForceProperty()},
                     {"expected_version", layoutRef("expectedVersion")}};
    McpTool tool = layoutTool("kv2_delete_variable",
                              "Removes a layout variable. Reports whether components or macro steps still reference it "
                              "(dangling).",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("variable_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString variableId = requiredTextArgument(args, "variable_id");
        layoutRequireFlags(args, {"force"}, "kv2_delete_variable");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Tells a layout that stores no variable list apart from one whose list lacks this id, and
        // is checked first so that the former gets its own message.
        if (!layoutStoresList(session->draft(), "variables"))
            throw McpToolException(QStringLiteral("Device %1 layout has no variables").arg(deviceId));
        // The result of the removal doubles as the check for an unknown id, so no separate lookup
        // is needed.
        if (!session->removeVariable(variableId))
            throw pvUnknownVariable(variableId, deviceId);
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args,
                                                    pvDeleteVariableBody(session->draft(), deviceId, variableId));
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Each handler keeps the bridge as a plain pointer and uses it on later calls, so the bridge has
// to outlive the registered tools.
void registerKv2PageAndVariableTools(McpServer &server, LayoutMcpBridge *bridge)
{
    pvRegisterUpdatePage(server, bridge);
    pvRegisterDeletePage(server, bridge);
    pvRegisterListVariables(server, bridge);
    pvRegisterGetVariable(server, bridge);
    pvRegisterSetVariable(server, bridge);
    pvRegisterDeleteVariable(server, bridge);
}

} // namespace kelzo
