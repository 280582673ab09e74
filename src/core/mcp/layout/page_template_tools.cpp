// Starting points for a page: the built-in page templates listed, and one
// entry that seeds a blank page, copies a template onto a page, imports a
// kit onto a page or composes the matrix page. Each kind reads the stored
// layout once and commits it once; a dry run or a refusal stores nothing.
#include "core/mcp/layout/compose_tools.h"
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/design/design_targets.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/design/templates/page_template_apply.h"
#include "core/layout/design/templates/page_template_builtins.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <cmath>

namespace kelzo {

namespace {

// Last resort for a new page's size, used when neither the design target, the call nor the layout
// gives a usable one.
constexpr double kFreshCanvasWidth = 3840;
constexpr double kFreshCanvasHeight = 2160;

// A text argument; absent or null gives the empty text.
QString ptText(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    return value.is_null() ? QString() : value.get<QString>();
}

// A canvas size that can hold a page: a finite number above 0, else none.
std::optional<double> ptCanvasSize(const Json &value)
{
    // A size sent as text, such as "1920", counts as none and falls back to the next source; it is
    // not refused.
    if (!value.is_number())
        return std::nullopt;
    const double size = value.get<double>();
    // The finite test is needed beside the range test: NaN <= 0 is false and infinity is above 0,
    // so the comparison alone would let both through.
    if (!std::isfinite(size) || size <= 0)
        return std::nullopt;
    return size;
}

// Reads target from the arguments again rather than taking the normalized word, so the message
// shows the caller's own spelling.
McpToolException ptInvalidTarget(const Json &args)
{
    return McpToolException(
        QStringLiteral("apply_page_template: target must be newPage|pageId|fresh (got: %1)").arg(ptText(args, "target")),
        QStringLiteral("invalid_target"));
}

McpToolException ptInvalidKind(const QString &kind)
{
    return McpToolException(QStringLiteral("apply_page_template: kind must be blank|shape|kit|matrix (got: %1)").arg(kind),
                            QStringLiteral("invalid_kind"));
}

McpToolException ptInvalidMode(const QString &mode)
{
    return McpToolException(QStringLiteral("apply_page_template: mode must be minimal|full|custom (got \"%1\")").arg(mode),
                            QStringLiteral("invalid_mode"));
}

McpToolException ptInvalidPlaceMode(const QString &placeMode)
{
    return McpToolException(QStringLiteral("apply_page_template: place_mode must be add|replace (got \"%1\")").arg(placeMode),
                            QStringLiteral("invalid_place_mode"));
}

McpToolException ptUnknownPage(const QString &pageId)
{
    return McpToolException(QStringLiteral("apply_page_template: unknown page \"%1\"").arg(pageId));
}

// Turns target into the lower-case word that the branches of every kind but matrix compare
// against. Absent or blank gives "newpage", "pageId" gives "pageid", and " FreshLayout " gives
// "fresh". An unknown word passes through unchanged, so each caller must end its branches with
// ptInvalidTarget.
QString ptPageTarget(const Json &args)
{
    const QString target = ptText(args, "target").trimmed().toLower();
    if (target.isEmpty())
        return QStringLiteral("newpage");
    if (target == QLatin1String("freshlayout") || target == QLatin1String("fresh_layout"))
        return QStringLiteral("fresh");
    return target;
}

// Tells which page was settled on and how. At most one flag is true: createdPage for a page built
// by this call, usedFreshPage1 for an empty first page taken as it was. A page named by page_id
// leaves both false.
struct PageShell {
    bool createdPage = false;
    QString pageId;
    bool usedFreshPage1 = false;
};

// Builds the page without adding it to the layout; the caller places it in the draft and notes the
// change.
layout::PagePtr ptNewPage(LayoutMcpBridge &bridge, const QString &name, double width, double height)
{
    auto page = std::make_shared<layout::OperationPage>(bridge.newId(QStringLiteral("page")), name);
    page->canvasWidth = width;
    page->canvasHeight = height;
    return page;
}

// Lets the layout's own sizes pass the same test as the arguments. The explicit Json picks the
// other overload; handing on the bare double would make this one call itself.
std::optional<double> ptCanvasSize(double value)
{
    return ptCanvasSize(Json(value));
}

// The page a kind fills: one named by page_id, the empty first page, or a
// new one; changes the session's draft in place.
PageShell ptEnsureBlankPageShell(LayoutMcpBridge &bridge, layout::LayoutEditSession &session, const Json &args,
                                 const QString &target)
{
    layout::LayoutModel &draft = session.draft();
    QList<layout::PagePtr> &pages = draft.pages;
    PageShell shell;
    // An existing page is only looked up: the draft stays as it was and no change is noted.
    if (target == QLatin1String("pageid")) {
        shell.pageId = requiredTextArgument(args, "page_id");
        if (!draft.getPageById(shell.pageId))
            throw ptUnknownPage(shell.pageId);
        return shell;
    }
    // A layout size of 0 or less, or one that is not finite, becomes none here, so it cannot reach
    // a new page.
    const std::optional<double> layoutWidth = ptCanvasSize(draft.canvasWidth);
    const std::optional<double> layoutHeight = ptCanvasSize(draft.canvasHeight);
    if (target == QLatin1String("fresh")) {
        // Only the first page decides. If it holds a component the call is refused, even when a
        // later page is empty; if it is empty it is used with its own name and size, and nothing
        // is noted because nothing changed.
        if (!pages.isEmpty()) {
            if (!pages.first()->components.isEmpty())
                throw McpToolException(
                    QStringLiteral("apply_page_template: target=fresh requires an empty Page 1 (components already present)"),
                    QStringLiteral("not_fresh"));
            shell.pageId = pages.first()->id;
            shell.usedFreshPage1 = true;
            return shell;
        }
        // This path takes its size from the layout and always names the page "Page 1". The
        // arguments name, page_name, canvas_width, canvas_height and target_id are read further
        // down, for newpage only.
        layout::PagePtr page = ptNewPage(bridge, QStringLiteral("Page 1"), layoutWidth.value_or(kFreshCanvasWidth),
                                         layoutHeight.value_or(kFreshCanvasHeight));
        // The id has to be taken before the pointer is moved into the list, since page is null
        // after that.
        shell.pageId = page->id;
        shell.createdPage = true;
        pages.append(std::move(page));
        session.note(layout::LayoutChange::replacement());
        return shell;
    }
    // Words that ptPageTarget passed through unrecognized are stopped here, before the draft is
    // touched.
    if (target != QLatin1String("newpage"))
        throw ptInvalidTarget(args);

    QString name = ptText(args, "name").trimmed();
    if (name.isEmpty())
        name = ptText(args, "page_name").trimmed();
    // The number comes from the count before this page is added: a layout with three pages gives
    // "Page 4". Names are not compared, so an existing page may already bear that one.
    if (name.isEmpty())
        name = QStringLiteral("Page %1").arg(pages.size() + 1);
    const QString targetId = ptText(args, "target_id").trimmed();
    std::optional<layout::DesignTarget> design;
    if (!targetId.isEmpty())
        design = layout::designTargetById(targetId);
    // Width and height are settled separately, each from the first usable source: design target,
    // argument, layout, fixed default. With no design target, canvas_width 1920, canvas_height -1
    // and a layout of 1280 by 800, the page becomes 1920 by 800.
    const double width = design ? design->width
                                : ptCanvasSize(layoutValueAt(args, "canvas_width")).value_or(layoutWidth.value_or(kFreshCanvasWidth));
    const double height = design ? design->height
                                 : ptCanvasSize(layoutValueAt(args, "canvas_height"))
                                       .value_or(layoutHeight.value_or(kFreshCanvasHeight));
    layout::PagePtr page = ptNewPage(bridge, name, width, height);
    shell.pageId = page->id;
    shell.createdPage = true;
    // A layout whose single page is empty and still called "Page 1" has that page replaced, so the
    // first real page does not land behind a blank one. The name must match exactly: an empty page
    // with another name is kept and the new page goes after it.
    const bool replacesLoneEmpty =
        pages.size() == 1 && pages.first()->components.isEmpty() && pages.first()->name == QLatin1String("Page 1");
    // The pointer is copied in both cases, not moved, because page is still read below for the
    // layout's canvas size.
    if (replacesLoneEmpty)
        pages.first() = page;
    else
        pages.append(page);
    if (!targetId.isEmpty()) {
        layoutSetDesignTargetMetadata(draft, targetId);
    }
    // The sole page also sets the layout's canvas size, whether it replaced the blank one or went
    // into an empty list. With two or more pages the layout keeps its size, as the other pages
    // were made beside it.
    if (pages.size() == 1) {
        draft.canvasWidth = page->canvasWidth;
        draft.canvasHeight = page->canvasHeight;
    }
    // A new page is not told part by part: the open layout reads it all.
    session.note(layout::LayoutChange::replacement());
    return shell;
}

// Finds a template by exact, case-sensitive id. The match is moved out of the list, so
// buildBuiltinPageTemplates must give each call a list of its own; a shared one would be left with
// an emptied entry.
layout::PageTemplateDefinition ptRequireBuiltinTemplate(const QString &templateId)
{
    // Filled while searching, so it holds the full set of ids only when nothing matched, which is
    // the one case that reads it.
    QStringList known;
    for (layout::PageTemplateDefinition &definition : layout::buildBuiltinPageTemplates()) {
        if (definition.id() == templateId)
            return std::move(definition);
        known << definition.id();
    }
    throw McpToolException(QStringLiteral("apply_page_template: unknown template_id \"%1\". Known: %2 (kv2_list_page_templates).")
                               .arg(templateId, known.join(QStringLiteral(", "))),
                           QStringLiteral("unknown_template"));
}

// Filters the built-in index without touching a device or a layout. The filters given must all
// hold; an empty one lets every entry through. Category and tag compare whole words without regard
// to case, while query looks for a piece of text.
McpToolResult ptList(const Json &args)
{
    const QString query = ptText(args, "query").trimmed().toLower();
    const QString category = ptText(args, "category").trimmed().toLower();
    const QString tag = ptText(args, "tag").trimmed().toLower();
    Json rows = Json::array();
    for (const layout::PageTemplateIndexEntry &entry : layout::builtinPageTemplateIndex()) {
        if (!category.isEmpty() && entry.category.toLower() != category)
            continue;
        if (!tag.isEmpty()
            && std::none_of(entry.tags.begin(), entry.tags.end(), [&](const QString &t) { return t.toLower() == tag; }))
            continue;
        if (!query.isEmpty()) {
            // The fields are joined with spaces and searched as one text, so a query may match
            // across the end of one field and the start of the next. A query of several words must
            // occur as that exact run, not word by word.
            QStringList parts{entry.id, entry.title, entry.description, entry.category};
            parts << entry.tags;
            if (!parts.join(QLatin1Char(' ')).toLower().contains(query))
                continue;
        }
        Json row = Json::object();
        row["id"] = entry.id;
        row["title"] = entry.title;
        row["description"] = entry.description;
        row["category"] = entry.category;
        row["tags"] = entry.tags;
        row["designTargetId"] = entry.designTargetId;
        row["authoredSize"] = entry.dimensions();
        // Ready-made arguments for kv2_apply_page_template; the caller still has to add device_id.
        row["apply"] = Json{{"kind", "shape"}, {"template_id", entry.id}};
        rows.push_back(std::move(row));
    }
    // Taken before rows is moved into the answer, because the hint is chosen after that move. The
    // count is safe in its place, since the entries of a braced list are evaluated left to right.
    const bool any = !rows.empty();
    return McpToolResult::json(Json{{"count", rows.size()},
                                    {"templates", std::move(rows)},
                                    {"next", any ? "START: kv2_apply_page_template {device_id, kind:shape, template_id:<id>} — "
                                                   "infinite canvas, soft designTarget guide, unwired commands. Then bind "
                                                   "shared commands / verify."
                                                 : "No shapes matched — clear query/category/tag and retry."}});
}

// Like the other kinds, this takes args by value: the coroutine can be suspended in the commit,
// and a reference to the caller's arguments could dangle by then. The bridge is held by reference
// and must outlive the task.
QCoro::Task<McpToolResult> ptApplyBlank(LayoutMcpBridge &bridge, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    const bool dryRun = layoutFlag(args, "dry_run");
    const QString target = ptPageTarget(args);
    // Read before the commit: a refused format must not leave the page saved.
    layoutResponseFormatDetailed(args);
    const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(bridge, deviceId, args);
    const PageShell shell = ptEnsureBlankPageShell(bridge, *session, args, target);
    // A dry run answers with the stamp the layout was read at, a stored run with the stamp of its
    // commit. The draft holding the shell is dropped with the session when nothing is committed.
    qint64 stamp = session->baseEpochMs();
    if (!dryRun)
        stamp = (co_await layoutCommitSession(bridge, deviceId, *session, args)).lastModifiedEpochMs;
    Json body = Json::object();
    body["device_id"] = deviceId;
    body["kind"] = "blank";
    body["target"] = target;
    body["page_id"] = shell.pageId;
    body["createdPage"] = shell.createdPage;
    body["usedFreshPage1"] = shell.usedFreshPage1;
    body["dry_run"] = dryRun;
    body["saved"] = !dryRun;
    body["next"] = dryRun ? "Re-run with dry_run:false to persist the blank page."
                          : "Blank page ready — add controls or kind=kit/matrix to seed.";
    co_return layoutMutationJson(layoutStampJson(stamp), body, args, std::nullopt);
}

// Copies a built-in template onto a page. The version spelling, the page shell and the template
// all change the same session draft, so one commit stores them together and a refusal at any step
// before it leaves the stored layout as it was.
QCoro::Task<McpToolResult> ptApplyShape(LayoutMcpBridge &bridge, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    const QString templateId = requiredTextArgument(args, "template_id");
    const bool dryRun = layoutFlag(args, "dry_run");
    const QString target = ptPageTarget(args);
    // Resolved before the first wait and before the layout is read, so an unknown template id is
    // refused without opening a session.
    const layout::PageTemplateDefinition pageTemplate = ptRequireBuiltinTemplate(templateId);
    co_await layoutAssertKv2Surface(bridge, deviceId, args);
    const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(bridge, deviceId, args);
    layout::LayoutModel &model = session->draft();
    // The layout reader takes no other spelling of the first version.
    if (model.version == QLatin1String("1.0") || model.version == QLatin1String("1"))
        model.version = QStringLiteral("1.0.0");
    QString pageId;
    if (target == QLatin1String("pageid")) {
        pageId = requiredTextArgument(args, "page_id");
        if (!model.getPageById(pageId))
            throw ptUnknownPage(pageId);
    } else if (target == QLatin1String("newpage") || target == QLatin1String("fresh")) {
        pageId = ptEnsureBlankPageShell(bridge, *session, args, target).pageId;
    } else {
        throw ptInvalidTarget(args);
    }

    // Looked up by id so that an existing page and a new shell go the same way from here on.
    const layout::PagePtr page = model.getPageById(pageId);
    if (!page)
        throw McpToolException(QStringLiteral("apply_page_template: page \"%1\" missing after shell create").arg(pageId));
    const layout::PageTemplateApplyResult applied = layout::applyPageTemplate(model, *page, pageTemplate);
    // The page's total once the template is applied, not the number of controls the template
    // added. Like the canvas mode it is read from the draft, so a dry run reports the same figures
    // as a stored run.
    const qsizetype componentCount = page->components.size();
    const bool infiniteCanvas = model.infiniteCanvasMode;
    // A template sets the canvas mode and variables beside the page's
    // controls: the open layout reads it all.
    session->note(layout::LayoutChange::replacement());

    // Stays empty on a dry run, and the answer then carries no lastModifiedEpochMs.
    std::optional<LayoutCommitResult> committed;
    if (!dryRun)
        committed = co_await layoutCommitSession(bridge, deviceId, *session, args);

    Json groupIds = Json::array();
    for (const layout::ButtonGroup &group : applied.groups)
        groupIds.push_back(group.id);
    Json result = Json::object();
    result["device_id"] = deviceId;
    result["kind"] = "shape";
    result["target"] = target;
    result["page_id"] = pageId;
    result["template_id"] = templateId;
    result["title"] = pageTemplate.entry.title;
    result["category"] = pageTemplate.entry.category;
    result["componentCount"] = componentCount;
    result["groupCount"] = groupIds.size();
    result["groupIds"] = groupIds;
    // Left out when the template made no groups; indexing the empty array would be invalid.
    if (!groupIds.empty())
        result["first_group_id"] = groupIds[0];
    result["infiniteCanvasMode"] = infiniteCanvas;
    result["designTargetId"] = pageTemplate.entry.designTargetId;
    result["dry_run"] = dryRun;
    result["saved"] = !dryRun;
    if (committed)
        result["lastModifiedEpochMs"] = committed->lastModifiedEpochMs;
    result["next"] = dryRun ? "Re-run with dry_run:false to persist the shape."
                            : "Shape seeded (unwired). Study chrome/variables, then kv2_batch_add_commands + kv2_update_group "
                              "sharedCommandId, or continue with kits. kv2_verify_layout when dirty.";
    co_return McpToolResult::json(result);
}

// Imports a kit in one of two ways. For an existing page the import call gets the expected version
// and no commit follows here. For a new or fresh page the import works on an unsaved draft passed
// as its base, and the layout text it returns is committed here.
QCoro::Task<McpToolResult> ptApplyKit(LayoutMcpBridge &bridge, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    const QString kitId = requiredTextArgument(args, "kit_id");
    const bool dryRun = layoutFlag(args, "dry_run");
    const QString target = ptPageTarget(args);
    const Json modeArg = layoutValueAt(args, "mode");
    // Only an absent or null mode means "minimal". An empty text is refused, and there is no
    // trimming or lowering of case here as there is for kind; place_mode below follows the same
    // rule.
    const QString mode = modeArg.is_null() ? QStringLiteral("minimal") : layoutValueText(modeArg);
    if (mode != QLatin1String("minimal") && mode != QLatin1String("full") && mode != QLatin1String("custom"))
        throw ptInvalidMode(mode);
    const Json placeArg = layoutValueAt(args, "place_mode");
    const QString placeMode = placeArg.is_null() ? QStringLiteral("add") : layoutValueText(placeArg);
    if (placeMode != QLatin1String("add") && placeMode != QLatin1String("replace"))
        throw ptInvalidPlaceMode(placeMode);
    const Json kits = co_await bridge.listLayoutKits(std::nullopt, std::nullopt, std::nullopt);
    // A kit entry without an id yields null, which equals no text, so it can never match.
    const bool known = std::any_of(kits.begin(), kits.end(), [&](const Json &kit) { return kit.value("id", Json()) == Json(kitId); });
    if (!known)
        throw McpToolException(QStringLiteral("apply_page_template: unknown layout kit \"%1\"").arg(kitId),
                               QStringLiteral("unknown_kit"));
    co_await layoutAssertKv2Surface(bridge, deviceId, args);
    const std::optional<qint64> expected = layoutExpectedVersionFromArgs(args);

    LayoutMcpBridge::KitImportRequest request;
    request.destination = QStringLiteral("canvasAndLibrary");
    request.deviceId = deviceId;
    request.dryRun = dryRun;
    request.kitId = kitId;
    request.mode = mode;
    request.placeMode = placeMode;
    // The session of a new page's shell: the shell and the kit land in one
    // commit, so a failed import stores nothing and no rollback can
    // overwrite a later edit.
    std::unique_ptr<layout::LayoutEditSession> shellSession;
    std::optional<qint64> readVersion;
    if (target == QLatin1String("pageid")) {
        // Opened only to check that the page exists. This session ends with the branch and is
        // never committed.
        const std::unique_ptr<layout::LayoutEditSession> read = layoutBeginEdit(bridge, deviceId, args);
        request.pageId = requiredTextArgument(args, "page_id");
        if (!read->draft().getPageById(request.pageId))
            throw ptUnknownPage(request.pageId);
        request.expectedVersion = expected;
    } else if (target == QLatin1String("newpage") || target == QLatin1String("fresh")) {
        // A preview needs a page that is already stored, so both targets that may build a shell
        // refuse a dry run. The commit after the import relies on this: it does not test dryRun
        // itself.
        if (dryRun)
            throw McpToolException(QStringLiteral("apply_page_template kind=kit with dry_run requires target=pageId "
                                                  "(newPage/fresh would persist a blank shell before kit preview)."),
                                   QStringLiteral("dry_run_needs_page"));
        // Called for its refusal alone: a bad format has to stop the call before the import and
        // the commit.
        layoutResponseFormatDetailed(args);
        shellSession = layoutBeginEdit(bridge, deviceId, args);
        readVersion = shellSession->baseEpochMs();
        // A caller who expected stamp 100 while the layout was read at 120 is refused here, before
        // the import runs. Without an expected stamp the check is skipped, and the commit below
        // still names the version that was read.
        if (expected && expected != readVersion)
            throw layoutConflictRefusal(expected, readVersion);
        request.pageId = ptEnsureBlankPageShell(bridge, *shellSession, args, target).pageId;
        // The shell's page exists only in this draft, so the import is given the whole draft; the
        // stored layout does not have the page id it is asked to fill.
        request.baseLayout = shellSession->draft().toJson();
    } else {
        throw ptInvalidTarget(args);
    }
    Json imported = co_await bridge.importLayoutKit(std::move(request));
    const QString layoutText = imported.value("layoutJson", Json("")).get<QString>();
    // The full layout text is needed only for the commit below. Erasing it keeps it out of the
    // answer, into which every remaining key is copied.
    imported.erase("layoutJson");

    // Set only for newpage and fresh; an existing page skips this block.
    if (shellSession) {
        LayoutCommitOptions commit;
        commit.args = args;
        // The version read when the shell was made, not the caller's optional one, so the commit
        // has a version to compare even when the caller gave none.
        commit.expectedEpoch = readVersion ? Json(*readVersion) : Json();
        const LayoutCommitResult committed = co_await layoutCommitWholeLayout(
            bridge, deviceId, parseJson(layoutText.toUtf8()), shellSession.get(), std::move(commit));
        imported["lastModifiedEpochMs"] = committed.lastModifiedEpochMs;
        if (!committed.saveWarning.isEmpty())
            imported["saveWarning"] = committed.saveWarning;
    }

    Json result = Json::object();
    result["device_id"] = deviceId;
    result["kind"] = "kit";
    result["target"] = target;
    result["page_id"] = imported.value("page_id", Json());
    result["kit_id"] = kitId;
    result["dry_run"] = dryRun;
    result["saved"] = !dryRun;
    // The import's own values win over the ones set above when a key occurs in both, for example
    // page_id or dry_run. The hint is set after the loop, so the import cannot replace it.
    for (auto it = imported.begin(); it != imported.end(); ++it)
        result[it.key()] = it.value();
    result["next"] = dryRun ? "Re-run with dry_run:false to persist the kit seed."
                            : "Kit seeded on page — continue chrome/seed/verify if needed.";
    co_return McpToolResult::json(result);
}

// Must accept every spelling that ptPageTarget understands: an alias added there but not here
// would pass as a host name for kind=matrix. An empty target is not a page word, so leaving it out
// stays allowed.
bool ptIsPageTargetWord(const QString &target)
{
    const QString word = target.trimmed().toLower();
    return word == QLatin1String("newpage") || word == QLatin1String("pageid") || word == QLatin1String("fresh")
           || word == QLatin1String("freshlayout") || word == QLatin1String("fresh_layout");
}

Json ptTextProperty(const char *description)
{
    return Json{{"type", "string"}, {"description", description}};
}

// The matrix composer's properties in their order, `target` read as a page
// target, then the properties of the other kinds.
Json ptApplySchema()
{
    // Starts from the composer's properties because one tool serves all four kinds. Assigning
    // target again replaces the composer's meaning of it with the page target.
    Json props = composeMatrixPageSchemaProperties();
    props["target"] = ptTextProperty("newPage (default for blank/kit/shape) | pageId (requires page_id) | fresh (Page 1 / empty layout seed).");
    props["kind"] = ptTextProperty("blank | shape | kit | matrix (required). Aliases: page_shape|template → shape.");
    props["template_id"] = ptTextProperty("Required when kind=shape (id from kv2_list_page_templates).");
    props["kit_id"] = ptTextProperty("Required when kind=kit (from kv2_list_layout_kits).");
    props["mode"] = ptTextProperty("Kit mode: minimal|full|custom (default minimal).");
    props["place_mode"] = ptTextProperty("kind=kit only: add (default, stack) | replace when kit chrome already exists on the target page.");
    props["name"] = ptTextProperty("Blank/shape page name (default Page N / template title).");
    // Only what every kind needs is marked as required. The ids that depend on the kind or target,
    // such as template_id, kit_id and page_id, are demanded by the branch that uses them.
    return layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("kind")});
}

} // namespace

