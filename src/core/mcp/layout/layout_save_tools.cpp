// Saving a whole layout the agent sends, after its checks and a diff against
// the stored one, and patching the layout's top-level fields.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/save_checks.h"
#include "core/mcp/mcp_server.h"

#include <QSet>

namespace kelzo {

namespace {

// The design target a short reference in the metadata names, whose full
// record takes its place; none for an object that already has both sizes.
std::optional<QString> saveShortDesignTarget(const Json &metadata)
{
    // Anything but an object has no design target to expand, so absent metadata ends here without
    // an error.
    if (!metadata.is_object())
        return std::nullopt;
    const Json target = layoutValueAt(metadata, "designTarget");
    // A bare string is taken as the id. An empty one falls through to the object test below and
    // gives none.
    if (target.is_string() && !target.get<QString>().isEmpty())
        return target.get<QString>();
    if (!target.is_object())
        return std::nullopt;
    const Json id = layoutValueAt(target, "id");
    // Both sizes are needed to count as a full record: an object with an id and a width but no
    // height is still treated as a short reference.
    const bool sized = !layoutValueAt(target, "width").is_null() && !layoutValueAt(target, "height").is_null();
    if (!id.is_string() || id.get<QString>().isEmpty() || sized)
        return std::nullopt;
    return id.get<QString>();
}

// --- save ---

void saveRefuseUnknownFolders(const Json &tree)
{
    // Folder ids are gathered before any command is looked at, so the check needs no particular
    // order in the document.
    QSet<QString> folders;
    for (const Json &folder : layoutArrayAt(tree, "commandFolders")) {
        const Json id = layoutValueAt(folder, "id");
        if (id.is_string())
            folders.insert(id.get<QString>());
    }
    for (const Json &command : layoutArrayAt(tree, "commands")) {
        const Json folder = layoutValueAt(command, "folderId");
        // A command without a folder passes: an absent, null, non-text or empty folderId is not a
        // reference. The first unknown folder ends the check, so the agent learns of one at a
        // time.
        if (!folder.is_string() || folder.get<QString>().isEmpty() || folders.contains(folder.get<QString>()))
            continue;
        const Json id = layoutValueAt(command, "id");
        throw McpToolException(QStringLiteral("save_layout: command \"%1\" references unknown folderId \"%2\". Create the folder "
                                              "first with add_command_folder, or remove the folderId from the command.")
                                   .arg(id.is_null() ? QStringLiteral("null") : layoutValueText(id), folder.get<QString>()));
    }
}

// Reports the issues together in one refusal, but spells out only the first five: with seven, the
// message ends in "(+2 more)".
void saveRefuseStructuralIssues(const Json &tree)
{
    const QStringList issues = layoutStructuralIssues(tree);
    if (issues.isEmpty())
        return;
    QString message = QStringLiteral("save_layout: layout rejected — ") + issues.mid(0, 5).join(QStringLiteral("; "));
    if (issues.size() > 5)
        message += QStringLiteral(" (+%1 more)").arg(issues.size() - 5);
    throw McpToolException(message);
}

// What the checks found, before anything is written.
struct SaveFindings {
    // The design target the metadata names in short, a known one.
    std::optional<QString> designTarget;
    // Stays empty until saveWriteShortForms has run, which happens in the preview of a dry run or
    // inside the commit. Code that runs earlier must not draw conclusions from it.
    Json baked = Json::array();
    // Stubs that are placeholders in the document already. They are reported but do not cause a
    // refusal here.
    Json existingPlaceholders = Json::array();
    // What else the scan reports. Any entry here raises brokenRefusal unless the agent's flag
    // allows it.
    Json wouldBecomeBroken = Json::array();
    // The stored layout as JSON, or none when it could not be read. It serves both the diff and
    // the version the commit expects.
    std::optional<Json> current;
    Json diff;
    Json dropped = Json::array();
    // This and droppedKitCommands are reply fragments built by saveCompareWithCurrent; the reply
    // functions copy them in unchanged.
    Json brokenControls;
    Json droppedKitCommands;
    // This flag and the next can both be set. saveFlaggedRefusal then gives the kit commands as
    // the reason and still includes both sets of findings.
    bool kitRefusal = false;
    bool brokenRefusal = false;
};

// The checks that refuse by throwing, in the order the agent learns of
// them. What the document says in short is written out in the layout read
// from it (saveWriteShortForms), so that is checked here only.
SaveFindings savePrepareSave(const Json &layout, LayoutMcpBridge &bridge)
{
    // Works on the document alone. The stored layout is joined in later by saveReadCurrent and
    // saveCompareWithCurrent.
    SaveFindings found;
    found.designTarget = saveShortDesignTarget(layoutValueAt(layout, "metadata"));
    // An unknown target is refused here, before the other checks; its record
    // is written into the layout once it has been read.
    if (found.designTarget)
        (void)layoutDesignTargetRecord(*found.designTarget);
    saveRefuseUnknownFolders(layout);
    saveRefuseStructuralIssues(layout);
    // The conditional picks one of the two lists by reference, so each report is appended to
    // exactly one of them.
    for (const Json &report : layoutScanBrokenControls(layout, bridge))
        (report["kind"] == "existingPlaceholder" ? found.existingPlaceholders : found.wouldBecomeBroken).push_back(report);
    return found;
}

// The design target's full record and the group index values the members
// lack, written into the layout read from the document; whether it changed.
bool saveWriteShortForms(layout::LayoutModel &model, SaveFindings &found)
{
    // The target was already resolved once in savePrepareSave, so an unknown id has been refused
    // before a model reaches this point.
    if (found.designTarget)
        layoutSetDesignTargetMetadata(model, *found.designTarget);
    // Replaces the list instead of adding to it, so the findings describe the model this was last
    // called with.
    found.baked = layoutBakeMissingGroupIndexValues(model);
    return found.designTarget || !found.baked.empty();
}

// What a save would bake, on the layout as the application reads it; none
// when no reader takes it.
void savePreviewShortForms(const Json &layout, SaveFindings &found)
{
    // The optional lets the model be built inside the try block and still be used after it.
    std::optional<layout::LayoutModel> model;
    try {
        model.emplace(layout::deserializeStrictThenLenient(layout::stripImageAssets(layout)));
    } catch (const std::exception &) {
        // A document that neither reading accepts leaves the baked list empty, and the dry run
        // still answers with its other findings.
        return;
    }
    saveWriteShortForms(*model, found);
    // This model belongs to no edit session and is given to nobody else, so it is disposed of
    // here. Only the findings outlive the preview.
    model->dispose();
}

// Turns the raw findings into reply fragments and the two refusal decisions, without refusing
// anything itself. It has to run after savePrepareSave and saveReadCurrent, whose results it
// reads.
void saveCompareWithCurrent(SaveFindings &found, const Json &layout, bool allowDropKit, bool allowBroken)
{
    if (found.current) {
        found.diff = layoutSaveDiff(*found.current, layout);
        found.dropped = layoutDroppedKitCommands(*found.current, layout);
    } else {
        // With nothing to compare against, the dropped list stays empty, so kitRefusal cannot be
        // set.
        found.diff = Json{{"note", "No current layout to diff against (new device?)."}};
    }
    Json broken = Json::object();
    broken["existingPlaceholderCount"] = found.existingPlaceholders.size();
    broken["wouldBecomeBrokenCount"] = found.wouldBecomeBroken.size();
    broken["existingPlaceholders"] = found.existingPlaceholders;
    broken["wouldBecomeBroken"] = found.wouldBecomeBroken;
    // Only one hint is given. Components that would newly break come first, because they are the
    // ones that can stop the save.
    if (!found.wouldBecomeBroken.empty())
        broken["hint"] = "Fix invalid components (or pass allow_broken_controls:true). Otherwise the app lenient path turns them "
                         "into orange Broken control placeholders.";
    else if (!found.existingPlaceholders.empty())
        broken["hint"] = "Existing type=placeholder stubs stay as on-screen Broken control overlays. Call kv2_review_layout "
                         "(hasBrokenControls) and remove/recreate via fix.actions. Prefer cleaning before further agent edits.";
    broken["recommendReview"] = !found.existingPlaceholders.empty() || !found.wouldBecomeBroken.empty();
    found.brokenControls = broken;

    Json kit{{"count", found.dropped.size()}, {"commands", found.dropped}};
    if (!found.dropped.empty())
        kit["hint"] = "Incoming layout omits layoutKitId-stamped commands that exist on the device. Include the full commands[] "
                      "from get_layout, prefer granular tools, or pass allow_drop_kit_commands:true to wipe them intentionally.";
    found.droppedKitCommands = kit;
    // The flags lift the refusal, not the report: the counts and lists built above stay in the
    // findings either way.
    found.kitRefusal = !found.dropped.empty() && !allowDropKit;
    found.brokenRefusal = !found.wouldBecomeBroken.empty() && !allowBroken;
}

// The dry run asks for the group count as well; the reply to a real save leaves it out.
void savePutCounts(Json &body, const Json &layout, bool withGroups)
{
    for (const char *key : {"pages", "commands", "macros", "variables"})
        body[key] = layoutArrayAt(layout, key).size();
    if (withGroups)
        body["groups"] = layoutArrayAt(layout, "buttonGroups").size();
}

// Needs both saveCompareWithCurrent and savePreviewShortForms to have run, as it only copies what
// they left in the findings.
McpToolResult saveDryRunReply(const QString &deviceId, const Json &layout, const SaveFindings &found)
{
    Json body{{"device_id", deviceId}, {"dry_run", true}, {"saved", false}};
    savePutCounts(body, layout, true);
    body["brokenControls"] = found.brokenControls;
    body["droppedKitCommands"] = found.droppedKitCommands;
    // Covers the two refusals that a flag can lift. The throwing checks of savePrepareSave have
    // already ended the call by now if they had anything to refuse.
    body["wouldReject"] = found.kitRefusal || found.brokenRefusal;
    body["diff"] = found.diff;
    if (!found.baked.empty())
        body["bakedGroupIndexValues"] = found.baked;
    return McpToolResult::json(attachBlunders(body, layout, deviceId));
}

// The refusals an agent lifts with a flag come back with their findings.
std::optional<McpToolResult> saveFlaggedRefusal(const QString &deviceId, const SaveFindings &found)
{
    // Started before it is known whether there is a refusal; the last branch discards it and
    // returns none, which lets the save go on.
    Json body{{"device_id", deviceId}, {"saved", false}, {"rejected", true}};
    // The kit commands are tested first, so with both problems present the agent reads that
    // reason, and the broken controls come along as data.
    if (found.kitRefusal) {
        body["reason"] = QStringLiteral("save_layout refused: would drop %1 layoutKitId-stamped kit command(s). Include the full "
                                        "commands[] from get_layout, prefer granular tools, or set "
                                        "allow_drop_kit_commands:true.")
                             .arg(found.dropped.size());
        body["droppedKitCommands"] = found.droppedKitCommands;
        body["brokenControls"] = found.brokenControls;
    } else if (found.brokenRefusal) {
        body["reason"] = QStringLiteral("save_layout refused: %1 component(s) would become on-screen Broken control placeholders. "
                                        "Fix them or set allow_broken_controls:true.")
                             .arg(found.wouldBecomeBroken.size());
        body["brokenControls"] = found.brokenControls;
        body["droppedKitCommands"] = found.droppedKitCommands;
    } else {
        return std::nullopt;
    }
    body["diff"] = found.diff;
    // Returned as a result rather than thrown, so that the structured findings and the diff reach
    // the agent along with the reason.
    return McpToolResult::json(body, true);
}

// Must be built after the commit, because the version stamp comes from its result and the baked
// values are written into the findings while it applies its edit. Unlike the dry run, it mentions
// broken controls and dropped kit commands only when there are some.
McpToolResult saveSavedReply(const QString &deviceId, const Json &layout, const SaveFindings &found,
                             const LayoutCommitResult &committed)
{
    const QString &saveWarning = committed.saveWarning;
    Json body{{"device_id", deviceId}, {"saved", true}, {"dry_run", false}};
    // The layout counts as saved even with a warning; the text is passed on beside "saved": true.
    if (!saveWarning.isEmpty())
        body["saveWarning"] = saveWarning;
    if (!found.existingPlaceholders.empty() || !found.wouldBecomeBroken.empty())
        body["brokenControls"] = found.brokenControls;
    if (!found.dropped.empty())
        body["droppedKitCommands"] = found.droppedKitCommands;
    savePutCounts(body, layout, false);
    body["diff"] = found.diff;
    if (!found.baked.empty())
        body["bakedGroupIndexValues"] = found.baked;
    return layoutMutationJson(layoutStampJson(committed.lastModifiedEpochMs), attachBlunders(body, layout, deviceId), Json(),
                              std::nullopt);
}

// A TCP or UDP command without a port would fail every send: refused here
// like a blocking finding.
void saveRefuseBlunders(const Json &layout, const QString &deviceId)
{
    refuseBlockingBlunders(layout, deviceId, false, {QStringLiteral("tcp_missing_port")});
}

// Builds the exception and leaves the throwing to the caller. The pointer form of dynamic_cast
// gives null for a foreign exception, whose what() text is then read as UTF-8.
McpToolException saveAppRejected(const std::exception &error)
{
    const auto *known = dynamic_cast<const KelzoException *>(&error);
    return McpToolException(QStringLiteral("save_layout: the app rejected this layout: %1 Get the current shape with get_layout and "
                                           "patch that instead of hand-authoring it.")
                                .arg(known ? known->message() : QString::fromUtf8(error.what())));
}

// The stored layout, read once: compared with the document, and the draft
// the save commits over. Whatever fails here (no such device, nothing
// readable stored) means there is nothing to compare against.
std::unique_ptr<layout::LayoutEditSession> saveReadCurrent(LayoutMcpBridge &bridge, const QString &deviceId, const Json &args,
                                                           SaveFindings &found)
{
    try {
        // Session and found.current come as a pair: if turning the draft into JSON throws, the
        // session is released too and the caller gets null with nothing to compare.
        std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(bridge, deviceId, args);
        // A stored layout replaced by force compares as no layout at all.
        found.current = session->isUnreadable() ? layout::LayoutModel().toJson() : session->draft().toJson();
        return session;
    } catch (const std::exception &) {
    }
    return nullptr;
}

// The device id and the arguments are taken by value, so the coroutine keeps its own copies. The
// layout, the findings and the session are only referred to and must outlive the await; the
// handler holds them in its own frame until then.
QCoro::Task<LayoutCommitResult> saveCommitSave(LayoutMcpBridge &bridge, QString deviceId, const Json &layout, Json args,
                                               SaveFindings &found, layout::LayoutEditSession *session)
{
    LayoutCommitOptions options;
    options.args = std::move(args);
    // Read from options.args, because args has just been moved from.
    options.placeholdersAllowed = layoutFlag(options.args, "allow_broken_controls");
    // Ties the commit to the version the diff was made against. Without a stored layout no
    // expected version is set here.
    if (found.current)
        options.expectedEpoch = layoutValueAt(*found.current, "lastModifiedEpochMs");
    // Captures the findings by reference: when the commit applies the edit, found.baked is filled
    // for saveSavedReply to report.
    options.edit = [&found](layout::LayoutModel &model) { return saveWriteShortForms(model, found); };
    try {
        co_return co_await layoutCommitWholeLayout(bridge, deviceId, layout, session, std::move(options));
    } catch (const McpToolException &) {
        // A tool error keeps its own message. Other standard exceptions are reworded below as a
        // rejection by the app.
        throw;
    } catch (const std::exception &error) {
        throw saveAppRejected(error);
    }
}

// The handler keeps the bridge as a plain pointer without owning it, so the bridge must stay valid
// for as long as the tool can be called.
void saveRegisterSaveLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"layout", Json{{"type", "object"},
                        {"description", "Complete LayoutModel JSON. See kelzo://kv2/layout-fields. Keep layout + page canvas sizes "
                                        "aligned; set metadata.designTarget (id string or object). Include the full commands[] "
                                        "(kit-managed rows too) or the save is refused. Optional imageAssets bag imports Media "
                                        "library bytes; localMedia from get_layout is ignored."}}},
        {"dry_run", Json{{"type", "boolean"},
                         {"description", "When true, validate and diff against the current layout but do not persist (default "
                                         "false)."}}},
        {"allow_broken_controls", Json{{"type", "boolean"},
                                       {"description", "When true, allow saving components that fail factory parse (become orange "
                                                       "Broken control placeholders). Default false — refuse with structured "
                                                       "brokenControls instead."}}},
        {"allow_drop_kit_commands", Json{{"type", "boolean"},
                                         {"description", "When true, allow removing commands that carry layoutKitId "
                                                         "(template-managed kit library). Default false — refuse with "
                                                         "droppedKitCommands. Prefer kv2_delete_command / kit UI for intentional "
                                                         "removals."}}},
        {"expected_version", layoutRef("expectedVersion")},
        {"force", layoutForceProperty()}};
    McpTool tool = layoutTool(
        "kv2_save_layout",
        "Full escape hatch: replace the device layout with a complete LayoutModel JSON. Prefer granular / batch tools. "
        "dry_run:true validates + diffs without writing. Auto-bakes missing groupIndexValues on buttonGroups (same as "
        "kv2_add_group). Refuses when the payload would drop layoutKitId-stamped kit commands unless "
        "allow_drop_kit_commands:true. Detailed get_layout localMedia is shape-only and is stripped — paste imageAssets or use "
        "kv2_transfer_layout_media / kv2_push_layout_media_to_peer to ferry bytes. Fields: kelzo://kv2/layout-fields.",
        false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("layout")}));
    // The steps build on each other: check the document, read the stored layout, compare the two,
    // then either answer the dry run or refuse, check for blunders and commit. The captured
    // pointer lives in the handler object, not in the coroutine frame, so the handler must stay
    // alive while a call is suspended.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        Json layout = layoutValueAt(args, "layout");
        if (!layout.is_object())
            throw McpToolException(QStringLiteral("save_layout: \"layout\" must be an object"));
        // A flag sent as text must not turn a dry run into a real save.
        layoutRequireFlags(args, {"dry_run", "allow_broken_controls", "allow_drop_kit_commands", "force"}, "kv2_save_layout");
        const bool dryRun = layoutFlag(args, "dry_run");
        // What a detailed read adds about local images describes them only;
        // the images themselves travel in "imageAssets".
        layout.erase("localMedia");
        // Runs before the stored layout is read, so a malformed document is refused without
        // opening an edit session.
        SaveFindings found = savePrepareSave(layout, *bridge);
        // Owned by this frame until the reply is built; the commit receives only the raw pointer,
        // which may be null.
        const std::unique_ptr<layout::LayoutEditSession> session = saveReadCurrent(*bridge, deviceId, args, found);
        saveCompareWithCurrent(found, layout, layoutFlag(args, "allow_drop_kit_commands"), layoutFlag(args, "allow_broken_controls"));
        // Branches off before the refusals, so a dry run reports them through wouldReject instead
        // of being rejected itself.
        if (dryRun) {
            savePreviewShortForms(layout, found);
            co_return saveDryRunReply(deviceId, layout, found);
        }
        if (std::optional<McpToolResult> refused = saveFlaggedRefusal(deviceId, found))
            co_return std::move(*refused);
        // Comes after the refusals that carry findings, so those are reported first, and before
        // the commit, so nothing has been written when it throws.
        saveRefuseBlunders(layout, deviceId);
        const LayoutCommitResult committed = co_await saveCommitSave(*bridge, deviceId, layout, args, found, session.get());
        co_return saveSavedReply(deviceId, layout, found, committed);
    };
    server.registerTool(std::move(tool));
}

