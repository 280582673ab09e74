/*
 * Registers the MCP tools that read a device's layout, measure it, add pages to it and move it
 * with its images, and fills in their replies. Each handler checks its arguments, then goes
 * through the bridge for the stored layout and shapes the result as JSON. Page adding works on an
 * edit session whose draft is changed, checked and then committed, or dropped on a dry run.
 * Detailed layout reads take another path: a snapshot is encoded on a worker thread, and
 * overlapping reads of the same thing may share one encoding through a map of weak pointers.
 */
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/layout_overview.h"
#include "core/mcp/mcp_server.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace kelzo {

namespace {

// Reads a number and takes 0 for whatever is not one, so a component without a width counts as
// having none. A numeric string such as "12" also gives 0, as nothing is converted.
double numberAt(const Json &object, const char *key)
{
    const Json value = layoutValueAt(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

// Gives an id as text so that ids stored as strings and as numbers compare alike: "p1" stays p1,
// and the number 7 becomes "7". A null id gives a null QString.
QString idText(const Json &object)
{
    const Json id = layoutValueAt(object, "id");
    if (id.is_null())
        return QString();
    return id.is_string() ? id.get<QString>() : QString::fromStdString(id.dump());
}

// Reduces a list to id and name pairs for the concise reply.
Json idName(const Json &array)
{
    Json items = Json::array();
    for (const Json &entry : array)
        if (entry.is_object())
            items.push_back(Json{{"id", entry.contains("id") && !entry["id"].is_null() ? Json(idText(entry)) : Json(nullptr)},
                                 {"name", layoutValueAt(entry, "name")}});
    // The count is that of the whole array, while items leaves out entries that are not objects,
    // so the count can be larger than the number of items.
    return Json{{"count", array.size()}, {"items", items}};
}

// Builds one row per page, or just the row of the page named by pageId. An id that matches no page
// gives an empty array and not an error.
Json pageSummaries(const Json &tree, const std::optional<QString> &pageId)
{
    Json rows = Json::array();
    for (const Json &page : layoutArrayAt(tree, "pages")) {
        if (!page.is_object() || (pageId && idText(page) != *pageId))
            continue;
        const Json components = layoutArrayAt(page, "components");
        Json byType = Json::object();
        Json componentIds = Json::array();
        // The first component sets all four edges, and later ones widen them. Starting from zero
        // instead would pull the box to the origin: with components at x 100, width 50 and x 20,
        // width 30 the result is minX 20 and maxX 150.
        bool any = false;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const Json &component : components) {
            if (!component.is_object())
                continue;
            const Json type = layoutValueAt(component, "type");
            // Each object needs some key to be counted under: a null type becomes "unknown", and a
            // type that is not a string is counted under its JSON text, so 3 is counted as "3".
            const std::string typeName = type.is_null()     ? std::string("unknown")
                                         : type.is_string() ? type.get<std::string>()
                                                            : type.dump();
            byType[typeName] = byType.value(typeName, 0) + 1;
            const double x = numberAt(component, "x"), y = numberAt(component, "y");
            const double right = x + numberAt(component, "width"), bottom = y + numberAt(component, "height");
            minX = any ? std::min(minX, x) : x;
            minY = any ? std::min(minY, y) : y;
            maxX = any ? std::max(maxX, right) : right;
            maxY = any ? std::max(maxY, bottom) : bottom;
            any = true;
            // Components without an id are still counted and still widen the bounds; they are just
            // not listed among the ids.
            if (component.contains("id") && !component["id"].is_null())
                componentIds.push_back(idText(component));
        }
        Json row = Json::object();
        row["id"] = idText(page);
        row["name"] = layoutValueAt(page, "name");
        // The layout's canvas size is used only when the page has no such key. A null that the
        // page itself holds is passed on as null.
        row["canvasWidth"] = page.contains("canvasWidth") ? page["canvasWidth"] : layoutValueAt(tree, "canvasWidth");
        row["canvasHeight"] = page.contains("canvasHeight") ? page["canvasHeight"] : layoutValueAt(tree, "canvasHeight");
        // Counts the raw array, so entries that are not objects are included here although the
        // loop above skipped them.
        row["componentCount"] = components.size();
        row["componentsByType"] = byType;
        // A page without component objects has no bounds key, which keeps it apart from a page
        // whose content really lies at 0,0.
        if (any)
            row["bounds"] = Json{{"minX", minX}, {"minY", minY}, {"maxX", maxX}, {"maxY", maxY}};
        row["componentIds"] = componentIds;
        rows.push_back(row);
    }
    return rows;
}

// Assembles the default reply of the get tool. The caller supplies hasLayout and bootstrap, since
// the tree alone does not tell whether it came from a stored layout.
Json conciseSummary(const Json &tree, bool bootstrap, bool hasLayout, const std::optional<QString> &pageId)
{
    Json out = Json::object();
    out["response_format"] = "concise";
    out["steer"] = "Concise response. Pass response_format:\"detailed\" for full payloads. Pass page_id + "
                   "response_format:detailed for one page.";
    for (const char *key : {"name", "version", "canvasWidth", "canvasHeight", "lastModifiedEpochMs"})
        out[key] = layoutValueAt(tree, key);
    out["hasLayout"] = hasLayout;
    out["bootstrap"] = bootstrap;
    // The page count covers the whole layout even when pageId narrows the rows below to one page.
    out["pageCount"] = layoutArrayAt(tree, "pages").size();
    out["pages"] = pageSummaries(tree, pageId);
    // Commands, variables and groups belong to the layout and not to a page, so they are left out
    // when the caller asked for a single page.
    if (!pageId) {
        out["commands"] = idName(layoutArrayAt(tree, "commands"));
        out["variables"] = idName(layoutArrayAt(tree, "variables"));
        out["buttonGroups"] = idName(layoutArrayAt(tree, "buttonGroups"));
    }
    return out;
}

// Measures how far a page's components reach and how that compares with its canvas. Overflow is
// reported as numbers and does not cause a failure.
Json pageMetrics(const Json &tree, const Json &page)
{
    // Looks for a canvas size on the page, then on the layout, then takes the fallback. A value
    // that is not a number, null included, moves on to the next source.
    auto canvas = [&](const char *key, double fallback) {
        const Json own = layoutValueAt(page, key);
        if (own.is_number())
            return own.get<double>();
        const Json shared = layoutValueAt(tree, key);
        return shared.is_number() ? shared.get<double>() : fallback;
    };
    const double width = canvas("canvasWidth", 1920), height = canvas("canvasHeight", 1080);
    // The minima start at the canvas size and the maxima at 0. For a page with nothing to measure
    // on a 1920 by 1080 canvas the reply therefore has minLeft 1920, minTop 1080, and 0 for both
    // maxima.
    double minLeft = width, minTop = height, maxRight = 0, maxBottom = 0;
    int count = 0;
    for (const Json &component : layoutArrayAt(page, "components")) {
        if (!component.is_object())
            continue;
        const Json x = layoutValueAt(component, "x"), y = layoutValueAt(component, "y");
        const Json w = layoutValueAt(component, "width"), h = layoutValueAt(component, "height");
        // A component counts only when all four values are numbers, because a missing size would
        // give a wrong edge. The componentCount of this reply is thus the number of measured
        // components, not the length of the list.
        if (!x.is_number() || !y.is_number() || !w.is_number() || !h.is_number())
            continue;
        maxRight = std::max(maxRight, x.get<double>() + w.get<double>());
        maxBottom = std::max(maxBottom, y.get<double>() + h.get<double>());
        minLeft = std::min(minLeft, x.get<double>());
        minTop = std::min(minTop, y.get<double>());
        ++count;
    }
    const double area = width * height;
    // The used area is the rectangle from the origin to the furthest edges, not the sum of the
    // components. Content that reaches 960 by 540 on a 1920 by 1080 canvas gives 1 - 518400 /
    // 2073600 = 0.75, even if a single small button sits in that corner. A canvas without area
    // counts as fully blank and avoids a division by zero.
    double blank = area > 0 ? 1.0 - (std::max(maxRight, 0.0) * std::max(maxBottom, 0.0)) / area : 1.0;
    // Content beyond the canvas can push the ratio below zero: an extent of 3840 by 1080 on the
    // same canvas gives -1, which becomes 0.
    blank = std::clamp(blank, 0.0, 1.0);
    // A right edge at 2000 on a canvas 1920 wide gives a rightPx of 80, while content that fits
    // gives 0. Content that starts left of or above the origin shows up in negativeOrigin instead
    // of in the pixel counts.
    return Json{{"pageId", layoutValueAt(page, "id")},
                {"pageName", layoutValueAt(page, "name")},
                {"canvasWidth", width},
                {"canvasHeight", height},
                {"contentBounds", Json{{"maxRight", maxRight}, {"maxBottom", maxBottom}, {"minLeft", minLeft}, {"minTop", minTop}}},
                {"overflow", Json{{"rightPx", std::max(maxRight - width, 0.0)},
                                  {"bottomPx", std::max(maxBottom - height, 0.0)},
                                  {"negativeOrigin", minLeft < 0 || minTop < 0}}},
                {"blankRatio", blank},
                {"componentCount", count}};
}

// True for a page that adding may replace: the name must be exactly "Page 1" and there must be no
// components. A renamed page is kept even when it is empty, and so is a "Page 1" that has one
// component.
bool isDefaultPage(const Json &page)
{
    const Json components = layoutValueAt(page, "components");
    return layoutValueAt(page, "name") == Json("Page 1") && (!components.is_array() || components.empty());
}

Json metricsReply(const QString &deviceId, const Json &metrics)
{
    return Json{{"device_id", deviceId}, {"metrics", metrics}};
}

// Only the new page's controls and groups count, beside the commands.
void refuseBlockingBlundersOnPage(const Json &tree, const QString &deviceId, const Json &page)
{
    // The id must be present as a string. The caller meets this by passing the JSON of the page
    // object it has just created.
    refuseBlockingBlunders(tree, deviceId, false, QSet<QString>(), page["id"].get<QString>());
}

// What the add handler decided, handed to the reply builder as one value. The handler fills it by
// position, and all members are bool, so a change in their order here must be repeated there or
// the flags silently swap.
struct AddedPageFacts {
    bool dryRun = false;
    bool replacedDefault = false;
    bool canvasSynced = false;
    bool targetSet = false;
};

// Builds both forms of the reply and hands them on together with the arguments. Because saved is
// simply the opposite of dryRun, a real run may call this only after its commit has succeeded.
McpToolResult addPageReply(const Json &tree, const Json &args, const QString &deviceId, const QString &name,
                           const Json &page, const AddedPageFacts &facts)
{
    const Json width = page["canvasWidth"], height = page["canvasHeight"];
    const QString pageId = page["id"].get<QString>();
    Json detailed{{"device_id", deviceId},
                  {"page_id", pageId},
                  {"dry_run", facts.dryRun},
                  {"saved", !facts.dryRun},
                  {"addedPage", page},
                  {"replacedDefaultPage", facts.replacedDefault},
                  {"layoutCanvasSynced", facts.canvasSynced}};
    Json concise{{"device_id", deviceId},
                 {"page_id", pageId},
                 {"name", name},
                 {"canvasWidth", width},
                 {"canvasHeight", height},
                 {"dry_run", facts.dryRun},
                 {"saved", !facts.dryRun},
                 {"replacedDefaultPage", facts.replacedDefault},
                 {"layoutCanvasSynced", facts.canvasSynced}};
    // The key appears only when a target was set by this call; its absence, not a false value,
    // says that none was.
    if (facts.targetSet) {
        detailed["designTargetSet"] = true;
        concise["designTargetSet"] = true;
    }
    detailed["next"] = facts.dryRun ? "Re-run with dry_run:false (or omit dry_run) to persist this page."
                                    : "Use page_id with kv2_batch_add_commands / kv2_create_component_grid / kv2_compose_matrix_page.";
    concise["next"] = facts.dryRun
                          ? "Re-run with dry_run:false to persist this page."
                          : "Bind wires with kv2_batch_add_commands then kv2_create_component_grid (or kv2_compose_matrix_page).";
    return layoutMutationJson(tree, attachBlunders(detailed, tree, deviceId, pageId), args,
                              attachBlunders(concise, tree, deviceId, pageId));
}

// Throws unless the argument is a number or null. The text "1920" is refused, not converted, and
// the message names the argument.
void requireNumberOrAbsent(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    if (!value.is_null() && !value.is_number())
        throw McpToolException(QStringLiteral("add_page: %1 must be a number").arg(QLatin1String(key)));
}

// Summarizes one page for the list tool. Unlike the rows of pageSummaries it passes the id on
// unchanged, and a component whose type is not a string is in componentCount but in no type
// bucket.
Json pageRow(const Json &page)
{
    const Json components = layoutArrayAt(page, "components");
    Json byType = Json::object();
    for (const Json &component : components) {
        const Json type = layoutValueAt(component, "type");
        if (type.is_string())
            byType[type.get<std::string>()] = byType.value(type.get<std::string>(), 0) + 1;
    }
    return Json{{"id", layoutValueAt(page, "id")},
                {"name", layoutValueAt(page, "name")},
                {"canvasWidth", layoutValueAt(page, "canvasWidth")},
                {"canvasHeight", layoutValueAt(page, "canvasHeight")},
                {"componentCount", components.size()},
                {"componentsByType", byType}};
}

// The page count comes from the stored list, not from rows, so it also includes entries the
// handler skipped because they were not objects.
Json listPagesReply(const QString &deviceId, const Json &tree, const Json &rows)
{
    return Json{{"device_id", deviceId},
                {"layoutName", layoutValueAt(tree, "name")},
                {"canvasWidth", layoutValueAt(tree, "canvasWidth")},
                {"canvasHeight", layoutValueAt(tree, "canvasHeight")},
                {"pageCount", layoutArrayAt(tree, "pages").size()},
                {"pages", rows}};
}

// The whole layout's detailed reply as a tool result encodes it, written
// away from the event loop; or why it could not be.
struct EncodedLayoutReply {
    // Complete only when failure is empty; a failure leaves it without a usable reply.
    QByteArray bytes;
    // Carries an exception from the worker to the waiting call, which rethrows it with its own
    // type.
    std::exception_ptr failure;
};

// The whole layout's reply, or one page's when a page is named.
EncodedLayoutReply encodeDetailedLayout(const layout::LayoutModel &model, const Json &media, bool hasLayout,
                                        const std::optional<QString> &pageId)
{
    // Called on a worker thread. Every step that can throw is inside the try block, so an error
    // comes back in the reply instead of escaping from the worker.
    EncodedLayoutReply reply;
    try {
        Json tree = model.toJson();
        if (pageId) {
            // The position found in the model is reused as the index into the JSON pages, so this
            // depends on toJson writing the pages one for one and in the same order.
            const auto page = std::find_if(model.pages.cbegin(), model.pages.cend(),
                                           [&pageId](const layout::PagePtr &candidate) { return candidate->id == *pageId; });
            if (page == model.pages.cend())
                throw McpToolException(QStringLiteral("Unknown page \"%1\"").arg(*pageId));
            // The page is moved out into a variable of its own first, since it lives inside tree
            // and the assignment that follows discards the old contents of tree.
            Json one = std::move(tree["pages"][size_t(page - model.pages.cbegin())]);
            tree = std::move(one);
            if (!media.empty())
                tree["localMedia"] = media;
        } else {
            const auto pages = tree.find("pages");
            // Settled before keys are added to the tree, as an insertion may invalidate the
            // iterator that was found above.
            const bool noPages = pages == tree.end() || !pages->is_array() || pages->empty();
            if (!media.empty())
                tree["localMedia"] = media;
            tree["hasLayout"] = hasLayout;
            // Bootstrap means that nothing was stored and there are no pages either. A stored
            // layout with an empty page list is not reported as one.
            tree["bootstrap"] = !hasLayout && noPages;
        }
        tree["response_format"] = "detailed";
        // McpToolResult::json(tree).toJson().dump(), without the copies: the
        // one text part is the tree's text, the structured content the tree.
        const std::string text = tree.dump();
        // Dumping the text a second time, as a JSON string, adds the quotes and escapes it needs
        // inside the text part: {"a":1} becomes "{\"a\":1}". The plain text is used again for the
        // structured content, so the tree is serialized just once.
        const std::string quoted = Json(text).dump();
        // The fixed pieces below take 34, 23 and 1 bytes, 58 together, so the spare 64 cover them
        // and the large buffer is allocated once. Raise it if the envelope grows.
        reply.bytes.reserve(qsizetype(text.size() + quoted.size()) + 64);
        reply.bytes += R"({"content":[{"type":"text","text":)";
        reply.bytes += QByteArrayView(quoted.data(), qsizetype(quoted.size()));
        reply.bytes += R"(}],"structuredContent":)";
        reply.bytes += QByteArrayView(text.data(), qsizetype(text.size()));
        reply.bytes += '}';
    } catch (...) {
        // Caught without regard to type, so that both a refusal such as an unknown page and an
        // unexpected error reach the caller through awaitDetailedLayout.
        reply.failure = std::current_exception();
    }
    return reply;
}

// One detailed read of a device's whole layout: the stored layout read under
// the device lock into a draft of its own (nothing else changes it), encoded
// by a worker meanwhile.
struct DetailedLayoutRead {
    // Keeps the draft alive while the read is in use, and is asked later whether the store has
    // moved on since.
    std::shared_ptr<const layout::LayoutEditSession> snapshot;
    // Copies of a QFuture refer to the same result, which lets several calls wait for one
    // encoding.
    QFuture<EncodedLayoutReply> encoding;
};

// Detailed reads of a device (or of one page) that overlap share one read
// while the store holds the text it was read from and what they read shows no
// local images (whose rows are looked up for each read); the last of them to
// finish lets it go.
class DetailedLayoutReads
{
public:
    // The separator keeps the two ids apart: device "a" with page "bc" and device "ab" with page
    // "c" would otherwise give the same key. A whole-layout read has no separator and so does not
    // meet a page read.
    static QString key(const QString &deviceId, const std::optional<QString> &pageId)
    {
        return pageId ? deviceId + QChar(0x1f) + *pageId : deviceId;
    }
    // Returns a read that a new call may join, or null when the caller has to start its own.
    std::shared_ptr<DetailedLayoutRead> live(const QString &key) const
    {
        // An unknown key gives an empty weak pointer and a finished read an expired one; lock
        // turns both into null. Holding the locked pointer keeps the read alive during the checks.
        std::shared_ptr<DetailedLayoutRead> read = m_live.value(key).lock();
        // Only a stored layout is shared: once its record is gone the store
        // no longer holds the text, and the next read is refused afresh.
        if (read && read->snapshot->readReport().hadStoredLayout && !read->snapshot->storeMoved())
            return read;
        return nullptr;
    }
    // A newer read replaces the older entry under its key. Calls already waiting on the older one
    // are unaffected, because they hold it themselves.
    void share(const QString &key, const std::shared_ptr<DetailedLayoutRead> &read) { m_live.insert(key, read); }

private:
    // Weak on purpose of sharing, not ownership: the pending results own the reads, so a large
    // encoded layout is not kept in memory once the last of them is gone.
    QHash<QString, std::weak_ptr<DetailedLayoutRead>> m_live;
};

// Takes the pointer by value so that the coroutine's own frame keeps the read alive while it is
// suspended.
QCoro::Task<McpToolResult> awaitDetailedLayout(std::shared_ptr<DetailedLayoutRead> read)
{
    QFuture<EncodedLayoutReply> encoding = read->encoding;
    const EncodedLayoutReply reply = co_await encoding;
    // Each call that shares the read rethrows the same failure, so joining a failed read gives the
    // same refusal as starting it.
    if (reply.failure)
        std::rethrow_exception(reply.failure);
    co_return McpToolResult::fromEncoding(reply.bytes);
}

// Whether the layout, or the page when one is named, shows local images;
// refuses a page the layout does not have.
bool showsLocalImages(const layout::LayoutModel &model, const std::optional<QString> &pageId, const QString &deviceId)
{
    // Without a page the whole model is searched. With one, a temporary model that holds just that
    // page is searched in the same way, so images on other pages do not force a media lookup.
    if (!pageId)
        return !layout::localImageRefsFromLayout(model).isEmpty();
    const layout::PagePtr page = model.getPageById(*pageId);
    if (!page)
        throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(*pageId, deviceId));
    layout::LayoutModel scoped;
    scoped.pages = {page};
    return !layout::localImageRefsFromLayout(scoped).isEmpty();
}

// Under the device lock: the snapshot, and its encoding started. The call's
// result waits for the encoding once the lock is released.
QCoro::Task<McpToolResult> readDetailedLayout(LayoutMcpBridge &bridge, std::shared_ptr<DetailedLayoutReads> reads,
                                              QString deviceId, std::optional<QString> pageId)
{
    // The parameters other than the bridge are taken by value, since this coroutine suspends and
    // references to the caller's variables might not last. The bridge is a reference and must
    // outlive the call.
    const QString key = DetailedLayoutReads::key(deviceId, pageId);
    std::shared_ptr<DetailedLayoutRead> read = reads->live(key);
    if (!read) {
        // Reads waiting for the device lock are let in one after the other;
        // each reads the store in a turn of the event loop of its own.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        std::shared_ptr<const layout::LayoutEditSession> snapshot = bridge.beginLayoutEdit(deviceId);
        const bool hasLayout = snapshot->readReport().hadStoredLayout;
        // An unknown page is refused here, before a media lookup or a worker is started for it.
        const bool showsImages = showsLocalImages(snapshot->draft(), pageId, deviceId);
        Json media = Json::array();
        if (showsImages)
            media = co_await bridge.summarizeLocalMedia(deviceId, pageId);
        read = std::make_shared<DetailedLayoutRead>();
        read->snapshot = snapshot;
        // The worker gets its own copies of the arguments and a share of the snapshot, so it
        // depends on nothing in this frame, which may be gone before the encoding ends.
        read->encoding = QtConcurrent::run([snapshot, media, hasLayout, pageId] {
            return encodeDetailedLayout(snapshot->draft(), media, hasLayout, pageId);
        });
        // A reply that contains local image rows is kept to this one call, because those rows can
        // change without the layout text changing.
        if (!showsImages)
            reads->share(key, read);
    }
    McpToolResult pending;
    // The closure holds the read strongly. Until it is released, live can still find the read
    // through its weak entry, and the encoding can be joined.
    pending.finish = [read] { return awaitDetailedLayout(read); };
    co_return pending;
}

// Registers the layout reader. Its handler chooses between the concise summary, built here from
// the decoded tree, and the detailed form, which goes through readDetailedLayout.
void registerGetLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", layoutRef("deviceId")},
                     {"page_id", layoutRef("pageId", "Optional: scope to this page (from list_pages).")},
                     {"response_format", Json{{"type", "string"},
                                              {"enum", {"concise", "detailed"}},
                                              {"description", "concise (default): ids/counts/steer. detailed: full maps (legacy shape)."}}}};
    McpTool tool = layoutTool("kv2_get_layout",
                              "Concise summary by default (page/command/variable/group ids). response_format=detailed "
                              "returns LayoutModel JSON (or one page). Never embeds image base64 — detailed may include "
                              "localMedia shape. Fresh devices may report bootstrap:true.",
                              true, false, layoutInputSchema(props, {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Get layout");
    tool.searchBlurb = QStringLiteral("Read layout summary (ids/counts) or full LayoutModel JSON.");
    // The map of reads is created once with the handler and shared by its calls; a map per call
    // would have nothing to share. The captures live in the handler object and not in the
    // coroutine frame, so the handler must outlive the calls it has started.
    tool.handler = [bridge, reads = std::make_shared<DetailedLayoutReads>()](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json pageArg = layoutValueAt(args, "page_id");
        // A device id that is not one is refused before the format.
        std::optional<McpToolException> formatRefusal;
        bool detailed = false;
        // The refusal is stored and dealt with after the block because C++ does not allow co_await
        // inside a catch handler.
        try {
            detailed = layoutResponseFormatDetailed(args);
        } catch (const McpToolException &refusal) {
            formatRefusal = refusal;
        }
        if (formatRefusal) {
            // The row is not used. The lookup is awaited just so that its own refusal, if there is
            // one, comes first.
            co_await bridge->getDevice(deviceId);
            throw *formatRefusal;
        }
        // A null page_id and an empty one both mean the whole layout, and std::nullopt tells the
        // reader so.
        if (detailed && (pageArg.is_null() || (pageArg.is_string() && pageArg.get<QString>().isEmpty()))) {
            McpToolResult pending = co_await readDetailedLayout(*bridge, reads, deviceId, std::nullopt);
            co_return pending;
        }
        if (detailed) {
            // A page id sent as a number is turned into its text, 7 into "7", since the model
            // compares ids as strings.
            const QString pageId = pageArg.is_string() ? pageArg.get<QString>() : QString::fromStdString(pageArg.dump());
            McpToolResult pending = co_await readDetailedLayout(*bridge, reads, deviceId, pageId);
            co_return pending;
        }
        const std::optional<Json> row = co_await bridge->getDevice(deviceId);
        // Comparing with a JSON true makes a missing row, a missing key and a value of another
        // type all read as no layout.
        const bool hasLayout = row && row->value("hasLayout", Json()) == Json(true);
        Json tree = co_await layoutDecode(*bridge, deviceId);
        const bool bootstrap = !hasLayout && layoutArrayAt(tree, "pages").empty();
        const std::optional<QString> pageId = pageArg.is_string() ? std::optional(pageArg.get<QString>()) : std::nullopt;
        co_return McpToolResult::json(conciseSummary(tree, bootstrap, hasLayout, pageId));
    };
    server.registerTool(std::move(tool));
}

// Registers the page list. Each call decodes the layout afresh and shares nothing with the
// detailed reads.
void registerListPages(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_list_pages",
                              "Summarizes the layout pages: id, name, canvas size, component count per type. Use it to "
                              "orient before building.",
                              true, false, layoutInputSchema(Json{{"device_id", layoutRef("deviceId")}}, {QStringLiteral("device_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        Json rows = Json::array();
        for (const Json &page : layoutArrayAt(tree, "pages")) {
            // Entries that are not objects get no row, but they remain in the reply's pageCount.
            if (!page.is_object())
                continue;
            rows.push_back(pageRow(page));
        }
        co_return McpToolResult::json(listPagesReply(deviceId, tree, rows));
    };
    server.registerTool(std::move(tool));
}

// Registers the metrics tool. It only reads: the numbers are computed from the decoded tree on
// each call.
void registerLayoutMetrics(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties",
                       Json{{"device_id", Json{{"type", "string"}}},
                            {"page_id", Json{{"type", "string"}, {"description", "Optional: compute metrics for this page only."}}},
                            {"include_overview",
                             Json{{"type", "boolean"},
                                  {"description", "When true, include text/ascii layout overview (default false)."}}}}},
                      {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_get_layout_metrics",
                              "Returns computed layout metrics: content bounds, overflow flags, blank-space ratio. "
                              "Optional include_overview adds text rows + ASCII map with resolved labels. "
                              "Informational — overflow is allowed.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"include_overview"}, "kv2_get_layout_metrics");
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        // The presence of the key switches the filter on, whatever its value is.
        const bool filtered = args.contains("page_id");
        const Json pageId = layoutValueAt(args, "page_id");
        Json metrics = Json::array();
        // Ids are compared as JSON values here, so the type matters: the text "7" does not match a
        // stored number 7. When nothing matches, the metrics array is empty and no error is
        // raised.
        for (const Json &page : layoutArrayAt(tree, "pages"))
            if (page.is_object() && (!filtered || layoutValueAt(page, "id") == pageId))
                metrics.push_back(pageMetrics(tree, page));
        Json reply = metricsReply(deviceId, metrics);
        // The overview is built only on request and added beside the metrics. It is limited to a
        // page only when the page id is a string.
        if (layoutFlag(args, "include_overview"))
            reply["overview"] = layoutOverviewBundle(tree, *bridge, deviceId,
                                                     pageId.is_string() ? std::optional<Json>(pageId) : std::nullopt);
        co_return McpToolResult::json(reply);
    };
    server.registerTool(std::move(tool));
}

// Registers page adding. The handler changes a draft, turns it into JSON, checks the new page for
// blockers and commits last, so a refusal before that point leaves the store untouched.
void registerAddPage(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"name", Json{{"type", "string"}}},
        {"canvas_width", Json{{"type", "number"}, {"description", "Page canvas width. Also stamped onto layout when appropriate."}}},
        {"canvas_height", Json{{"type", "number"}}},
        {"target_id", layoutRef("targetId")},
        {"expected_version", layoutRef("expectedVersion")},
        {"force", Json{{"type", "boolean"}}},
        {"dry_run", Json{{"type", "boolean"}}}};
    McpTool tool = layoutTool("kv2_add_page",
                              "Adds a page (generated id). Replaces empty default \"Page 1\" instead of orphaning it. "
                              "Optional target_id sets metadata.designTarget.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("name")}));
    // Gives canvas sizes of a wrong type this tool's own message by throwing from the hook. A size
    // that passes, and each other argument, is left to the common rule.
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        if (argument == QLatin1String("canvas_width") || argument == QLatin1String("canvas_height"))
            requireNumberOrAbsent(Json{{argument.toStdString(), value}}, argument.toLatin1().constData());
        return layoutTakesOtherType(argument, value);
    };
    tool.title = QStringLiteral("Add page");
    tool.searchBlurb = QStringLiteral("Add a layout page; replaces empty default Page 1.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        const QString name = requiredTextArgument(args, "name");
        layoutRequireFlags(args, {"dry_run", "force"}, "kv2_add_page");
        const bool dryRun = layoutFlag(args, "dry_run");
        // Read before the save: a bad value must not fail a page that was stored.
        layoutResponseFormatDetailed(args);
        const std::unique_ptr<layout::LayoutEditSession> session = layoutBeginEdit(*bridge, deviceId, args);
        layout::LayoutModel &draft = session->draft();
        requireNumberOrAbsent(args, "canvas_width");
        requireNumberOrAbsent(args, "canvas_height");
        // An omitted or null size falls back to the layout's own, so a page added without sizes
        // matches the existing canvas.
        auto dimension = [&](const char *argKey, double stored) {
            const Json given = layoutValueAt(args, argKey);
            return given.is_number() ? given.get<double>() : stored;
        };
        auto added = std::make_shared<layout::OperationPage>(bridge->newId(QStringLiteral("page")), name);
        added->canvasWidth = dimension("canvas_width", draft.canvasWidth);
        added->canvasHeight = dimension("canvas_height", draft.canvasHeight);
        // Also applies to sizes taken from the layout. With a stored width of 0, a call that gives
        // no canvas_width is refused instead of creating a page without area.
        if (added->canvasWidth <= 0 || added->canvasHeight <= 0)
            throw McpToolException(QStringLiteral("add_page: canvas dimensions must be > 0"));

        // Read before the draft is changed below, because the canvas assignment further down could
        // otherwise make it look as if a size had been stored all along.
        const bool storedCanvas = layoutStoredCanvasSize(draft).has_value();
        // Has to be decided before the new page is appended, since it looks for a layout whose
        // single page is the untouched default one.
        const bool replacedDefault = draft.pages.size() == 1 && isDefaultPage(draft.pages.first()->toJson());
        if (replacedDefault)
            draft.pages.first() = added;
        else
            draft.pages.append(added);
        // The layout's canvas is kept only when one was stored and another page remains beside the
        // new one. With one real page stored, appending gives two pages and the size stays;
        // replacing the default page leaves one, and the layout takes the new page's size.
        const bool keepCanvas = storedCanvas && draft.pages.size() > 1;
        const bool synced = !keepCanvas;
        if (synced) {
            draft.canvasWidth = added->canvasWidth;
            draft.canvasHeight = added->canvasHeight;
        }
        // A null or empty target_id leaves the design target already in the metadata as it is; it
        // does not clear it.
        const Json target = layoutValueAt(args, "target_id");
        const bool targetSet = target.is_string() && !target.get<QString>().isEmpty();
        if (targetSet)
            layoutSetDesignTargetMetadata(draft, target.get<QString>());
        // A new page is not told part by part: the open layout reads it all.
        session->note(layout::LayoutChange::replacement());
        // Taken after the last change to the draft, so the blunder check and the reply both see
        // the page, the canvas and the design target as they are committed.
        Json tree = draft.toJson();
        const Json page = added->toJson();

        // A dry run skips both the refusal and the commit. It still answers with the page and the
        // blunders attached to the reply, and the changed draft goes away with the session.
        if (!dryRun) {
            // Must come before the commit, as a refusal after it would report failure for a page
            // that is already stored.
            refuseBlockingBlundersOnPage(tree, deviceId, page);
            const LayoutCommitResult commit = co_await layoutCommitSession(*bridge, deviceId, *session, args);
            // The tree was made before the commit, so the new version stamp is put in by hand.
            // Without this the reply would be built from the old one.
            tree["lastModifiedEpochMs"] = commit.lastModifiedEpochMs;
        }
        co_return addPageReply(tree, args, deviceId, name, page, AddedPageFacts{dryRun, replacedDefault, synced, targetSet});
    };
    server.registerTool(std::move(tool));
}

// The media tools' "force": what it allows when a stored layout cannot be read.
Json unreadableForceProperty(const char *allows)
{
    return Json{{"type", "boolean"},
                {"description", QStringLiteral("When true, %1. Default false — refused with code layout_unreadable and the "
                                               "reader's issues.")
                                    .arg(QLatin1String(allows))}};
}

// Registers the copy of a layout and its images from one device to another. The handler only
// translates arguments; the bridge does the transfer and supplies the summary.
void registerTransferMedia(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"source_device_id", layoutRef("deviceId")},
        {"dest_device_id", layoutRef("deviceId")},
        {"allow_partial_media",
         Json{{"type", "boolean"}, {"description", "When true, allow transfer even if some kv2local bytes are missing (default false)."}}},
        {"allow_large_media",
         Json{{"type", "boolean"}, {"description", "When true, allow bags over the soft size warn (default false)."}}},
        {"force", unreadableForceProperty("copy the source's empty stand-in when its stored layout cannot be read, and "
                                          "replace a destination layout that cannot be read")}};
    McpTool tool = layoutTool("kv2_transfer_layout_media",
                              "Copy layout + local images between devices on this controller (pack/unpack; durable layout "
                              "stays kv2local refs only). Summary result — never base64. Prefer over get/save for media. "
                              "Refuses missing bytes or oversized bags unless allow_partial_media / allow_large_media.",
                              false, true,
                              layoutInputSchema(props, {QStringLiteral("source_device_id"), QStringLiteral("dest_device_id")}));
    tool.title = QStringLiteral("Transfer layout + media");
    tool.searchBlurb = QStringLiteral("Copy layout and local images between devices in-app.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString source = requiredTextArgument(args, "source_device_id");
        const QString dest = requiredTextArgument(args, "dest_device_id");
        LayoutMcpBridge::MediaAllowance allow;
        layoutRequireFlags(args, {"allow_partial_media", "allow_large_media", "force"}, "kv2_transfer_layout_media");
        // Each flag lifts one separate refusal: missing image bytes, an oversized bag, or a layout
        // that cannot be read. Setting one does not imply the others.
        allow.partial = layoutFlag(args, "allow_partial_media");
        allow.large = layoutFlag(args, "allow_large_media");
        allow.unreadable = layoutFlag(args, "force");
        co_return McpToolResult::json(co_await bridge->transferLayoutMedia(source, dest, allow));
    };
    server.registerTool(std::move(tool));
}