// Normalizes kind and hands the arguments to one branch. " Template " becomes "template" and then
// "shape"; an absent kind becomes empty and ends in the refusal at the bottom.
QCoro::Task<McpToolResult> handleApplyPageTemplate(LayoutMcpBridge &bridge, Json args, Kv2MatrixComposer composer)
{
    layoutRequireFlags(args, {"dry_run", "force", "add_title", "seed"}, "kv2_apply_page_template");
    QString kind = ptText(args, "kind").trimmed().toLower();
    if (kind == QLatin1String("page_shape") || kind == QLatin1String("pageshape") || kind == QLatin1String("template"))
        kind = QStringLiteral("shape");
    if (kind == QLatin1String("blank"))
        co_return co_await ptApplyBlank(bridge, std::move(args));
    if (kind == QLatin1String("shape"))
        co_return co_await ptApplyShape(bridge, std::move(args));
    if (kind == QLatin1String("kit"))
        co_return co_await ptApplyKit(bridge, std::move(args));
    if (kind == QLatin1String("matrix")) {
        // The composer reads target as the TCP host of its shared command;
        // a page-target word there would become the command's address.
        const QString target = ptText(args, "target");
        if (ptIsPageTargetWord(target))
            throw McpToolException(QStringLiteral("apply_page_template: kind=matrix reads target as the TCP host of the shared "
                                                  "command (got: %1); omit it for the device's address, or give page_id to fill "
                                                  "an existing page")
                                       .arg(target),
                                   QStringLiteral("invalid_target"));
        // The tool can be registered without a composer; the other kinds still work, and matrix is
        // refused here.
        if (!composer)
            throw McpToolException(QStringLiteral("apply_page_template: kind=matrix is not available"));
        co_return co_await composer(bridge, std::move(args));
    }
    throw ptInvalidKind(kind);
}

