// The agent tools that add, change, remove and move the components of a
// layout page. Each call reads the stored layout once into a draft, changes
// its components there (a patch through the kind's typed edit) and stores it
// with one commit; a dry run or a refusal stores nothing.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/document/layout_session_sink.h"
#include "core/layout/model/component_factory.h"
#include "core/mcp/layout/component_edits.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/component_fields_typed.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/honored_fields.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/layout_overview.h"
#include "core/mcp/mcp_server.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

namespace kelzo {

namespace {

// Shared by the batch add, update and remove tools: 512 entries pass and 513 are refused. The
// figure is also written out in those tools' descriptions and in the removal's refusal text, so a
// change here has to be made there too.
constexpr size_t kComponentBatchCap = 512;

// Draws ids from the bridge until one is free. The search runs over the draft and not the stored
// layout, so an id taken by an earlier entry of the same batch counts as used.
QString freshComponentId(LayoutMcpBridge &bridge, const layout::LayoutModel &draft)
{
    QString id = bridge.newId(QStringLiteral("cmp"));
    while (layoutFindDraftComponent(draft, id))
        id = bridge.newId(QStringLiteral("cmp"));
    return id;
}

// The messages of one add: the single tool's, or those of a batch entry.
struct AddMessages {
    QString validatorPrefix;  // before the validator's own text
    QString rejectedPrefix;   // before the component reader's text
    QString duplicatePrefix;
};

// What one add hands back for the reply: the component's object with its final id and variable,
// the notes on its fields (sent as "ignoredKeys"), and the variable's id, which stays unset when
// nothing was bound.
struct AddedComponent {
    Json component;
    Json notes;
    std::optional<QString> variableId;
};

// Normalises, checks and appends the component to the draft's page, bound
// to a variable when its kind takes one.
AddedComponent addComponentToDraft(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, const QString &pageId,
                                   const Json &given, const AddMessages &messages)
{
    // A copy, because the id, the prepared fields and the variable are written into it below while
    // the caller's object stays as given.
    Json component = given;
    // A missing id, an empty one and one that is not text all get a generated id. With {"id": 7},
    // for example, the 7 is replaced and not turned into "7".
    const Json id = layoutValueAt(component, "id");
    if (!id.is_string() || id.get<QString>().isEmpty()) {
        component["id"] = freshComponentId(bridge, session.draft());
    } else if (const std::optional<DraftComponentLocation> holder = layoutFindDraftComponent(session.draft(), id.get<QString>())) {
        // Two components with one id: updates would reach only the first
        // and a removal would take both.
        throw McpToolException(messages.duplicatePrefix
                                   + QStringLiteral("component id \"%1\" is already used on page \"%2\". Omit id to get a "
                                                    "generated one, or change that component with kv2_update_component.")
                                         .arg(id.get<QString>(), holder->pageId),
                               QStringLiteral("duplicate_component_id"),
                               Json{{"component_id", id}, {"page_id", holder->pageId}});
    }
    AddedComponent added;
    // Runs before both checks and before the component is built, so that what is validated, stored
    // and reported is the same prepared object.
    added.notes = prepareComponentFields(component);
    // Both checks throw before anything is appended, so a refused component leaves the draft's
    // page as it was. The component must pass the general check first, and then the bridge's own
    // reading of it.
    if (const std::optional<QString> problem = validateComponentJson(component))
        throw McpToolException(messages.validatorPrefix + *problem);
    if (const std::optional<QString> problem = bridge.validateComponent(component))
        throw McpToolException(messages.rejectedPrefix + *problem);

    // Keeps the new component together with its page, the form layoutEnsureDraftVariable needs
    // further down.
    const DraftComponentLocation placed{layout::createComponentFromJson(component), pageId};
    // The page is used without a null test, so the caller must have made sure that it exists. Both
    // callers do: the single tool through requireDraftPage, the batch tool with its own check for
    // each entry.
    session.draft().getPageById(pageId)->components.append(placed.component);
    // The append above goes straight into the page's list, past the session, so the session has to
    // be told which page and which component changed.
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::components;
    change.pageId = pageId;
    change.componentIds = {placed.component->id};
    session.note(change);
    // Comes after the append, when the component is already part of the draft that the variable is
    // bound in.
    added.variableId = layoutEnsureDraftVariable(session, placed);
    // The object was filled before the variable existed, so its id is copied in here; otherwise
    // the reply would show the component without its binding.
    if (added.variableId)
        component["variableId"] = *added.variableId;
    added.component = component;
    return added;
}

// The outcome of one patch: the whole merged object, the notes for the reply, the sorted keys that
// were left of the patch after preparation, and whether only the clean-up of the stored component
// had an effect.
struct PatchedComponent {
    Json component;
    Json notes;
    QStringList patchedKeys;
    bool cleanupOnly = false;
};

// The stored component with the patch applied; batch messages when an index is
// given.
PatchedComponent patchComponent(LayoutMcpBridge &bridge, const Json &current, const QString &componentId, const Json &givenPatch,
                                std::optional<size_t> index)
{
    // The opening of each batch message, such as "batch_update_components: updates[2]". It stays
    // empty for the single tool, whose messages are written out in full.
    const QString entry = index ? QStringLiteral("batch_update_components: updates[%1]").arg(*index) : QString();
    const Json currentTypeValue = layoutValueAt(current, "type");
    // Unset when the stored component has no type. Then no type can clash with it, the fields are
    // prepared without a kind, and no type is put back after the merge.
    const std::optional<QString> currentType =
        currentTypeValue.is_null() ? std::nullopt : std::optional<QString>(layoutValueText(currentTypeValue));
    Json patch = givenPatch;
    // A patch may repeat the stored type, since agents often send back a whole component. Only a
    // different, non-empty type is refused; otherwise the key is dropped so that it neither counts
    // as a change nor shows up in the patched keys.
    if (patch.contains("type")) {
        const QString patchType = layoutValueText(patch["type"]);
        if (!patchType.isEmpty() && currentType && patchType != *currentType) {
            Json details{{"component_id", componentId}, {"currentType", *currentType}, {"patchType", patchType}};
            // The batch form carries the entry's index as well, so that the agent can tell which
            // of its updates to correct.
            if (index)
                details = Json{{"index", *index}, {"component_id", componentId}, {"currentType", *currentType}, {"patchType", patchType}};
            throw McpToolException(
                index ? QStringLiteral("%1 type is immutable (have \"%2\", patch tried \"%3\")").arg(entry, *currentType, patchType)
                      : QStringLiteral("update_component: type is immutable (have \"%1\", patch tried \"%2\"). Remove and re-add "
                                       "the component instead.")
                            .arg(*currentType, patchType),
                QStringLiteral("immutable_component_type"), details);
        }
        patch.erase("type");
    }
    // An id in the patch is dropped without a note and cannot rename the component. A patch
    // holding nothing but an id is therefore treated like one with no usable field.
    patch.erase("id");
    // Gathered once type and id are gone but before preparation, which can change the patch. These
    // are the keys as the agent sent them, while patchedKeys at the end is read from what
    // preparation left.
    QStringList onlyKeys;
    for (const auto &[key, value] : patch.items())
        onlyKeys << QString::fromStdString(key);
    PatchedComponent patched;
    patched.notes = prepareComponentFields(patch, currentType, onlyKeys);
    // The patch goes over a copy of the stored object, so that the fields it does not name keep
    // their values and the checks below see the complete component.
    patched.component = current;
    applyComponentPatch(patched.component, patch);
    // Id and type are set again after the merge, so the result has the stored identity whatever
    // the patch held. The callers rely on it: replaceComponent is given a page and the new
    // component, and no separate id.
    patched.component["id"] = componentId;
    if (currentType)
        patched.component["type"] = *currentType;
    // Works on the merged component and not on the patch alone, so it also strips keys that were
    // in the stored component before this call. Even a patch without usable keys can therefore
    // bring about a change.
    const Json footguns = fieldStripComponentFootguns(patched.component);
    for (const Json &note : footguns)
        patched.notes.push_back(note);
    // Preparation and the strip can both report the same key, so the joined notes are reduced
    // before they are used in the refusal or the reply.
    patched.notes = fieldDedupeIgnoredKeys(patched.notes);
    // There are three outcomes. With keys left in the patch, the update goes on as usual. With
    // none left but something stripped, it goes on as a clean-up. With neither, nothing would
    // change, and the call is refused with the ignored keys in the details instead of reporting an
    // empty success.
    if (patch.empty() && footguns.empty()) {
        const QString typeSuffix = currentType ? QStringLiteral(" for type \"%1\"").arg(*currentType) : QString();
        Json details = Json::object();
        if (index)
            details["index"] = *index;
        details["component_id"] = componentId;
        details["ignoredKeys"] = patched.notes;
        details["hint"] = "See kelzo://kv2/layout-fields honoredFields / aliases";
        throw McpToolException((index ? entry + QStringLiteral(" patch had no honored fields")
                                      : QStringLiteral("update_component: patch had no honored fields"))
                                   + typeSuffix,
                               QStringLiteral("empty_effective_patch"), details);
    }
    // An empty patch gets this far only if the strip removed something, so the flag needs no
    // second test of the footguns.
    patched.cleanupOnly = patch.empty();
    // The merged component is checked as a whole, so a new value is judged together with the
    // stored fields that the patch leaves alone. Both checks come before any edit of the draft,
    // since this function only reads and returns.
    if (const std::optional<QString> problem = validateComponentJson(patched.component))
        throw McpToolException(index ? entry + QStringLiteral(": ") + *problem : *problem);
    if (const std::optional<QString> problem = bridge.validateComponent(patched.component))
        throw McpToolException(index ? entry + QStringLiteral(" rejected: ") + *problem
                                     : QStringLiteral("Component rejected: ") + *problem);
    // Read from the prepared patch, so a key that preparation dropped is not listed here. The
    // typed edits and the batch report both go by this list.
    for (const auto &[key, value] : patch.items())
        patched.patchedKeys << QString::fromStdString(key);
    // Sorted so that the report lists the keys in the same order however the agent arranged its
    // patch.
    std::sort(patched.patchedKeys.begin(), patched.patchedKeys.end());
    return patched;
}

// Used by the tools that change one component. The batch tools test pages themselves, because
// their messages name the entry or the batch.
void requireDraftPage(const layout::LayoutEditSession &session, const QString &deviceId, const QString &pageId)
{
    if (!session.draft().getPageById(pageId))
        throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
}

// The page's component in the session's draft, refused as in a tree.
layout::ComponentPtr requireDraftComponent(const layout::LayoutEditSession &session, const QString &deviceId,
                                           const QString &pageId, const QString &componentId)
{
    // The page is tested first, so that a wrong page id is reported as an unknown page and not as
    // a missing component.
    requireDraftPage(session, deviceId, pageId);
    layout::ComponentPtr component = session.component(pageId, componentId);
    if (!component)
        throw McpToolException(QStringLiteral("Unknown component \"%1\" on page %2").arg(componentId, pageId));
    return component;
}

// The start of a single tool's reply: the device, the save's warning, the page.
Json singleComponentBody(const QString &deviceId, const QString &saveWarning, const QString &pageId)
{
    Json body{{"device_id", deviceId}};
    if (!saveWarning.isEmpty())
        body["saveWarning"] = saveWarning;
    body["page_id"] = pageId;
    return body;
}

// "saved" is the plain opposite of the dry-run flag and not the outcome of a commit. The body must
// therefore be built after the commit has returned, as its callers do; a failed save throws before
// that point.
Json batchBody(const QString &deviceId, bool dryRun)
{
    return Json{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}};
}

// A batch entry's text under the key, refused when it is missing or empty.
QString batchEntryText(const Json &entry, const char *key, const QString &at)
{
    // A value of the wrong type is refused with the same message as a missing one, so {"page_id":
    // 5} gives "needs page_id".
    const Json value = layoutValueAt(entry, key);
    if (!value.is_string() || value.get<QString>().isEmpty())
        throw McpToolException(at + QStringLiteral(" needs ") + QLatin1String(key));
    return value.get<QString>();
}

// For tools with a single form of reply: it passes neither arguments nor a concise version. The
// nudge tool has two forms and calls layoutMutationJson itself.
McpToolResult mutationReply(const Json &tree, const Json &body)
{
    return layoutMutationJson(tree, body, Json(), std::nullopt);
}

// Copies the report's keys after the ones the reply starts with.
void appendRemovalReport(Json &reply, const Json &report, bool withList)
{
    // Only the keys named here reach the reply, so a new key in the report must be added to this
    // list to be seen by the agent.
    for (const char *key : {"removed", "leftComponentIds", "removedVariableIds", "removedEmptyGroupIds", "danglingReferences", "note"}) {
        // Without the list, "removed" and "leftComponentIds" are left out. The single tool has
        // already set "removed" to its one component id, which the report's list would overwrite,
        // and gives the other as the yes-or-no "leftGroup".
        if (!report.contains(key) || (!withList && (QLatin1String(key) == QLatin1String("removed")
                                                    || QLatin1String(key) == QLatin1String("leftComponentIds"))))
            continue;
        reply[key] = report[key];
    }
}

// This and the next helpers hold the schema parts that several tools share, so that the tools
// describe the same argument in the same way.
Json componentProperty()
{
    return layoutRef("componentPartial");
}

Json forceProperty()
{
    return layoutForceProperty();
}

Json expectedVersionProperty()
{
    return layoutRef("expectedVersion");
}

// Only the nudge tool offers this choice, and its handler checks the value before it changes
// anything.
Json responseFormatProperty()
{
    return Json{{"type", "string"},
                {"enum", {"concise", "detailed"}},
                {"description", "concise (default): ids/counts/steer. detailed: full maps (legacy shape)."}};
}

void registerAddComponent(McpServer &server, LayoutMcpBridge *bridge)
{
    const QString description = QStringLiteral("Adds one component to a page (omit id to auto-generate). Types: ")
                                + layoutComponentKinds().join(QStringLiteral(", "))
                                + QStringLiteral(". Prefer kv2_batch_add_components / kv2_create_component_grid for many "
                                                 "cells; kv2_batch_remove_components to delete many. If variableId is "
                                                 "omitted on variable-binding types, a layout variable is auto-created. "
                                                 "Fields: kelzo://kv2/layout-fields.");
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"page_id", layoutRef("pageId")},
                     {"component", componentProperty()},
                     {"force", forceProperty()},
                     {"expected_version", expectedVersionProperty()}};
    // The description is left empty here and set just below, because it lists the component kinds
    // known at run time and so cannot be a fixed text.
    McpTool tool = layoutTool("kv2_add_component", "", false, false,
                              layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id"),
                                                        QStringLiteral("component")}));
    tool.description = description;
    // The arguments are taken by value, so they live in the coroutine's own frame and are still
    // valid when the call resumes after the save.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString pageId = requiredTextArgument(args, "page_id");
        layoutRequireFlags(args, {"force"}, "kv2_add_component");
        // A missing component comes back as a value that is not an object, so the one test below
        // covers both a missing and a misshapen argument.
        const Json given = layoutValueAt(args, "component");
        if (!given.is_object())
            throw McpToolException(QStringLiteral("add_component: \"component\" must be an object"));
        // The coroutine owns the session, and with it the draft, until the reply is built. If
        // anything throws before the commit, the draft is dropped with the session. "force" and
        // "expected_version" are not read here: the whole arguments go to both the opening and the
        // commit.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Has to come before the add, which uses the page without testing it.
        requireDraftPage(*session, deviceId, pageId);
        // The validator's text stands alone here, while the other two refusals get an opening. The
        // order is that of the struct's fields.
        const AddMessages messages{QString(), QStringLiteral("Component rejected: "), QStringLiteral("add_component: ")};
        const AddedComponent added = addComponentToDraft(*bridge, *session, pageId, given, messages);
        // All refusals of the component itself lie before this point, so what is saved has already
        // passed its checks. The reply waits for the result, because the warning and the time
        // stamp come from it.
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        Json body = singleComponentBody(deviceId, commit.saveWarning, pageId);
        // Shows the component as it was prepared, with its generated id and variable, so the agent
        // can go on using them without reading the page again.
        body["addedComponent"] = added.component;
        if (!added.notes.empty())
            body["ignoredKeys"] = added.notes;
        if (added.variableId)
            body["variableId"] = *added.variableId;
        co_return mutationReply(layoutStampJson(commit.lastModifiedEpochMs), body);
    };
    server.registerTool(std::move(tool));
}