// --- update ---

struct LayoutTopPatch {
    // Holds the patch keys in the order they were applied. The infiniteCanvasMode spelling is
    // reported as infinite_canvas_mode.
    QStringList updated;
    // Set only when a width or height was patched, and then even for a layout without pages, where
    // it is 0.
    std::optional<int> pagesCanvasSynced;
};

// The type test comes first so that text or a boolean is never read as a number. Zero is refused
// along with negative sizes.
bool savePositiveNumber(const Json &value)
{
    return value.is_number() && value.get<double>() > 0;
}

// Checks and writes key by key, so a bad later key throws after earlier ones have changed the
// draft. The stored layout is not affected, because the handler commits only after this has
// returned. A key set to null counts as absent.
LayoutTopPatch saveApplyLayoutPatch(layout::LayoutEditSession &session, const Json &patch)
{
    layout::LayoutModel &draft = session.draft();
    LayoutTopPatch out;
    const Json name = layoutValueAt(patch, "name");
    if (!name.is_null()) {
        if (!name.is_string() || name.get<QString>().isEmpty())
            throw McpToolException(QStringLiteral("update_layout: \"name\" must be a non-empty string (got: %1)").arg(layoutCheckTypeName(name)));
        draft.name = name.get<QString>();
        out.updated << QStringLiteral("name");
    }
    bool frame = false;
    // The pointers to members let one loop check and write both sizes in the same way.
    for (const auto &[key, field] : {std::pair{"canvas_width", &layout::LayoutModel::canvasWidth},
                                     std::pair{"canvas_height", &layout::LayoutModel::canvasHeight}}) {
        const Json value = layoutValueAt(patch, key);
        if (value.is_null())
            continue;
        if (!savePositiveNumber(value))
            throw McpToolException(QStringLiteral("update_layout: %1 must be a number > 0").arg(QLatin1String(key)));
        draft.*field = value.get<double>();
        out.updated << QLatin1String(key);
        frame = true;
    }
    // Both sizes are written to the pages even if only one was patched. With a 1920 × 1080 layout
    // and canvas_width 1280, a page that had its own height of 900 becomes 1280 × 1080 too.
    if (frame) {
        for (const layout::PagePtr &page : draft.pages) {
            page->canvasWidth = draft.canvasWidth;
            page->canvasHeight = draft.canvasHeight;
        }
        out.pagesCanvasSynced = int(draft.pages.size());
    }
    // The snake_case key wins; the camelCase one is looked at only when the first is absent or
    // null.
    Json infinite = layoutValueAt(patch, "infinite_canvas_mode");
    if (infinite.is_null())
        infinite = layoutValueAt(patch, "infiniteCanvasMode");
    if (!infinite.is_null()) {
        if (!infinite.is_boolean())
            throw McpToolException(QStringLiteral("update_layout: infinite_canvas_mode must be a boolean"));
        draft.infiniteCanvasMode = infinite.get<bool>();
        out.updated << QStringLiteral("infinite_canvas_mode");
        // Set after the page sizes were synced, so it affects only the kind of change noted at the
        // end and leaves the pages as they are.
        frame = true;
    }
    const Json metadata = layoutValueAt(patch, "metadata");
    if (!metadata.is_null()) {
        if (!metadata.is_object())
            throw McpToolException(QStringLiteral("update_layout: \"metadata\" must be an object"));
        // A shallow merge into a copy: a patched key replaces the whole stored value. Patching
        // {"a": {"y": 2}} over {"a": {"x": 1}} leaves {"a": {"y": 2}}. A null inside the patch is
        // stored as null and does not remove the key.
        Json merged = draft.metadata && draft.metadata->is_object() ? *draft.metadata : Json::object();
        for (const auto &[key, value] : metadata.items())
            merged[key] = value;
        // Read from the merged metadata before it is moved away, so a short target that was
        // already stored is expanded as well. The merged metadata has to be in the draft before
        // the full record is written there, or the assignment would overwrite that record.
        const std::optional<QString> target = saveShortDesignTarget(merged);
        draft.metadata = std::move(merged);
        if (target)
            layoutSetDesignTargetMetadata(draft, *target);
        out.updated << QStringLiteral("metadata");
    }
    // Unknown keys are refused only when nothing else applied: {"foo": 1} throws, while {"name":
    // "A", "foo": 1} changes the name and ignores the rest.
    if (out.updated.isEmpty())
        throw McpToolException(QStringLiteral("update_layout: no recognized keys in patch (want: name, canvas_width, canvas_height, "
                                              "infinite_canvas_mode, metadata)"));
    // The name and the metadata are told as such; the canvas is read whole.
    layout::LayoutChange change;
    change.parts = layout::LayoutChange::metadata;
    // A patch that touches both the frame and the name or metadata is noted once, as a
    // replacement.
    session.note(frame ? layout::LayoutChange::replacement() : change);
    return out;
}