// Registers the listing tool and the applying tool. The bridge pointer is kept for later calls and
// dereferenced on each apply call, so it must not be null then and must live as long as the
// handler can run.
void registerKv2PageTemplateTools(McpServer &server, LayoutMcpBridge *bridge, Kv2MatrixComposer composer)
{
    const Json listProps{
        {"query", Json{{"type", "string"}, {"description", "Case-insensitive match on id/title/description/tags."}}},
        {"category", Json{{"type", "string"}, {"description", "Exact category (video|audio|iptv|room|security|…)."}}},
        {"tag", Json{{"type", "string"}, {"description", "Require this tag (e.g. matrix, crosspoint, nvr)."}}}};
    McpTool list = layoutTool("kv2_list_page_templates",
                              "Lists bundled page-shape templates (well-exercised chrome with active variables; unwired "
                              "commands). Prefer kv2_apply_page_template kind=shape + template_id as a START exemplar before "
                              "hand-rolling controls. Optional query/category/tag filters.",
                              false, false, layoutInputSchema(listProps, {}));
    list.title = QStringLiteral("List page templates");
    list.searchBlurb = QStringLiteral("Catalog of layout shapes (video/audio matrix, NVR, IPTV, meeting).");
    list.handler = [](Json args) -> QCoro::Task<McpToolResult> { co_return ptList(args); };
    server.registerTool(std::move(list));

    McpTool apply = layoutTool("kv2_apply_page_template",
                               "START seed: kind=blank|shape|kit|matrix. Prefer kind=shape + template_id "
                               "(kv2_list_page_templates) for catalog exemplars before hand-rolling. target=newPage|pageId|fresh. "
                               "Kit=Manage seed; matrix→compose oneshot. Shape: infinite canvas, soft designTarget.",
                               false, false, ptApplySchema());
    // A kind or kit mode of another JSON type is refused as an unknown word.
    apply.takesOtherType = [](const QString &argument, const Json &value) {
        const QString given = layoutValueText(value);
        if (argument == QLatin1String("kind"))
            throw ptInvalidKind(given.trimmed().toLower());
        if (argument == QLatin1String("mode"))
            throw ptInvalidMode(given);
        if (argument == QLatin1String("place_mode"))
            throw ptInvalidPlaceMode(given);
        return layoutTakesOtherType(argument, value);
    };
    apply.title = QStringLiteral("Apply page template");
    apply.searchBlurb = QStringLiteral("START: blank, shape catalog, kit, or matrix oneshot.");
    // A plain function that returns the task, not a coroutine itself: the composer is copied into
    // the parameters of handleApplyPageTemplate, so a suspended call does not depend on this
    // closure staying alive. Adding co_await here would change that, as captures are read through
    // the closure.
    apply.handler = [bridge, composer = std::move(composer)](Json args) -> QCoro::Task<McpToolResult> {
        return handleApplyPageTemplate(*bridge, std::move(args), composer);
    };
    server.registerTool(std::move(apply));
}

} // namespace kelzo