void registerBatchAddComponents(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json item{{"type", "object"},
                    {"properties", Json{{"page_id", layoutRef("pageId")}, {"component", componentProperty()}}},
                    {"required", {"page_id", "component"}}};
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"components", Json{{"type", "array"},
                                         {"description", "REQUIRED shape: [{page_id: string, component: object}, …] — not a "
                                                         "bare component list. Fail-all on first validation error. "
                                                         "component shape: #/$defs/componentPartial."},
                                         {"items", item}}},
                     {"force", forceProperty()},
                     {"dry_run", layoutDryRunProperty()},
                     {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool("kv2_batch_add_components",
                              "Adds many components in one save (fail-all). Shape NOT a bare array: [{page_id, component}, "
                              "…] — see batchShapes in kelzo://kv2/agent-playbook. Cap 512.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("components")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_batch_add_components");
        const bool dryRun = layoutFlag(args, "dry_run");
        // Checks the list against the cap before the layout is read, so an oversized batch is
        // turned away early.
        const Json entries = layoutBatchEntries(args, "components", "batch_add_components", kComponentBatchCap);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        Json added = Json::array();
        Json variableIds = Json::array();
        // The entries are added one after another to the same draft. The second of two entries
        // with the same id is refused as a duplicate, even if the stored layout has no such id. A
        // throw at any entry loses the earlier ones too, as nothing is committed before the loop
        // ends: with a fault in the third of three, none is stored.
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString at = QStringLiteral("batch_add_components: components[%1]").arg(i);
            const Json &entry = entries[i];
            if (!entry.is_object())
                throw McpToolException(at + QStringLiteral(" must be an object"));
            const QString pageId = batchEntryText(entry, "page_id", at);
            if (!layoutValueAt(entry, "component").is_object())
                throw McpToolException(at + QStringLiteral(" needs component object"));
            // Tested here so that the message can name the entry, and needed because
            // addComponentToDraft uses the page without a test.
            if (!session->draft().getPageById(pageId))
                throw McpToolException(QStringLiteral("batch_add_components: unknown page \"%1\" (components[%2])").arg(pageId).arg(i));
            // Each message opens with the entry's place: a validator's text for the fourth entry
            // starts with "batch_add_components: components[3]: ", and a reader's text with
            // "batch_add_components: components[3] rejected: ".
            const AddMessages messages{at + QStringLiteral(": "), at + QStringLiteral(" rejected: "), at + QStringLiteral(": ")};
            const AddedComponent one = addComponentToDraft(*bridge, *session, pageId, entry["component"], messages);
            Json report{{"page_id", pageId}, {"addedComponent", one.component}};
            if (!one.notes.empty())
                report["ignoredKeys"] = one.notes;
            // The variable is listed twice, in the entry's own report and in the list for the
            // whole batch, so that the agent can find either all new variables or the one of a
            // given component.
            if (one.variableId) {
                report["variableId"] = *one.variableId;
                variableIds.push_back(*one.variableId);
            }
            added.push_back(report);
        }
        // A dry run has done all the work on the draft by now and skips only the saving. The ids
        // it generated are in its report but not kept, so a later real run draws its own and may
        // report others.
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        Json body = batchBody(deviceId, dryRun);
        body["addedCount"] = added.size();
        if (!variableIds.empty())
            body["autoCreatedVariableIds"] = variableIds;
        body["added"] = added;
        if (dryRun)
            body["next"] = "Re-run with dry_run:false (or omit dry_run) to persist these components.";
        co_return mutationReply(layoutStampJson(stamp), body);
    };
    server.registerTool(std::move(tool));
}