Json saveUpdateLayoutBody(const QString &deviceId, const LayoutTopPatch &patch)
{
    Json body{{"device_id", deviceId}, {"updated", patch.updated}};
    if (patch.pagesCanvasSynced)
        body["pagesCanvasSynced"] = *patch.pagesCanvasSynced;
    return body;
}

void saveRegisterUpdateLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"patch", Json{{"type", "object"},
                                    {"description", "{name?: string, canvas_width?: number, canvas_height?: number, "
                                                    "infinite_canvas_mode?: boolean, metadata?: object}"}}},
                     {"expected_version", layoutRef("expectedVersion")},
                     {"force", layoutForceProperty()}};
    McpTool tool = layoutTool("kv2_update_layout",
                              "Patches top-level layout fields via \"patch\" (not a full layout): name, canvas_width, "
                              "canvas_height, infinite_canvas_mode, metadata. See batchShapes. Canvas patches sync every "
                              "page.canvasWidth/Height. infinite_canvas_mode false = defined document (default); true = open "
                              "workspace.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("patch")}));
    // Here a failure to open the session is not caught, unlike in the whole-layout save: a patch
    // has no meaning without a stored layout to apply it to.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json patch = layoutValueAt(args, "patch");
        if (!patch.is_object() || patch.empty())
            throw McpToolException(QStringLiteral("update_layout: \"patch\" must be a non-empty object"));
        layoutRequireFlags(args, {"force"}, "kv2_update_layout");
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const LayoutTopPatch applied = saveApplyLayoutPatch(*session, patch);
        // The session is passed by reference and stays owned by this frame until the awaited
        // commit has finished. The reply body is built from what was applied, before the commit
        // starts.
        co_return co_await layoutCommitSessionReply(*bridge, deviceId, *session, args, saveUpdateLayoutBody(deviceId, applied));
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Both tools share the one bridge pointer, and neither takes ownership of it.
void registerKv2LayoutSaveTools(McpServer &server, LayoutMcpBridge *bridge)
{
    saveRegisterSaveLayout(server, bridge);
    saveRegisterUpdateLayout(server, bridge);
}

} // namespace kelzo
