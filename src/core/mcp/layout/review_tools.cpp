// The agent tools that close the edit loop on a layout: the design review,
// the done-check with layout counts and binding blunders, and the review's
// fix plans, applied and committed only when asked.
#include "core/mcp/layout/review_tools.h"

#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/design/design_targets.h"
#include "core/common/error_text.h"
#include "core/layout/design/layout_design_analyzer.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/component_edits.h"
#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/group_values.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/layout_overview.h"
#include "core/mcp/layout/layout_review_counts.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

#include <QSet>

namespace kelzo {

namespace {

using layout::DesignReviewObservation;
using layout::DesignReviewSeverity;
using layout::DesignTarget;
using layout::LayoutDesignAnalyzer;

// Limits only the listing, not the count: with 55 skipped observations the reply has skippedCount
// 55 and a skipped array of 40 entries.
constexpr int kSkippedListed = 40;

// The rules used when the caller names none. Each has its own branch in planReviewFix; a rule
// added here without one would only ever be reported as no_auto_fix. The tool's schema text is
// built from this list too.
const QStringList &defaultFixRules()
{
    // Being static, the list is the same object on every call. The apply handler depends on that
    // when it takes begin() from one call and end() from another.
    static const QStringList rules{QStringLiteral("brokenControl"),
                                   QStringLiteral("missingCommand"),
                                   QStringLiteral("missingMacro"),
                                   QStringLiteral("missingVariable"),
                                   QStringLiteral("orphanGroupMembership"),
                                   QStringLiteral("buttonGroupStaleComponentIds"),
                                   QStringLiteral("buttonGroupMissingSharedCommand")};
    return rules;
}

// Serves two purposes: include_geometry adds these rules to the selection, and planReviewFix
// demands a non-empty patch for them. A caller can also name one in the rules argument, which
// selects it without include_geometry.
const QStringList &geometryFixRules()
{
    static const QStringList rules{QStringLiteral("textMayClip"), QStringLiteral("interactiveCollision"),
                                   QStringLiteral("componentOverlap"), QStringLiteral("canvasOverflow")};
    return rules;
}

// The device's library command ids, or none: a failed lookup and an empty
// library both leave the layout's own commands as the only ones.
QCoro::Task<std::optional<QSet<QString>>> libraryCommandIds(LayoutMcpBridge &bridge, QString deviceId)
{
    QStringList ids;
    try {
        ids = co_await bridge.deviceLibraryCommandIds(deviceId);
    } catch (const std::exception &) {
        ids.clear();
    }
    // An empty set is never returned, so a set optional means at least one id. The summary's
    // commandIdSource relies on that.
    if (ids.isEmpty())
        co_return std::nullopt;
    co_return QSet<QString>(ids.begin(), ids.end());
}

// Without a target the report is JSON null, so the reply still has its target key. The source
// tells the caller which step of prepareReview supplied the target.
Json targetReport(const std::optional<DesignTarget> &target, const char *source)
{
    if (!target)
        return Json();
    return Json{{"id", target->id}, {"label", target->label}, {"dimensions", target->dimensions()}, {"source", source}};
}

Json observationList(const QList<DesignReviewObservation> &observations)
{
    // Starting from an explicit array makes an empty run serialize as [] and not as null.
    Json list = Json::array();
    for (const DesignReviewObservation &observation : observations)
        list.push_back(observation.toJson());
    return list;
}

// What review and verify share: the tree, the analyzer's run and the target
// it judged against.
struct ReviewRun {
    QString deviceId;
    Json tree;
    // Unset means the whole layout is judged; both the analyzer and the blunder collection receive
    // it.
    std::optional<QString> pageId;
    bool includeOverview = false;
    // Unset both when the lookup failed and when the library is empty, so the two can't be told
    // apart later.
    std::optional<QSet<QString>> library;
    QList<DesignReviewObservation> observations;
    // Already in reply form, as targetReport builds it; null when no target was found at all.
    Json target;
};

// Arguments are taken by value because the coroutine may suspend and must not refer to a caller's
// temporary. They are checked in full before the first bridge read, so a malformed call fails
// without touching the device.
QCoro::Task<ReviewRun> prepareReview(LayoutMcpBridge &bridge, Json args, const char *toolName)
{
    ReviewRun run;
    run.deviceId = requiredTextArgument(args, "device_id");
    layoutRequireFlags(args, {"include_overview"}, toolName);
    run.pageId = layoutOptionalText(args, "page_id");
    const std::optional<QString> targetId = layoutOptionalText(args, "target_id");
    run.includeOverview = layoutFlag(args, "include_overview");
    std::optional<DesignTarget> given;
    if (targetId) {
        // An id that is given but unknown ends the call. Falling back to the stored or inferred
        // target would judge the layout against something the caller didn't ask for.
        given = layout::designTargetById(*targetId);
        if (!given)
            throw McpToolException(QStringLiteral("Unknown design target: ") + *targetId);
    }
    run.tree = co_await layoutDecode(bridge, run.deviceId);
    run.library = co_await libraryCommandIds(bridge, run.deviceId);
    // Only an explicit target is handed over; without one the analyzer gets an empty optional.
    run.observations = LayoutDesignAnalyzer::analyze(run.tree, run.pageId, given, run.library);
    // The first source that yields a target wins: the argument, then the layout's metadata, then
    // inference from the tree. A caller who passes target_id therefore sees source "parameter"
    // even when the metadata holds another target.
    if (given)
        run.target = targetReport(given, "parameter");
    else if (const std::optional<DesignTarget> stored = LayoutDesignAnalyzer::metadataTarget(run.tree))
        run.target = targetReport(stored, "metadata");
    else
        run.target = targetReport(LayoutDesignAnalyzer::inferDesignTarget(run.tree), "inferred");
    co_return run;
}

// The rules a summary counts by name, with the keys of their count and flag.
struct ReviewRuleKeys {
    // Must match the rule string of the observations exactly, since the counts are looked up by
    // it.
    const char *rule;
    const char *count;
    const char *flag;
};
// One row drives two summary entries: interactiveCollision fills interactiveCollisionCount and
// hasInteractiveCollisions. Both tools use this table, so a new row shows up in both summaries.
constexpr ReviewRuleKeys reviewOverlapRules[] = {
    {"interactiveCollision", "interactiveCollisionCount", "hasInteractiveCollisions"},
    {"componentOverlap", "passiveOverlapCount", "hasPassiveOverlaps"}};
// Used by the kv2_review_layout summary alone; kv2_verify_layout shows these rules through byRule.
constexpr ReviewRuleKeys reviewFindingRules[] = {{"brokenControl", "brokenControlCount", "hasBrokenControls"},
                                                 {"textMayClip", "textMayClipCount", "hasTextMayClip"}};

// Taking the table by array reference lets N follow its length, so rows can be added without
// touching the callers.
template <size_t N>
void reviewPutRuleCounts(Json &summary, const LayoutReviewCounts &counts, const ReviewRuleKeys (&rules)[N])
{
    for (const ReviewRuleKeys &keys : rules)
        summary[keys.count] = counts.ofRule(keys.rule);
}

// Uses the same lookup as the counts, so a flag is true exactly when its count is above zero. With
// 3 componentOverlap and 0 interactiveCollision observations, passiveOverlapCount is 3 and
// hasPassiveOverlaps true, while hasOverlaps stays false.
template <size_t N>
void reviewPutRuleFlags(Json &summary, const LayoutReviewCounts &counts, const ReviewRuleKeys (&rules)[N])
{
    for (const ReviewRuleKeys &keys : rules)
        summary[keys.flag] = counts.ofRule(keys.rule) > 0;
}

// Passive overlaps are decorative stacking: they do not set the overlap
// gate, though overlapCount counts them.
bool reviewHasOverlaps(const LayoutReviewCounts &counts)
{
    return counts.ofRule("interactiveCollision") > 0;
}

// Works only from the finished run and its counts, so the numbers here agree with the observations
// listed beside them. The library entries tell the caller whether missing command findings were
// judged with the device's own commands in view.
Json reviewSummary(const ReviewRun &run, const LayoutReviewCounts &counts)
{
    Json summary = Json::object();
    summary["bySeverity"] = counts.bySeverity;
    summary["byRule"] = counts.byRule;
    summary["overlapCount"] = counts.overlaps();
    reviewPutRuleCounts(summary, counts, reviewOverlapRules);
    reviewPutRuleCounts(summary, counts, reviewFindingRules);
    summary["integrityIssueCount"] = counts.integrityIssues();
    summary["concernCount"] = counts.concerns();
    summary["hasOverlaps"] = reviewHasOverlaps(counts);
    reviewPutRuleFlags(summary, counts, reviewOverlapRules);
    reviewPutRuleFlags(summary, counts, reviewFindingRules);
    summary["hasIntegrityIssues"] = counts.integrityIssues() > 0;
    summary["checkFirst"] = "hasInteractiveCollisions / rule=interactiveCollision (tappable hit-area collisions). Ignore "
                            "byRule.componentOverlap unless you care about decorative stacking.";
    // "layout_only" also covers a failed library lookup. In that case a command that exists only
    // on the device was not known to the analyzer.
    summary["commandIdSource"] = run.library ? "layout_plus_device_library" : "layout_only";
    summary["deviceLibraryCommandCount"] = run.library ? run.library->size() : 0;
    return summary;
}

// Plans keep their page_id key even without a page; the null is read back as "no page named" by
// planComponent.
Json pageIdJson(const std::optional<QString> &pageId)
{
    return pageId ? Json(*pageId) : Json();
}

// Only describes and registers the tool; the work happens in the handler. The handler holds the
// raw bridge pointer, so the bridge must outlive the server's use of the tool.
void registerReviewLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    Json props = Json::object();
    props["device_id"] = layoutRef("deviceId");
    props["page_id"] = layoutRef("pageId", "Optional: review this page only.");
    props["target_id"] = layoutRef("targetId", "Design target id (kv2_list_design_targets). Else uses metadata.designTarget or "
                                               "infers from canvas size.");
    props["include_overview"] =
        Json{{"type", "boolean"}, {"description", "Include text/ascii overview (default false). Set true when needed."}};
    McpTool tool = layoutTool("kv2_review_layout",
                              "Post-edit layout validator. Returns observations (broken controls, dead refs, clip/overlap, …). "
                              "Gate on hasInteractiveCollisions — see kelzo://kv2/easy-mode. Set metadata.designTarget or pass "
                              "target_id. Then kv2_apply_review_fixes or kv2_verify_layout.",
                              true, false, layoutInputSchema(props, {QStringLiteral("device_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const ReviewRun run = co_await prepareReview(*bridge, args, "kv2_review_layout");
        const LayoutReviewCounts counts(run.observations);
        Json reply = Json::object();
        reply["device_id"] = run.deviceId;
        reply["target"] = run.target;
        reply["observationCount"] = run.observations.size();
        reply["summary"] = reviewSummary(run, counts);
        reply["observations"] = observationList(run.observations);
        // The overview is built only on request and from the tree already decoded, so it shows the
        // same state that was judged. A page_id narrows it as it narrows the observations.
        if (run.includeOverview)
            reply["overview"] = layoutOverviewBundle(run.tree, *bridge, run.deviceId,
                                                     run.pageId ? std::optional<Json>(Json(*run.pageId)) : std::nullopt);
        co_return McpToolResult::json(reply);
    };
    server.registerTool(std::move(tool));
}

// Counts the whole tree even when the caller gave a page_id, so these numbers can be larger than
// the page the observations cover.
Json layoutCounts(const Json &tree)
{
    qsizetype components = 0, emptyPages = 0;
    for (const Json &page : layoutArrayAt(tree, "pages")) {
        // An entry that is no object adds neither components nor an empty page, but the pages
        // figure still includes it. For a page with 4 components, one with an empty list and a
        // stray null, the result is pages 3, components 4, emptyPages 1.
        if (!page.is_object())
            continue;
        const qsizetype own = qsizetype(layoutArrayAt(page, "components").size());
        components += own;
        // The comparison adds 1 for a page without components and 0 otherwise.
        emptyPages += own == 0;
    }
    return Json{{"pages", layoutArrayAt(tree, "pages").size()},
                {"components", components},
                {"emptyPages", emptyPages},
                {"commands", layoutArrayAt(tree, "commands").size()},
                {"variables", layoutArrayAt(tree, "variables").size()},
                {"groups", layoutArrayAt(tree, "buttonGroups").size()},
                {"macros", layoutArrayAt(tree, "macros").size()}};
}

// Lenient by design of its checks: a value that is no array gives an empty set, and items that
// aren't strings or are blank are dropped. Trimming comes before insertion, so " x " and "x"
// become one code. An empty result means the handler adds no blundersExpanded.
QSet<QString> expandedCodes(const Json &args)
{
    QSet<QString> codes;
    const Json value = layoutValueAt(args, "codes");
    for (const Json &item : value.is_array() ? value : Json::array())
        if (item.is_string() && !item.get<QString>().trimmed().isEmpty())
            codes.insert(item.get<QString>().trimmed());
    return codes;
}

void registerVerifyLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    Json props = Json::object();
    props["device_id"] = layoutRef("deviceId");
    props["page_id"] = layoutRef("pageId", "Optional: review this page only.");
    props["target_id"] = layoutRef("targetId");
    props["include_overview"] =
        Json{{"type", "boolean"}, {"description", "Include text/ascii overview (default false). Set true when needed."}};
    props["codes"] = Json{{"type", "array"},
                          {"items", Json{{"type", "string"}}},
                          {"description", "When set, expand these blunder codes with full messages/ids (from mutate "
                                          "blunders.expandArgs). Omit for compact summary."}};
    McpTool tool = layoutTool("kv2_verify_layout",
                              "Done-check after edits: review counts + hasLayout + binding blunders. Overview off by default. "
                              "Gate on hasInteractiveCollisions and blunders.blocking; pass codes to expand. Then "
                              "kv2_apply_review_fixes if geometry concerns remain.",
                              true, false, layoutInputSchema(props, {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Verify layout");
    tool.searchBlurb = QStringLiteral("Done-check after edits: gates, counts, observations.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        // Goes through the same preparation as kv2_review_layout, so both tools give the same
        // observations for the same arguments and device state.
        const ReviewRun run = co_await prepareReview(*bridge, args, "kv2_verify_layout");
        const LayoutReviewCounts counts(run.observations);
        const QSet<QString> codes = expandedCodes(args);
        const std::optional<Json> row = co_await bridge->getDevice(run.deviceId);
        // Comes from the device's row, not from the decoded tree. A missing row, a missing key or
        // a value other than the JSON boolean true all give false; the number 1 doesn't count.
        const bool hasLayout = row && row->value("hasLayout", Json()) == Json(true);
        // Both conditions are needed: no layout recorded for the device, and a decoded tree
        // without pages. A tree that already has a page is not reported as a bootstrap case.
        const bool bootstrap = !hasLayout && layoutArrayAt(run.tree, "pages").empty();
        // Collected without a code filter, because the gate below has to see every blunder in
        // scope whatever the caller wants expanded.
        const BlunderPack blunders = collectBlunders(run.tree, run.pageId);
        const Json attachment = blundersAttachment(blunders, run.deviceId, run.pageId);
        const bool blocking = blunders.hasBlocking();
        // All three gates must pass. With no concerns and no integrity issues but one blocking
        // blunder, ok is false and next takes the binding text.
        const bool ok = counts.concerns() == 0 && counts.integrityIssues() == 0 && !blocking;

        Json summary = Json::object();
        summary["bySeverity"] = counts.bySeverity;
        summary["byRule"] = counts.byRule;
        summary["concernCount"] = counts.concerns();
        summary["integrityIssueCount"] = counts.integrityIssues();
        summary["hasIntegrityIssues"] = counts.integrityIssues() > 0;
        summary["overlapCount"] = counts.overlaps();
        reviewPutRuleCounts(summary, counts, reviewOverlapRules);
        summary["hasOverlaps"] = reviewHasOverlaps(counts);
        reviewPutRuleFlags(summary, counts, reviewOverlapRules);
        // Repeats the blocking test only, so blunders that don't block can be present while this
        // is false.
        summary["hasBindingBlunders"] = blocking;
        summary["checkFirst"] = "hasInteractiveCollisions / rule=interactiveCollision (tappable hit-area collisions); "
                                "hasBindingBlunders / blunders.blocking. Ignore byRule.componentOverlap unless you care about "
                                "decorative stacking.";

        Json reply = Json::object();
        reply["device_id"] = run.deviceId;
        // Present only when the caller limited the run to a page; otherwise the key is left out
        // instead of being null.
        if (run.pageId)
            reply["page_id"] = *run.pageId;
        reply["ok"] = ok;
        reply["hasLayout"] = hasLayout;
        reply["bootstrap"] = bootstrap;
        reply["counts"] = layoutCounts(run.tree);
        reply["target"] = run.target;
        reply["observationCount"] = run.observations.size();
        reply["summary"] = summary;
        reply["observations"] = observationList(run.observations);
        // The attachment's keys are spread into the top level of the reply. A key that matches one
        // set above would overwrite it, while blundersExpanded, overview and next are written
        // afterwards and win. When there is nothing to spread, the attachment is not an object and
        // is passed over.
        if (attachment.is_object())
            for (const auto &[key, value] : attachment.items())
                reply[key] = value;
        // A second collection, this time limited to the requested codes. Keeping it apart from the
        // first means that asking for details can't alter blocking or ok.
        if (!codes.isEmpty())
            reply["blundersExpanded"] = detailedBlunderEntries(collectBlunders(run.tree, run.pageId, codes).hits);
        if (run.includeOverview)
            reply["overview"] = layoutOverviewBundle(run.tree, *bridge, run.deviceId,
                                                     run.pageId ? std::optional<Json>(Json(*run.pageId)) : std::nullopt);
        // Read from the outside in: success first, then blocking blunders, then the rest. When
        // blunders and geometry concerns occur together, the binding text is chosen, and it
        // mentions geometry as well.
        reply["next"] = ok ? "Layout looks coherent."
                        : blocking
                            ? "Binding blunders remain — expand with codes from blunders.expandArgs, fix wires, then "
                              "kv2_verify_layout again. Geometry: kv2_apply_review_fixes (dry_run first)."
                            : "Concerns remain — call kv2_apply_review_fixes (dry_run first) or filter rule=interactiveCollision "
                              "/ hasInteractiveCollisions before treating passive componentOverlap as blocking, then "
                              "kv2_verify_layout again.";
        co_return McpToolResult::json(reply);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Turns one observation into a plan without touching any layout, so a dry run shows the same plans
// that executeReviewFix would receive. An empty result means the observation lacks the ids or data
// a plan needs, or that its rule has no branch here; the handler reports either as no_auto_fix.
std::optional<Json> planReviewFix(const DesignReviewObservation &observation)
{
    const QString &rule = observation.rule;
    const Json &fix = observation.fix;
    const Json reason(observation.message);
    // Builds a plan from the observation's own patchExample. With needsContent set, an empty patch
    // object yields no plan, so a geometry finding without concrete values is reported as skipped.
    auto componentPatch = [&](bool needsContent) -> std::optional<Json> {
        const Json example = layoutValueAt(fix, "patchExample");
        const Json patch = layoutValueAt(example, "patch");
        if (!example.is_object() || !patch.is_object() || (needsContent && patch.empty()))
            return std::nullopt;
        const Json named = layoutValueAt(example, "component_id");
        // The component named in the example goes before the one the observation is attached to,
        // since the patch was written for the former. Without either there is nothing to address
        // and no plan.
        const std::optional<QString> componentId = !named.is_null() ? std::optional(layoutValueText(named)) : observation.componentId;
        if (!componentId)
            return std::nullopt;
        return Json{{"action", "patch_component"}, {"rule", rule}, {"component_id", *componentId},
                    {"page_id", pageIdJson(observation.pageId)}, {"patch", patch}, {"reason", reason}};
    };
    if (rule == QLatin1String("brokenControl")) {
        // Removal needs the page as well as the component, because executeReviewFix refuses a
        // remove_component plan without a page instead of searching for it.
        if (!observation.componentId || !observation.pageId)
            return std::nullopt;
        return Json{{"action", "remove_component"}, {"rule", rule}, {"page_id", *observation.pageId},
                    {"component_id", *observation.componentId}, {"reason", reason}};
    }
    if (rule == QLatin1String("missingCommand") || rule == QLatin1String("missingMacro") || rule == QLatin1String("missingVariable"))
        return componentPatch(false);
    if (geometryFixRules().contains(rule))
        return componentPatch(true);
    // Doesn't use the patchExample: the patch is fixed here, and it touches groupIndexValues
    // alone, so the rest of the component's fields are not part of the plan.
    if (rule == QLatin1String("orphanGroupMembership")) {
        if (!observation.componentId)
            return std::nullopt;
        return Json{{"action", "patch_component"}, {"rule", rule}, {"component_id", *observation.componentId},
                    {"page_id", pageIdJson(observation.pageId)}, {"patch", Json{{"groupIndexValues", nullptr}}},
                    {"reason", reason}};
    }
    // From here on the rules concern groups, which are identified by the fix data and not by the
    // observation's component.
    const Json groupId = layoutValueAt(fix, "groupId");
    if (rule == QLatin1String("buttonGroupStaleComponentIds")) {
        const Json missing = layoutValueAt(fix, "missingComponentIds");
        // Without a list of missing members there would be nothing to prune, so no plan is made.
        if (groupId.is_null() || !missing.is_array() || missing.empty())
            return std::nullopt;
        return Json{{"action", "prune_group_members"}, {"rule", rule}, {"group_id", layoutValueText(groupId)},
                    {"remove_component_ids", layoutLooseTextList(missing)}, {"reason", reason}};
    }
    if (rule == QLatin1String("buttonGroupMissingSharedCommand")) {
        if (groupId.is_null())
            return std::nullopt;
        // The null is an instruction, not a value: patchGroup drops the sharedCommandId key from
        // the group's record when it meets it.
        return Json{{"action", "patch_group"}, {"rule", rule}, {"group_id", layoutValueText(groupId)},
                    {"patch", Json{{"sharedCommandId", nullptr}}}, {"reason", reason}};
    }
    // Reached for every rule without a branch, including any unknown name a caller put in the
    // rules argument.
    return std::nullopt;
}

namespace {

// Treats a null in a plan as absent, which undoes the null that pageIdJson writes. Other values
// are turned into text.
std::optional<QString> planText(const Json &plan, const char *key)
{
    const Json value = layoutValueAt(plan, key);
    if (value.is_null())
        return std::nullopt;
    return layoutValueText(value);
}

// The draft's component the plan names: on its page, or on the first page
// that holds it when the plan names none.
std::optional<DraftComponentLocation> planComponent(const layout::LayoutEditSession &session, const Json &plan)
{
    const std::optional<QString> componentId = planText(plan, "component_id");
    if (!componentId)
        return std::nullopt;
    const Json pageValue = layoutValueAt(plan, "page_id");
    // A null page_id, as plans for observations without a page carry, leads to the search over all
    // pages; so does an empty string.
    if (!pageValue.is_string() || pageValue.get<QString>().isEmpty())
        return layoutFindDraftComponent(session.draft(), *componentId);
    const QString pageId = pageValue.get<QString>();
    // A named page is binding. If the component isn't there the plan has no target, even when
    // another page holds the same id.
    if (layout::ComponentPtr component = session.component(pageId, *componentId))
        return DraftComponentLocation{std::move(component), pageId};
    return std::nullopt;
}

// Rebuilds the component from its current JSON with the patch laid over it, then swaps the new
// object into the draft. False means the patch is no object or the component wasn't found; true
// means the target exists, including the case where no field was left to set.
bool patchComponentInPlace(layout::LayoutEditSession &session, const Json &plan)
{
    const Json patch = layoutValueAt(plan, "patch");
    const std::optional<DraftComponentLocation> found = patch.is_object() ? planComponent(session, plan) : std::nullopt;
    if (!found)
        return false;
    Json fields = patch;
    // A patch may not change what the component is or which one it is. Dropping both keys now also
    // keeps them out of onlyKeys.
    fields.erase("type");
    fields.erase("id");
    if (fields.empty())
        return true;
    // Read from the draft, not from the observation, so changes made by earlier plans in the same
    // run are kept.
    const Json current = found->component->toJson();
    const Json typeValue = layoutValueAt(current, "type");
    const std::optional<QString> type = typeValue.is_null() ? std::nullopt : std::optional(layoutValueText(typeValue));
    // The key list is taken before prepareComponentFields runs, since that call may change fields.
    // It records what the plan itself set.
    QStringList onlyKeys;
    for (const auto &[key, value] : fields.items())
        onlyKeys << QString::fromStdString(key);
    prepareComponentFields(fields, type, onlyKeys);
    // Checked again because the preparation can remove keys; a patch that had content before may
    // have none now.
    if (fields.empty())
        return true;
    // The patch goes onto a copy of the whole record, so fields it doesn't mention survive the
    // rebuild.
    Json patched = current;
    applyComponentPatch(patched, fields);
    // Id and type are written back after the patch, so the rebuilt component has the same identity
    // whatever the merge did. For a component without a type value, none is added.
    patched["id"] = found->component->id;
    if (type)
        patched["type"] = typeValue;
    fieldStripComponentFootguns(patched);
    layout::ComponentPtr next;
    try {
        // A record the factory rejects ends the whole call. That happens before any commit, so
        // plans already executed on the draft are not saved either.
        next = layout::createComponentFromJson(patched);
    } catch (const std::exception &error) {
        throw layoutRejectedRefusal(errorText(error));
    }
    // Uses the page where the component was found, which the plan itself may not name.
    session.replaceComponent(found->pageId, std::move(next));
    return true;
}

// Gives a pointer to the draft's own group, so edits through it are edits of the draft. It must
// not be used after buttonGroups has been changed. Null when the plan names no group or the group
// is gone.
layout::ButtonGroup *planGroup(layout::LayoutModel &draft, const Json &plan)
{
    const std::optional<QString> groupId = planText(plan, "group_id");
    return groupId ? draft.getGroupById(*groupId) : nullptr;
}

// Takes the listed members out of the group, then brings the remaining members and the group list
// into line. False if the group no longer exists or the plan carries no member list.
bool pruneGroupMembers(layout::LayoutEditSession &session, const Json &plan)
{
    layout::LayoutModel &draft = session.draft();
    layout::ButtonGroup *group = planGroup(draft, plan);
    const Json remove = layoutValueAt(plan, "remove_component_ids");
    if (!group || !remove.is_array())
        return false;
    const QStringList gone = layoutLooseTextList(remove);
    // Ids that aren't members are ignored. Members a, b, c with b to remove leave a, c in their
    // old order.
    group->componentIds.removeIf([&gone](const QString &member) { return gone.contains(member); });
    // The member list was edited directly, so the draft's component-to-group index would still map
    // the removed ids. It has to be dropped before the rebake below uses the draft.
    draft.invalidateComponentGroupIndex();
    layoutNoteGroupsChanged(session);
    // A copy, so the rebake works from a stable record however it treats the draft's groups. The
    // group pointer isn't used again after this line.
    const layout::ButtonGroup pruned = *group;
    layoutRebakeDraftGroupMembers(session, pruned);
    // Drops every group in the draft that has no members, not just the one pruned. A group whose
    // only member was removed therefore disappears here. The index is invalidated a second time
    // only if a group really went.
    if (draft.buttonGroups.removeIf([](const layout::ButtonGroup &each) { return each.componentIds.isEmpty(); }) > 0)
        draft.invalidateComponentGroupIndex();
    return true;
}

// The group's record with the plan's keys set, and removed where null.
bool patchGroup(layout::LayoutEditSession &session, const Json &plan)
{
    layout::LayoutModel &draft = session.draft();
    layout::ButtonGroup *group = planGroup(draft, plan);
    const Json patch = layoutValueAt(plan, "patch");
    if (!group || !patch.is_object())
        return false;
    // The patch is applied to the JSON form, so any key the group's record knows can be set or
    // removed without code for each field.
    Json record = group->toJson();
    for (const auto &[key, value] : patch.items()) {
        if (value.is_null())
            record.erase(key);
        else
            record[key] = value;
    }
    // The new group is built completely before it is assigned, so a rejected record leaves the
    // draft's group as it was. The refusal then ends the call before the commit.
    try {
        *group = layout::ButtonGroup::fromJson(record);
    } catch (const std::exception &error) {
        throw layoutRejectedRefusal(errorText(error));
    }
    // The patch may have replaced the member list, so the index is rebuilt from the new group and
    // not reused.
    draft.invalidateComponentGroupIndex();
    layoutNoteGroupsChanged(session);
    return true;
}

} // namespace

// Carries out one plan on the session's draft and saves nothing; the caller commits once all plans
// are done. The result is false when the target is missing or the action is unknown, and the
// handler uses it to sort the plan into applied or skipped.
bool executeReviewFix(layout::LayoutEditSession &session, const Json &plan)
{
    const QString action = layoutValueText(layoutValueAt(plan, "action"));
    if (action == QLatin1String("remove_component")) {
        const std::optional<QString> pageId = planText(plan, "page_id");
        const std::optional<QString> componentId = planText(plan, "component_id");
        // Existence is checked before the purge, so a component that an earlier plan already
        // removed gives false and isn't counted twice.
        if (!pageId || !componentId || !session.component(*pageId, *componentId))
            return false;
        // RemovalPair takes the component first and the page second, the reverse of
        // session.component above.
        purgeDraftComponents(session, {RemovalPair{*componentId, *pageId}});
        return true;
    }
    if (action == QLatin1String("patch_component"))
        return patchComponentInPlace(session, plan);
    if (action == QLatin1String("prune_group_members"))
        return pruneGroupMembers(session, plan);
    if (action == QLatin1String("patch_group"))
        return patchGroup(session, plan);
    return false;
}

namespace {

// The componentId key is always written, as null for findings about a group or page. The message
// is added only for no_auto_fix, where the caller has to act on the finding by hand.
Json skippedEntry(const DesignReviewObservation &observation, const char *reason, bool withMessage)
{
    Json entry{{"rule", observation.rule},
               {"componentId", observation.componentId ? Json(*observation.componentId) : Json()},
               {"reason", reason}};
    if (withMessage)
        entry["message"] = observation.message;
    return entry;
}

void registerApplyReviewFixes(McpServer &server, LayoutMcpBridge *bridge)
{
    // Joined into the schema text below, so the documented default list follows defaultFixRules
    // without a second copy.
    const QStringList defaults = defaultFixRules();
    Json properties = Json::object();
    properties["device_id"] = Json{{"type", "string"}};
    properties["page_id"] = Json{{"type", "string"}, {"description", "Optional: only fix issues on this page."}};
    properties["dry_run"] = Json{{"type", "boolean"},
                                 {"description", "DEFAULT TRUE. Omit or true = return planned actions without saving. Explicit "
                                                 "dry_run:false persists. (Other kv2 mutators default false — this tool is the "
                                                 "exception.)"}};
    properties["rules"] = Json{{"type", "array"},
                               {"items", Json{{"type", "string"}}},
                               {"description", QStringLiteral("Optional rule allowlist. Default: %1.").arg(defaults.join(QStringLiteral(", ")))}};
    properties["include_geometry"] = Json{{"type", "boolean"},
                                          {"description", "When true, also apply textMayClip / interactiveCollision / "
                                                          "componentOverlap / canvasOverflow patchExample geometry patches "
                                                          "(default false)."}};
    properties["force"] = layoutForceProperty();
    properties["expected_version"] = layoutRef("expectedVersion");
    // The schema is put together by hand, and $defs holds just expectedVersion because that is the
    // one property here that refers to a shared definition. Adding another layoutRef property
    // means adding its definition too.
    const Json schema{{"$defs", Json{{"expectedVersion", layoutSchemaDefs()["expectedVersion"]}}},
                      {"type", "object"},
                      {"properties", properties},
                      {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_apply_review_fixes",
                              "Applies safe auto-fixes from kv2_review_layout. dry_run DEFAULTS TRUE (preview first). Default "
                              "rules clear broken/missing refs and stale groups; include_geometry:true also applies "
                              "clip/overlap/overflow patchExamples. See kelzo://kv2/easy-mode.",
                              false, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"dry_run", "include_geometry", "force"}, "kv2_apply_review_fixes");
        const std::optional<QString> pageId = layoutOptionalText(args, "page_id");
        // Only an explicit JSON false turns saving on. A missing or null dry_run compares unequal
        // to false and stays a preview.
        const bool dryRun = layoutValueAt(args, "dry_run") != Json(false);
        const bool geometry = layoutFlag(args, "include_geometry");
        const Json rulesArg = layoutValueAt(args, "rules");
        QSet<QString> selected;
        // A non-empty list replaces the defaults instead of extending them: ["textMayClip"]
        // selects that rule alone. An empty array counts as no list and selects the defaults.
        if (rulesArg.is_array() && !rulesArg.empty())
            for (const Json &rule : rulesArg)
                selected.insert(layoutValueText(rule));
        else
            selected = QSet<QString>(defaultFixRules().begin(), defaultFixRules().end());
        // Geometry rules are added to whichever selection was made above. For ["brokenControl"]
        // with include_geometry the result is five rules, and the other defaults stay out.
        if (geometry)
            for (const QString &rule : geometryFixRules())
                selected.insert(rule);

        // The edit session starts before the library is awaited, so its base stamp dates from
        // before that wait.
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        const std::optional<QSet<QString>> library = co_await libraryCommandIds(*bridge, deviceId);
        // Runs once, on the untouched draft, and every plan comes from this one result.
        // Observations that a plan resolves or causes don't show up until the next call, which is
        // why the reply suggests another check.
        const QList<DesignReviewObservation> observations =
            LayoutDesignAnalyzer::analyze(session->draft().toJson(), pageId, std::nullopt, library);
        Json planned = Json::array(), applied = Json::array(), skipped = Json::array();
        for (const DesignReviewObservation &observation : observations) {
            // Unselected observations are still reported as skipped, so the caller can see which
            // rules would be worth naming.
            if (!selected.contains(observation.rule)) {
                skipped.push_back(skippedEntry(observation, "rule_not_selected", false));
                continue;
            }
            const std::optional<Json> plan = planReviewFix(observation);
            if (!plan) {
                skipped.push_back(skippedEntry(observation, "no_auto_fix", true));
                continue;
            }
            // Recorded before the dry-run test, so planned has the same meaning in both modes. In
            // a dry run the draft is never changed.
            planned.push_back(*plan);
            if (dryRun)
                continue;
            // A plan whose target an earlier plan removed changed nothing:
            // it is not counted as applied and commits nothing.
            if (executeReviewFix(*session, *plan))
                applied.push_back(*plan);
            else
                skipped.push_back(skippedEntry(observation, "target_missing", false));
        }
        // A run in which no plan found its target commits nothing, and saved is false even with
        // dry_run:false.
        const bool saving = !dryRun && !applied.empty();
        QString saveWarning;
        // Starts as the version the session was opened on and is replaced only by a commit, so a
        // preview returns a stamp that matches the layout it looked at.
        qint64 stamp = session->baseEpochMs();
        if (saving) {
            // All executed plans go out in a single commit. The original arguments are passed
            // along, as they carry force and expected_version.
            const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
            saveWarning = commit.saveWarning;
            stamp = commit.lastModifiedEpochMs;
        }
        Json body = Json::object();
        body["device_id"] = deviceId;
        body["dry_run"] = dryRun;
        body["saved"] = saving;
        if (!saveWarning.isEmpty())
            body["saveWarning"] = saveWarning;
        // Of 10 observations, 3 with unselected rules, 1 without a plan and 6 planned, of which 1
        // has lost its target, a saving run reports planned 6, applied 5 and skipped 5. The same
        // call as a dry run gives 6, 0 and 4.
        body["plannedCount"] = planned.size();
        body["appliedCount"] = applied.size();
        body["skippedCount"] = skipped.size();
        body["planned"] = planned;
        // Left out of a dry run, where appliedCount is 0 anyway.
        if (!dryRun)
            body["applied"] = applied;
        Json listed = Json::array();
        for (const Json &entry : skipped) {
            // Stops at the cap in observation order, so the later entries are the ones left out;
            // skippedCount above was taken from the full list.
            if (listed.size() >= size_t(kSkippedListed))
                break;
            listed.push_back(entry);
        }
        body["skipped"] = listed;
        body["next"] = dryRun ? "Re-run with dry_run:false to persist these fixes, then kv2_review_layout."
                              : "Call kv2_review_layout to confirm remaining observations.";
        co_return layoutMutationJson(layoutStampJson(stamp), body, Json(), std::nullopt);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Each handler keeps the bridge pointer it is given here, so the bridge must live as long as the
// server can call these tools.
void registerKv2ReviewTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerReviewLayout(server, bridge);
    registerVerifyLayout(server, bridge);
    registerApplyReviewFixes(server, bridge);
}

} // namespace kelzo