void registerUpdateComponent(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"page_id", layoutRef("pageId")},
        {"component_id", layoutRef("componentId")},
        {"patch", Json{{"type", "object"},
                       {"description", "Top-level keys to set on the component (customValueMappings, overrideCommandId, "
                                       "style, geometry, options, borderColor, …). customValueMappings and style "
                                       "deep-merge; null clears. Do not change type or id. Text colors/borders are "
                                       "top-level ARGB ints, not style keys."}}},
        {"force", forceProperty()},
        {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool(
        "kv2_update_component",
        "Shallow-merges \"patch\" into an existing component (top-level keys are replaced; e.g. change position: "
        "{\"x\":50,\"y\":60}, re-point a button: {\"commandId\":\"cmd_b\"}, customize a grid cell: "
        "{\"customValueMappings\":{\"portLabel\":\"Out 50\"},\"overrideCommandId\":\"cmd_switch2\"}, change size: "
        "{\"width\":120}, text borders are opt-in: omit borderColor for a plain label, or set a non-zero ARGB borderColor "
        "for a visible box). Nested maps customValueMappings and style are deep-merged (pass null to clear). Component "
        "type and id are immutable. Text colors/borders are top-level ARGB ints, not style keys. All-ignored patches error "
        "(empty_effective_patch); patches that only strip stale footguns return cleanupOnly:true.",
        false, false,
        layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id"), QStringLiteral("component_id"),
                                  QStringLiteral("patch")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString pageId = requiredTextArgument(args, "page_id");
        const QString componentId = requiredTextArgument(args, "component_id");
        layoutRequireFlags(args, {"force"}, "kv2_update_component");
        const Json patch = layoutValueAt(args, "patch");
        // This catches a patch that is empty as sent. One that becomes empty during preparation is
        // refused later, with its own error code and the list of ignored keys.
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_component: \"patch\" must be a non-empty object"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const layout::ComponentPtr current = requireDraftComponent(*session, deviceId, pageId, componentId);
        // The patch is applied to the stored component's object form; the component itself is not
        // touched until the edit below. Leaving out the index selects the single tool's messages.
        const PatchedComponent patched = patchComponent(*bridge, current->toJson(), componentId, patch, std::nullopt);
        // Carries the typed edit into the session, for this page. It is bound to the session by
        // reference, so it must not outlive it.
        layout::LayoutSessionSink sink(*session, pageId);
        // The typed edit is tried first, as it changes only the patched keys. When it returns
        // false it has reported nothing, so replacing the component with one built from the merged
        // object cannot apply a change twice.
        if (!reportTypedComponentPatch(current, patched.component, patched.patchedKeys, sink))
            session->replaceComponent(pageId, layout::createComponentFromJson(patched.component));
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        Json body = singleComponentBody(deviceId, commit.saveWarning, pageId);
        // This is the merged object that was checked, not a new reading of the draft.
        body["updatedComponent"] = patched.component;
        if (!patched.notes.empty())
            body["ignoredKeys"] = patched.notes;
        if (patched.cleanupOnly)
            body["cleanupOnly"] = true;
        co_return mutationReply(layoutStampJson(commit.lastModifiedEpochMs), body);
    };
    server.registerTool(std::move(tool));
}