// Registers the export to a temp file. The bridge's reply is returned as it is, so what the caller
// learns about the file is decided there.
void registerExportPortableFile(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_export_layout_portable_file",
                              "Writes a portable layout JSON (with imageAssets) to a temp file and returns path + sizes "
                              "only — no base64 in the tool result. Use for share/out-of-band transfer.",
                              true, false,
                              layoutInputSchema(Json{{"device_id", layoutRef("deviceId")},
                                                     {"force", unreadableForceProperty("export the empty stand-in of a "
                                                                                       "stored layout that cannot be read")}},
                                                {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Export portable layout file");
    tool.searchBlurb = QStringLiteral("Write portable layout+media JSON to a temp file path.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        layoutRequireFlags(args, {"force"}, "kv2_export_layout_portable_file");
        co_return McpToolResult::json(co_await bridge->exportLayoutPortableFile(deviceId, layoutFlag(args, "force")));
    };
    server.registerTool(std::move(tool));
}

// An integer, or text that reads as a decimal integer.
int portArgument(const Json &args)
{
    // Accepts 8080 and "8080" alike. A fraction such as 8080.5 is turned into its text, which does
    // not parse as an integer, and a null becomes an empty text, so both end in the refusal below.
    const Json value = layoutValueAt(args, "port");
    if (value.is_number_integer())
        return value.get<int>();
    const QString text = value.is_null() ? QString() : value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok)
        throw McpToolException(QStringLiteral("port must be an integer"));
    return port;
}

// Registers the push to another controller. The handler collects the target, the token and the
// allowances into one PeerPush value for the bridge.
void registerPushToPeer(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"host", Json{{"type", "string"}}},
        {"port", Json{{"type", "integer"}}},
        {"source_device_id", layoutRef("deviceId")},
        {"token", Json{{"type", "string"}, {"description", "Pairing token from peer sync_receive_start / status / UI."}}},
        {"peer_device_id", layoutRef("deviceId", "Peer-local id; wins over identity; rejected on conflict.")},
        {"allow_partial_media",
         Json{{"type", "boolean"}, {"description", "When true, allow push even if some kv2local bytes are missing (default false)."}}},
        {"force", unreadableForceProperty("push the empty stand-in of a source layout that cannot be read")}};
    McpTool tool = layoutTool("kv2_push_layout_media_to_peer",
                              "POST portable layout+media to a peer in sync receive (token from sync_receive_start / Local "
                              "Sync). Matches peer by identity; peer_device_id wins, rejects on conflict. Requires token. "
                              "Summary only.",
                              false, true,
                              layoutInputSchema(props, {QStringLiteral("host"), QStringLiteral("port"),
                                                        QStringLiteral("source_device_id"), QStringLiteral("token")}));
    // The port may arrive as text although the schema says integer. portArgument either throws its
    // own message or returns, and returning means the value is acceptable; the number itself is
    // read again in the handler.
    tool.takesOtherType = [](const QString &argument, const Json &value) {
        if (argument == QLatin1String("port")) {
            portArgument(Json{{"port", value}});
            return true;
        }
        return layoutTakesOtherType(argument, value);
    };
    tool.title = QStringLiteral("Push layout media to peer");
    tool.searchBlurb = QStringLiteral("POST portable layout+media to a LAN sync receive peer.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        LayoutMcpBridge::PeerPush peer;
        peer.host = requiredTextArgument(args, "host");
        peer.port = portArgument(args);
        const QString source = requiredTextArgument(args, "source_device_id");
        peer.token = requiredTextArgument(args, "token");
        // The first of the two keys that holds a string is used, so peer_device_id wins when both
        // are given. With neither, the id keeps its default.
        for (const char *key : {"peer_device_id", "dest_device_id"}) {
            const Json value = layoutValueAt(args, key);
            if (value.is_string()) {
                peer.peerDeviceId = value.get<QString>();
                break;
            }
        }
        layoutRequireFlags(args, {"allow_partial_media", "force"}, "kv2_push_layout_media_to_peer");
        peer.allowPartial = layoutFlag(args, "allow_partial_media");
        peer.unreadableAllowed = layoutFlag(args, "force");
        co_return McpToolResult::json(co_await bridge->pushLayoutMediaToPeer(source, peer));
    };
    server.registerTool(std::move(tool));
}

} // namespace

// Registers the whole set of layout tools, some of them through the two functions for review and
// component tools. The handlers in this file keep the bare bridge pointer, so the bridge must be
// valid and must outlive the tools registered on the server.
void registerKv2LayoutTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerGetLayout(server, bridge);
    registerTransferMedia(server, bridge);
    registerExportPortableFile(server, bridge);
    registerPushToPeer(server, bridge);
    registerListPages(server, bridge);
    registerLayoutMetrics(server, bridge);
    registerKv2ReviewTools(server, bridge);
    registerAddPage(server, bridge);
    registerKv2ComponentTools(server, bridge);
}

} // namespace kelzo