void registerBatchUpdateComponents(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"updates", Json{{"type", "array"}, {"description", "[{component_id, patch, page_id?}]. Fail-all on first error."}}},
                     {"dry_run", layoutDryRunProperty()},
                     {"force", forceProperty()},
                     {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool("kv2_batch_update_components",
                              "Multiple component patches in one save (fail-all). Shape: updates:[{component_id, patch, "
                              "page_id?}] — see batchShapes. Cap 512.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("updates")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_batch_update_components");
        const bool dryRun = layoutFlag(args, "dry_run");
        const Json updates = layoutBatchEntries(args, "updates", "batch_update_components", kComponentBatchCap);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // A reference and not a copy, so that the lookups for each entry see the edits made by the
        // entries before it.
        const layout::LayoutModel &draft = session->draft();
        Json reports = Json::array();
        for (size_t i = 0; i < updates.size(); ++i) {
            const QString at = QStringLiteral("batch_update_components: updates[%1]").arg(i);
            const Json &entry = updates[i];
            if (!entry.is_object())
                throw McpToolException(at + QStringLiteral(" must be an object"));
            const QString componentId = batchEntryText(entry, "component_id", at);
            const Json patch = layoutValueAt(entry, "patch");
            if (!patch.is_object() || patch.empty())
                throw McpToolException(at + QStringLiteral(" needs a non-empty patch"));
            // The page is optional, but a value of another type is refused instead of being taken
            // as "any page", which could change a component the agent did not mean.
            const Json pageValue = layoutValueAt(entry, "page_id");
            if (!pageValue.is_null() && !pageValue.is_string())
                throw McpToolException(at + QStringLiteral(" page_id must be a string"));
            // An empty page id counts as none and leads to the search over all pages.
            QString pageId = pageValue.is_string() ? pageValue.get<QString>() : QString();
            layout::ComponentPtr component;
            if (!pageId.isEmpty()) {
                if (!draft.getPageById(pageId))
                    throw McpToolException(QStringLiteral("batch_update_components: unknown page \"%1\" (updates[%2])").arg(pageId).arg(i));
                component = session->component(pageId, componentId);
                if (!component)
                    throw McpToolException(
                        QStringLiteral("batch_update_components: component \"%1\" not found (updates[%2])").arg(componentId).arg(i));
            } else {
                // Walks the pages in order and stops at the first that holds the component. The
                // page id is filled in as well, since the sink, the replacement and the report
                // need it.
                for (qsizetype p = 0; p < draft.pages.size() && !component; ++p)
                    if ((component = session->component(draft.pages[p]->id, componentId)))
                        pageId = draft.pages[p]->id;
                if (!component)
                    throw McpToolException(
                        QStringLiteral("batch_update_components: unknown component \"%1\" (updates[%2])").arg(componentId).arg(i));
            }
            // Reads the component as it stands in the draft. In a saving run, two entries for one
            // component therefore build on each other: after {"x":50}, a second entry with
            // {"y":60} yields a component with both values.
            const PatchedComponent patched = patchComponent(*bridge, component->toJson(), componentId, patch, i);
            layout::LayoutSessionSink sink(*session, pageId);
            // In a dry run the left side ends the test, so neither the typed edit nor the
            // replacement is carried out. The draft stays as it was read, and the report rests on
            // the patched object alone.
            if (!dryRun && !reportTypedComponentPatch(component, patched.component, patched.patchedKeys, sink))
                session->replaceComponent(pageId, layout::createComponentFromJson(patched.component));
            Json report{{"page_id", pageId}, {"component_id", componentId}, {"patched_keys", patched.patchedKeys}};
            if (!patched.notes.empty())
                report["ignoredKeys"] = patched.notes;
            if (patched.cleanupOnly)
                report["cleanupOnly"] = true;
            // The key itself tells a preview from a change, so that an entry read on its own
            // cannot be taken for a saved update.
            report[dryRun ? "wouldUpdateComponent" : "updatedComponent"] = patched.component;
            reports.push_back(report);
        }
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        Json body = batchBody(deviceId, dryRun);
        body["count"] = reports.size();
        body["updated"] = reports;
        if (dryRun)
            body["next"] = "Re-run with dry_run:false (or omit dry_run) to persist these patches.";
        co_return mutationReply(layoutStampJson(stamp), body);
    };
    server.registerTool(std::move(tool));
}

void registerRemoveComponent(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"page_id", layoutRef("pageId")},
                     {"component_id", layoutRef("componentId")},
                     {"force", forceProperty()},
                     {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool(
        "kv2_remove_component",
        "Deletes a component from a page (saved immediately). Also drops it from any button group it belonged to "
        "(remaining members' indexes are re-baked) and removes the variable auto-created for it, so the layout keeps no "
        "dangling membership. Reports commands/macros/variables that became unreferenced. For multiple ids prefer "
        "kv2_batch_remove_components (dry_run defaults true).",
        false, true,
        layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("page_id"), QStringLiteral("component_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString pageId = requiredTextArgument(args, "page_id");
        const QString componentId = requiredTextArgument(args, "component_id");
        layoutRequireFlags(args, {"force"}, "kv2_remove_component");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Called only for its refusal; the component it returns is not needed, as the removal goes
        // by id.
        requireDraftComponent(*session, deviceId, pageId, componentId);
        // The same removal as in the batch tool, with a single pair, so both clean up groups and
        // variables alike. The pair holds the component's id first and the page's second; both are
        // texts, so the compiler would not notice a swap.
        const Json report = purgeDraftComponents(*session, {RemovalPair{componentId, pageId}});
        const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
        // "leftComponentIds" is read without testing that it is there, so the code counts on the
        // report having it, even as an empty list.
        Json body{{"device_id", deviceId},
                  {"page_id", pageId},
                  {"removed", componentId},
                  {"leftGroup", report["leftComponentIds"].size() > 0}};
        appendRemovalReport(body, report, false);
        co_return mutationReply(layoutStampJson(commit.lastModifiedEpochMs), body);
    };
    server.registerTool(std::move(tool));
}

void registerBatchRemoveComponents(McpServer &server, LayoutMcpBridge *bridge)
{
    // This tool writes out its own schema for "dry_run" instead of using the shared one, because
    // here a missing value means a preview.
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"component_ids", Json{{"type", "array"},
                               {"items", Json{{"type", "string"}}},
                               {"description", "Component ids to delete (any pages unless page_id is set). Fail-all if any "
                                               "id is missing. Duplicates collapse."}}},
        {"page_id", layoutRef("pageId", "Optional: only resolve ids on this page (missing elsewhere still fails the batch).")},
        {"dry_run", Json{{"type", "boolean"},
                         {"description", "DEFAULT TRUE. Omit or true = return planned removals without saving. Explicit "
                                         "dry_run:false persists. (Other kv2 batch mutators default false — this "
                                         "destructive tool is the exception, like kv2_apply_review_fixes.)"}}},
        {"force", forceProperty()},
        {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool("kv2_batch_remove_components",
                              "Deletes many components in one save (fail-all). Prefer this over looping "
                              "kv2_remove_component. Shape: component_ids:[…] — see batchShapes. Cap 512. dry_run "
                              "DEFAULTS TRUE (preview first). Same group/variable cleanup as kv2_remove_component.",
                              false, true, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("component_ids")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_batch_remove_components");
        // Anything but an explicit false makes this a dry run. A missing value is not equal to
        // false, so a call that leaves the flag out removes nothing from the stored layout.
        // layoutFlag, as used by the other batch tools, would not give this default.
        const bool dryRun = layoutValueAt(args, "dry_run") != Json(false);
        const Json pageValue = layoutValueAt(args, "page_id");
        if (!pageValue.is_null() && !pageValue.is_string())
            throw McpToolException(QStringLiteral("batch_remove_components: page_id must be a string"),
                                   QStringLiteral("invalid_page_id"));
        // A missing and an empty page id both mean that the ids are looked up on all pages.
        const QString pageId = pageValue.is_string() ? pageValue.get<QString>() : QString();
        const Json ids = layoutValueAt(args, "component_ids");
        const QString notStrings = QStringLiteral("batch_remove_components: component_ids must be a non-empty string array");
        // The order of the tests matters: the value must be known to be a list before its elements
        // are walked. The test for an empty list is needed as well, since all_of is true for one.
        if (!ids.is_array() || ids.empty() || !std::all_of(ids.begin(), ids.end(), [](const Json &id) { return id.is_string(); }))
            throw McpToolException(notStrings);
        // Counts the ids as sent, before duplicates collapse: 600 ids are refused even if only 100
        // of them differ.
        if (ids.size() > kComponentBatchCap)
            throw McpToolException(QStringLiteral("batch_remove_components: refusing %1 component_ids (max 512)").arg(ids.size()));
        co_await layoutAssertKv2Surface(*bridge, deviceId, args);
        // The bridge is read here after a wait. A lambda's captures live in the lambda and not in
        // the coroutine's frame, so the registered handler must stay alive while a call is
        // suspended.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        if (!pageId.isEmpty() && !session->draft().getPageById(pageId))
            throw McpToolException(QStringLiteral("batch_remove_components: unknown page \"%1\"").arg(pageId));

        // The ids are first sorted into found and missing, and only then is anything removed. The
        // lookups thus all see the draft before any removal.
        QList<RemovalPair> pairs;
        QStringList seen, missing;
        for (const Json &value : ids) {
            const QString id = value.get<QString>();
            // A repeated id is taken once, so a component is neither purged nor counted twice.
            // Empty texts are skipped without being reported as missing.
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen << id;
            // With a page given, only that page is searched, and an id that exists elsewhere
            // counts as missing. Without one, the page found for the id goes into the pair.
            if (!pageId.isEmpty()) {
                if (session->component(pageId, id))
                    pairs.append({id, pageId});
                else
                    missing << id;
            } else if (const std::optional<DraftComponentLocation> found = layoutFindDraftComponent(session->draft(), id)) {
                pairs.append({id, found->pageId});
            } else {
                missing << id;
            }
        }
        // One missing id refuses the whole batch, but only after all have been looked up, so that
        // the agent learns of every unknown id from a single call.
        if (!missing.isEmpty()) {
            Json details{{"missingIds", missing}};
            if (!pageId.isEmpty())
                details["page_id"] = pageId;
            throw McpToolException(QStringLiteral("batch_remove_components: unknown component_ids: ") + missing.join(QStringLiteral(", "))
                                       + (pageId.isEmpty() ? QString() : QStringLiteral(" on page ") + pageId),
                                   QStringLiteral("unknown_component_ids"), details);
        }
        // Reached when the list held nothing but empty texts, as in [""]: nothing was found, but
        // nothing was missing either. The message is the one for an empty list.
        if (pairs.isEmpty())
            throw McpToolException(notStrings);
        // All pairs go into one call, which gives one report for the batch. It works on the draft
        // in a dry run too, so the preview lists what a real run would remove; only the commit is
        // skipped.
        const Json report = purgeDraftComponents(*session, pairs);
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        Json body = batchBody(deviceId, dryRun);
        if (!pageId.isEmpty())
            body["page_id"] = pageId;
        // Counts what the report says was removed, not the ids that were sent, which may have held
        // duplicates.
        body["removedCount"] = report["removed"].size();
        appendRemovalReport(body, report, true);
        if (dryRun)
            body["next"] = "Re-run with dry_run:false to persist these removals. Omit dry_run or pass true to preview only.";
        co_return mutationReply(layoutStampJson(stamp), body);
    };
    server.registerTool(std::move(tool));
}

void registerBatchNudgeComponents(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"component_ids", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"description", "Component ids to move (any pages)."}}},
        {"dx", Json{{"type", "number"}, {"description", "Delta X in layout pixels (default 0)."}}},
        {"dy", Json{{"type", "number"}, {"description", "Delta Y in layout pixels (default 0)."}}},
        {"page_id", layoutRef("pageId", "Optional: only nudge ids found on this page.")},
        {"clamp", Json{{"type", "boolean"}, {"description", "When true, clamp so each bbox stays within its page canvas (default false)."}}},
        {"include_overview", Json{{"type", "boolean"}, {"description", "Include text/ascii overview (default false)."}}},
        {"response_format", responseFormatProperty()},
        {"force", forceProperty()},
        {"dry_run", layoutDryRunProperty()},
        {"expected_version", expectedVersionProperty()}};
    McpTool tool = layoutTool("kv2_batch_nudge_components",
                              "Shifts selected components by dx/dy in one save. Prefer this over recomputing every x/y in a "
                              "client script. Optional clamp keeps bboxes inside the page canvas.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("component_ids")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "clamp", "include_overview", "force"}, "kv2_batch_nudge_components");
        const bool dryRun = layoutFlag(args, "dry_run");
        const bool clamp = layoutFlag(args, "clamp");
        const bool withOverview = layoutFlag(args, "include_overview");
        // A bad format must fail before the save, or a retry would move twice.
        layoutResponseFormatDetailed(args);
        const Json pageValue = layoutValueAt(args, "page_id");
        if (!pageValue.is_null() && !pageValue.is_string())
            throw McpToolException(QStringLiteral("batch_nudge_components: page_id must be a string"));
        // Unset, and so covering all pages, only when the argument is missing or null.
        const std::optional<QString> pageId = pageValue.is_string() ? std::optional(pageValue.get<QString>()) : std::nullopt;
        // A missing or null delta counts as 0, so {"dx":10} moves the components sideways only.
        // Any other value that is not a number is refused and not read as 0.
        auto delta = [&](const char *key) {
            const Json value = layoutValueAt(args, key);
            if (!value.is_null() && !value.is_number())
                throw McpToolException(QStringLiteral("batch_nudge_components: %1 must be a number").arg(QLatin1String(key)));
            return value.is_number() ? value.get<double>() : 0.0;
        };
        const double dx = delta("dx"), dy = delta("dy");
        const Json ids = layoutValueAt(args, "component_ids");
        if (!ids.is_array() || ids.empty() || !std::all_of(ids.begin(), ids.end(), [](const Json &id) { return id.is_string(); }))
            throw McpToolException(QStringLiteral("batch_nudge_components: component_ids must be a non-empty string array"));
        // Also reached when both deltas are left out, since each then defaults to 0.
        if (dx == 0 && dy == 0)
            throw McpToolException(QStringLiteral("batch_nudge_components: dx and dy are both 0 — nothing to do"));
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        // Both sets start out equal. "requested" stays whole for the lookups, while "notFound"
        // shrinks as components turn up and ends as the list of missing ids. As sets they drop
        // duplicates, so an id sent twice does not move its component twice.
        QSet<QString> requested, notFound;
        for (const Json &id : ids) {
            requested.insert(id.get<QString>());
            notFound.insert(id.get<QString>());
        }
        Json nudged = Json::array();
        Json nudgedIds = Json::array();
        // Goes through the pages once and tests each component against the set. The report
        // therefore follows the order of the pages and their components, not that of the ids sent.
        for (const layout::PagePtr &page : session->draft().pages) {
            if (pageId && page->id != *pageId)
                continue;
            // One change is gathered for each page, since a change names a single page.
            layout::LayoutChange moved;
            moved.parts = layout::LayoutChange::components;
            moved.pageId = page->id;
            // The constant view keeps Qt's list from detaching during the loop. The pointers in it
            // still lead to the draft's own components, so the writes below do change the draft.
            for (const layout::ComponentPtr &component : std::as_const(page->components)) {
                if (!requested.contains(component->id))
                    continue;
                notFound.remove(component->id);
                // The old position is read before it is overwritten, because the report gives both
                // "from" and "to".
                const double x = component->x, y = component->y;
                const double w = component->width, h = component->height;
                double nx = x + dx, ny = y + dy;
                // Clamping needs a real size, so a component whose width or height is not above 0
                // moves freely even with the flag set.
                if (clamp && w > 0 && h > 0) {
                    // On a canvas 800 wide, a component 120 wide may have x from 0 to 680: moved
                    // from 650 by 50, it stops at 680 and not at 700. One 900 wide would have an
                    // upper bound of -100; the inner max raises that to 0, which puts it at the
                    // left edge and keeps the bounds in the order std::clamp requires.
                    nx = std::clamp(nx, 0.0, std::max(0.0, page->canvasWidth - w));
                    ny = std::clamp(ny, 0.0, std::max(0.0, page->canvasHeight - h));
                }
                // Written straight into the draft, in a dry run as well, so the overview below can
                // show the new places.
                component->x = nx;
                component->y = ny;
                nudged.push_back(Json{{"page_id", page->id},
                                      {"component_id", component->id},
                                      {"from", Json{{"x", x}, {"y", y}}},
                                      {"to", Json{{"x", nx}, {"y", ny}}},
                                      {"width", w},
                                      {"height", h}});
                nudgedIds.push_back(component->id);
                moved.componentIds.append(component->id);
            }
            // The positions were set past the session, so it is told here. Pages on which nothing
            // moved are not noted.
            if (!moved.componentIds.isEmpty())
                session->note(moved);
        }
        // One found component is enough to go on, unlike in the batch removal: with two ids found
        // and one unknown, two are moved and the third is returned in "missingIds". Only a call
        // that finds none is refused.
        if (nudged.empty())
            throw McpToolException(QStringLiteral("batch_nudge_components: none of the component_ids were found")
                                   + (pageId ? QStringLiteral(" on page ") + *pageId : QString()));
        // A QSet has no fixed order, so the ids are sorted to give equal calls equal replies.
        QStringList missing(notFound.begin(), notFound.end());
        std::sort(missing.begin(), missing.end());
        // Built before the save: nothing that can fail comes after it.
        std::optional<Json> overview;
        // Made from the draft, which already has the new positions, so a dry run shows the page as
        // it would look after the move.
        if (withOverview)
            overview = layoutOverviewBundle(session->draft().toJson(), *bridge, deviceId,
                                            pageId ? std::optional<Json>(Json(*pageId)) : std::nullopt);
        const qint64 stamp = co_await layoutCommitSessionUnlessDryRun(*bridge, deviceId, *session, args, dryRun);
        // Adds the optional parts that both forms of the reply share. The body is taken by value
        // and returned, and "next" appears only in a dry run.
        auto finish = [&](Json body, const char *next) {
            if (!missing.isEmpty())
                body["missingIds"] = missing;
            if (overview)
                body["overview"] = *overview;
            if (dryRun)
                body["next"] = next;
            return body;
        };
        // Both forms are built and handed over together with the arguments. The detailed one adds
        // the clamp flag and gives the old and new position of each component; the concise one
        // lists only the ids.
        const Json detailed = finish(Json{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}, {"dx", dx},
                                          {"dy", dy}, {"clamp", clamp}, {"nudgedCount", nudged.size()}, {"nudged", nudged}},
                                     "Re-run with dry_run:false (or omit dry_run) to persist positions.");
        const Json concise = finish(Json{{"device_id", deviceId}, {"dry_run", dryRun}, {"saved", !dryRun}, {"dx", dx},
                                         {"dy", dy}, {"nudgedCount", nudged.size()}, {"nudgedIds", nudgedIds}},
                                    "Re-run with dry_run:false to persist positions.");
        co_return layoutMutationJson(layoutStampJson(stamp), detailed, args, concise);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// The one function here that can be called from other files. Each handler keeps the bridge as a
// plain pointer and uses it on every call without a null test, so the bridge must exist and
// outlive the tools registered with the server.
void registerKv2ComponentTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerAddComponent(server, bridge);
    registerBatchAddComponents(server, bridge);
    registerUpdateComponent(server, bridge);
    registerBatchUpdateComponents(server, bridge);
    registerRemoveComponent(server, bridge);
    registerBatchRemoveComponents(server, bridge);
    registerBatchNudgeComponents(server, bridge);
}

} // namespace kelzo
