#include "core/mcp/layout/layout_tools.h"

#include "core/layout/design/design_targets.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <QRegularExpression>
#include <algorithm>
#include <regex>

namespace kelzo {

namespace {

// Records the screen the layout is designed for in its metadata, keeping the
// metadata's other keys.
void setDesignTargetMetadata(Json &tree, const QString &id)
{
    const std::optional<layout::DesignTarget> target = layout::designTargetById(id);
    if (!target)
        throw McpToolException(QStringLiteral("Unknown design target_id \"%1\"").arg(id), QStringLiteral("unknown_design_target"),
                               Json{{"target_id", id}});
    const auto found = tree.find("metadata");
    Json metadata = found != tree.end() && found->is_object() ? *found : Json::object();
    metadata["designTarget"] = Json{{"id", target->id}, {"label", target->label}, {"width", target->width}, {"height", target->height}};
    tree["metadata"] = metadata;
}

const char kDomain[] = "kv2";

McpTool layoutTool(const char *name, const char *description, bool readOnly, bool destructive, Json schema)
{
    McpTool tool;
    tool.name = QString::fromUtf8(name);
    tool.description = QString::fromUtf8(description);
    tool.readOnlyHint = readOnly;
    tool.destructiveHint = destructive;
    tool.domain = QString::fromLatin1(kDomain);
    tool.inputSchema = std::move(schema);
    return tool;
}

Json ref(const char *name, const char *description = nullptr)
{
    Json prop{{"$ref", QStringLiteral("#/$defs/") + QLatin1String(name)}};
    if (description)
        prop["description"] = description;
    return prop;
}

Json arrayAt(const Json &object, const char *key)
{
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_array() ? value : Json::array();
}

Json valueAt(const Json &object, const char *key)
{
    return object.is_object() ? object.value(key, Json()) : Json();
}

double numberAt(const Json &object, const char *key)
{
    const Json value = valueAt(object, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

QString idText(const Json &object)
{
    const Json id = valueAt(object, "id");
    if (id.is_null())
        return QString();
    return id.is_string() ? id.get<QString>() : QString::fromStdString(id.dump());
}

Json idName(const Json &array)
{
    Json items = Json::array();
    for (const Json &entry : array)
        if (entry.is_object())
            items.push_back(Json{{"id", entry.contains("id") && !entry["id"].is_null() ? Json(idText(entry)) : Json(nullptr)},
                                 {"name", valueAt(entry, "name")}});
    return Json{{"count", array.size()}, {"items", items}};
}

Json pageSummaries(const Json &tree, const std::optional<QString> &pageId)
{
    Json rows = Json::array();
    for (const Json &page : arrayAt(tree, "pages")) {
        if (!page.is_object() || (pageId && idText(page) != *pageId))
            continue;
        const Json components = arrayAt(page, "components");
        Json byType = Json::object();
        Json componentIds = Json::array();
        bool any = false;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const Json &component : components) {
            if (!component.is_object())
                continue;
            const Json type = valueAt(component, "type");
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
            if (component.contains("id") && !component["id"].is_null())
                componentIds.push_back(idText(component));
        }
        Json row = Json::object();
        row["id"] = idText(page);
        row["name"] = valueAt(page, "name");
        row["canvasWidth"] = page.contains("canvasWidth") ? page["canvasWidth"] : valueAt(tree, "canvasWidth");
        row["canvasHeight"] = page.contains("canvasHeight") ? page["canvasHeight"] : valueAt(tree, "canvasHeight");
        row["componentCount"] = components.size();
        row["componentsByType"] = byType;
        if (any)
            row["bounds"] = Json{{"minX", minX}, {"minY", minY}, {"maxX", maxX}, {"maxY", maxY}};
        row["componentIds"] = componentIds;
        rows.push_back(row);
    }
    return rows;
}

Json conciseSummary(const Json &tree, bool bootstrap, bool hasLayout, const std::optional<QString> &pageId)
{
    Json out = Json::object();
    out["response_format"] = "concise";
    out["steer"] = "Concise response. Pass response_format:\"detailed\" for full payloads. Pass page_id + "
                   "response_format:detailed for one page.";
    for (const char *key : {"name", "version", "canvasWidth", "canvasHeight", "lastModifiedEpochMs"})
        out[key] = valueAt(tree, key);
    out["hasLayout"] = hasLayout;
    out["bootstrap"] = bootstrap;
    out["pageCount"] = arrayAt(tree, "pages").size();
    out["pages"] = pageSummaries(tree, pageId);
    if (!pageId) {
        out["commands"] = idName(arrayAt(tree, "commands"));
        out["variables"] = idName(arrayAt(tree, "variables"));
        out["buttonGroups"] = idName(arrayAt(tree, "buttonGroups"));
    }
    return out;
}

Json pageMetrics(const Json &tree, const Json &page)
{
    auto canvas = [&](const char *key, double fallback) {
        const Json own = valueAt(page, key);
        if (own.is_number())
            return own.get<double>();
        const Json shared = valueAt(tree, key);
        return shared.is_number() ? shared.get<double>() : fallback;
    };
    const double width = canvas("canvasWidth", 1920), height = canvas("canvasHeight", 1080);
    double minLeft = width, minTop = height, maxRight = 0, maxBottom = 0;
    int count = 0;
    for (const Json &component : arrayAt(page, "components")) {
        if (!component.is_object())
            continue;
        const Json x = valueAt(component, "x"), y = valueAt(component, "y");
        const Json w = valueAt(component, "width"), h = valueAt(component, "height");
        if (!x.is_number() || !y.is_number() || !w.is_number() || !h.is_number())
            continue;
        maxRight = std::max(maxRight, x.get<double>() + w.get<double>());
        maxBottom = std::max(maxBottom, y.get<double>() + h.get<double>());
        minLeft = std::min(minLeft, x.get<double>());
        minTop = std::min(minTop, y.get<double>());
        ++count;
    }
    const double area = width * height;
    double blank = area > 0 ? 1.0 - (std::max(maxRight, 0.0) * std::max(maxBottom, 0.0)) / area : 1.0;
    blank = std::clamp(blank, 0.0, 1.0);
    return Json{{"pageId", valueAt(page, "id")},
                {"pageName", valueAt(page, "name")},
                {"canvasWidth", width},
                {"canvasHeight", height},
                {"contentBounds", Json{{"maxRight", maxRight}, {"maxBottom", maxBottom}, {"minLeft", minLeft}, {"minTop", minTop}}},
                {"overflow", Json{{"rightPx", std::max(maxRight - width, 0.0)},
                                  {"bottomPx", std::max(maxBottom - height, 0.0)},
                                  {"negativeOrigin", minLeft < 0 || minTop < 0}}},
                {"blankRatio", blank},
                {"componentCount", count}};
}

bool isDefaultPage(const Json &page)
{
    const Json components = valueAt(page, "components");
    return valueAt(page, "name") == Json("Page 1") && (!components.is_array() || components.empty());
}

Json metricsReply(const QString &deviceId, const Json &metrics)
{
    return Json{{"device_id", deviceId}, {"metrics", metrics}};
}

McpToolResult addPageReply(const Json &tree, const Json &args, const QString &deviceId, const QString &name,
                           const Json &page, bool dryRun, bool replacedDefault, bool synced)
{
    const Json width = page["canvasWidth"], height = page["canvasHeight"];
        const Json pageId = page["id"];
        const Json detailed{
            {"device_id", deviceId},
            {"page_id", pageId},
            {"dry_run", dryRun},
            {"saved", !dryRun},
            {"addedPage", page},
            {"replacedDefaultPage", replacedDefault},
            {"layoutCanvasSynced", synced},
            {"next", dryRun ? "Re-run with dry_run:false (or omit dry_run) to persist this page."
                            : "Use page_id with kv2_batch_add_commands / kv2_create_component_grid / kv2_compose_matrix_page."}};
        const Json concise{
            {"device_id", deviceId},
            {"page_id", pageId},
            {"name", name},
            {"canvasWidth", width},
            {"canvasHeight", height},
            {"dry_run", dryRun},
            {"saved", !dryRun},
            {"replacedDefaultPage", replacedDefault},
            {"layoutCanvasSynced", synced},
            {"next", dryRun ? "Re-run with dry_run:false to persist this page."
                            : "Bind wires with kv2_batch_add_commands then kv2_create_component_grid (or kv2_compose_matrix_page)."}};
    return layoutMutationJson(tree, detailed, args, concise);
}

void requireNumberOrAbsent(const Json &args, const char *key)
{
    const Json value = valueAt(args, key);
    if (!value.is_null() && !value.is_number())
        throw McpToolException(QStringLiteral("add_page: %1 must be a number").arg(QLatin1String(key)));
}

Json newPage(const QString &id, const QString &name, const Json &width, const Json &height)
{
    return Json{{"id", id}, {"name", name}, {"canvasWidth", width}, {"canvasHeight", height}, {"components", Json::array()}};
}

Json pageRow(const Json &page)
{
    const Json components = arrayAt(page, "components");
    Json byType = Json::object();
    for (const Json &component : components) {
        const Json type = valueAt(component, "type");
        if (type.is_string())
            byType[type.get<std::string>()] = byType.value(type.get<std::string>(), 0) + 1;
    }
    return Json{{"id", valueAt(page, "id")},
                {"name", valueAt(page, "name")},
                {"canvasWidth", valueAt(page, "canvasWidth")},
                {"canvasHeight", valueAt(page, "canvasHeight")},
                {"componentCount", components.size()},
                {"componentsByType", byType}};
}

Json listPagesReply(const QString &deviceId, const Json &tree, const Json &rows)
{
    return Json{{"device_id", deviceId},
                {"layoutName", valueAt(tree, "name")},
                {"canvasWidth", valueAt(tree, "canvasWidth")},
                {"canvasHeight", valueAt(tree, "canvasHeight")},
                {"pageCount", arrayAt(tree, "pages").size()},
                {"pages", rows}};
}

void registerGetLayout(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"device_id", ref("deviceId")},
                     {"page_id", ref("pageId", "Optional: scope to this page (from list_pages).")},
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
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        const std::optional<Json> row = co_await bridge->getDevice(deviceId);
        const bool hasLayout = row && row->value("hasLayout", Json()) == Json(true);
        const Json pageArg = valueAt(args, "page_id");
        const bool detailed = layoutResponseFormatDetailed(args);
        Json tree = co_await layoutDecode(*bridge, deviceId);
        const bool bootstrap = !hasLayout && arrayAt(tree, "pages").empty();
        if (detailed && (pageArg.is_null() || (pageArg.is_string() && pageArg.get<QString>().isEmpty()))) {
            const Json media = co_await bridge->summarizeLocalMedia(deviceId, std::nullopt);
            Json reply = tree;
            if (!media.empty())
                reply["localMedia"] = media;
            reply["hasLayout"] = hasLayout;
            reply["bootstrap"] = bootstrap;
            reply["response_format"] = "detailed";
            co_return McpToolResult::json(reply);
        }
        if (detailed) {
            const QString pageId = pageArg.is_string() ? pageArg.get<QString>() : QString::fromStdString(pageArg.dump());
            const Json media = co_await bridge->summarizeLocalMedia(deviceId, pageId);
            const Json *page = layoutFindPage(tree, pageId);
            if (!page)
                throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
            Json reply = *page;
            if (!media.empty())
                reply["localMedia"] = media;
            reply["response_format"] = "detailed";
            co_return McpToolResult::json(reply);
        }
        const std::optional<QString> pageId = pageArg.is_string() ? std::optional(pageArg.get<QString>()) : std::nullopt;
        co_return McpToolResult::json(conciseSummary(tree, bootstrap, hasLayout, pageId));
    };
    server.registerTool(std::move(tool));
}

void registerListPages(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_list_pages",
                              "Summarizes the layout pages: id, name, canvas size, component count per type. Use it to "
                              "orient before building.",
                              true, false, layoutInputSchema(Json{{"device_id", ref("deviceId")}}, {QStringLiteral("device_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        Json rows = Json::array();
        for (const Json &page : arrayAt(tree, "pages")) {
            if (!page.is_object())
                continue;
            rows.push_back(pageRow(page));
        }
        co_return McpToolResult::json(listPagesReply(deviceId, tree, rows));
    };
    server.registerTool(std::move(tool));
}

void registerLayoutMetrics(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties",
                       Json{{"device_id", Json{{"type", "string"}}},
                            {"page_id", Json{{"type", "string"}, {"description", "Optional: compute metrics for this page only."}}}}},
                      {"required", {"device_id"}}};
    McpTool tool = layoutTool("kv2_get_layout_metrics",
                              "Returns computed layout metrics: content bounds, overflow flags, blank-space ratio. "
                              "Informational — overflow is allowed.",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        const bool filtered = args.contains("page_id");
        const Json pageId = valueAt(args, "page_id");
        Json metrics = Json::array();
        for (const Json &page : arrayAt(tree, "pages"))
            if (page.is_object() && (!filtered || valueAt(page, "id") == pageId))
                metrics.push_back(pageMetrics(tree, page));
        co_return McpToolResult::json(metricsReply(deviceId, metrics));
    };
    server.registerTool(std::move(tool));
}

void registerAddPage(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", ref("deviceId")},
        {"name", Json{{"type", "string"}}},
        {"canvas_width", Json{{"type", "number"}, {"description", "Page canvas width. Also stamped onto layout when appropriate."}}},
        {"canvas_height", Json{{"type", "number"}}},
        {"target_id", ref("targetId")},
        {"expected_version", ref("expectedVersion")},
        {"force", Json{{"type", "boolean"}}},
        {"dry_run", Json{{"type", "boolean"}}}};
    McpTool tool = layoutTool("kv2_add_page",
                              "Adds a page (generated id). Replaces empty default \"Page 1\" instead of orphaning it. "
                              "Optional target_id sets metadata.designTarget.",
                              false, false, layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("name")}));
    tool.title = QStringLiteral("Add page");
    tool.searchBlurb = QStringLiteral("Add a layout page; replaces empty default Page 1.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        const QString name = layoutRequireString(args, "name");
        const bool dryRun = valueAt(args, "dry_run") == Json(true);
        Json tree = co_await layoutDecode(*bridge, deviceId, args);
        requireNumberOrAbsent(args, "canvas_width");
        requireNumberOrAbsent(args, "canvas_height");
        auto dimension = [&](const char *argKey, const char *layoutKey, double fallback) {
            const Json given = valueAt(args, argKey);
            if (given.is_number())
                return given;
            const Json stored = valueAt(tree, layoutKey);
            if (stored.is_null())
                return Json(fallback);
            if (!stored.is_number())
                throw McpToolException(QStringLiteral("add_page: the layout's %1 is not a number").arg(QLatin1String(layoutKey)));
            return stored;
        };
        const Json width = dimension("canvas_width", "canvasWidth", 1920);
        const Json height = dimension("canvas_height", "canvasHeight", 1080);
        if (width.get<double>() <= 0 || height.get<double>() <= 0)
            throw McpToolException(QStringLiteral("add_page: canvas dimensions must be > 0"));

        Json pages = Json::array();
        for (const Json &page : arrayAt(tree, "pages"))
            if (page.is_object())
                pages.push_back(page);
        const Json page = newPage(bridge->newId(QStringLiteral("page")), name, width, height);
        const bool replacedDefault = pages.size() == 1 && isDefaultPage(pages[0]);
        if (replacedDefault)
            pages[0] = page;
        else
            pages.push_back(page);
        tree["pages"] = pages;
        const Json layoutWidth = valueAt(tree, "canvasWidth"), layoutHeight = valueAt(tree, "canvasHeight");
        const bool keepCanvas = layoutWidth.is_number() && layoutHeight.is_number() && layoutWidth.get<double>() > 0
                                && layoutHeight.get<double>() > 0 && pages.size() > 1;
        const bool synced = !keepCanvas && layoutSyncCanvasFromPage(tree, page);
        const Json target = valueAt(args, "target_id");
        if (target.is_string() && !target.get<QString>().isEmpty())
            setDesignTargetMetadata(tree, target.get<QString>());

        if (!dryRun) {
            LayoutCommitOptions options;
            options.args = args;
            co_await layoutCommitMutation(*bridge, deviceId, tree, std::move(options));
        }
        co_return addPageReply(tree, args, deviceId, name, page, dryRun, replacedDefault, synced);
    };
    server.registerTool(std::move(tool));
}

void registerTransferMedia(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"source_device_id", ref("deviceId")},
        {"dest_device_id", ref("deviceId")},
        {"allow_partial_media",
         Json{{"type", "boolean"}, {"description", "When true, allow transfer even if some kv2local bytes are missing (default false)."}}},
        {"allow_large_media",
         Json{{"type", "boolean"}, {"description", "When true, allow bags over the soft size warn (default false)."}}}};
    McpTool tool = layoutTool("kv2_transfer_layout_media",
                              "Copy layout + local images between devices on this controller (pack/unpack; durable layout "
                              "stays kv2local refs only). Summary result — never base64. Prefer over get/save for media. "
                              "Refuses missing bytes or oversized bags unless allow_partial_media / allow_large_media.",
                              false, true,
                              layoutInputSchema(props, {QStringLiteral("source_device_id"), QStringLiteral("dest_device_id")}));
    tool.title = QStringLiteral("Transfer layout + media");
    tool.searchBlurb = QStringLiteral("Copy layout and local images between devices in-app.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString source = layoutRequireString(args, "source_device_id");
        const QString dest = layoutRequireString(args, "dest_device_id");
        LayoutMcpBridge::MediaAllowance allow;
        allow.partial = valueAt(args, "allow_partial_media") == Json(true);
        allow.large = valueAt(args, "allow_large_media") == Json(true);
        co_return McpToolResult::json(co_await bridge->transferLayoutMedia(source, dest, allow));
    };
    server.registerTool(std::move(tool));
}

void registerExportPortableFile(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_export_layout_portable_file",
                              "Writes a portable layout JSON (with imageAssets) to a temp file and returns path + sizes "
                              "only — no base64 in the tool result. Use for share/out-of-band transfer.",
                              true, false, layoutInputSchema(Json{{"device_id", ref("deviceId")}}, {QStringLiteral("device_id")}));
    tool.title = QStringLiteral("Export portable layout file");
    tool.searchBlurb = QStringLiteral("Write portable layout+media JSON to a temp file path.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        co_return McpToolResult::json(co_await bridge->exportLayoutPortableFile(deviceId));
    };
    server.registerTool(std::move(tool));
}

// An integer, or text that reads as a decimal integer.
int portArgument(const Json &args)
{
    const Json value = valueAt(args, "port");
    if (value.is_number_integer())
        return value.get<int>();
    const QString text = value.is_null() ? QString() : value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok)
        throw McpToolException(QStringLiteral("port must be an integer"));
    return port;
}

void registerPushToPeer(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"host", Json{{"type", "string"}}},
        {"port", Json{{"type", "integer"}}},
        {"source_device_id", ref("deviceId")},
        {"token", Json{{"type", "string"}, {"description", "Pairing token from peer sync_receive_start / status / UI."}}},
        {"peer_device_id", ref("deviceId", "Peer-local id; wins over identity; rejected on conflict.")},
        {"allow_partial_media",
         Json{{"type", "boolean"}, {"description", "When true, allow push even if some kv2local bytes are missing (default false)."}}}};
    McpTool tool = layoutTool("kv2_push_layout_media_to_peer",
                              "POST portable layout+media to a peer in sync receive (token from sync_receive_start / Local "
                              "Sync). Matches peer by identity; peer_device_id wins, rejects on conflict. Requires token. "
                              "Summary only.",
                              false, true,
                              layoutInputSchema(props, {QStringLiteral("host"), QStringLiteral("port"),
                                                        QStringLiteral("source_device_id"), QStringLiteral("token")}));
    tool.title = QStringLiteral("Push layout media to peer");
    tool.searchBlurb = QStringLiteral("POST portable layout+media to a LAN sync receive peer.");
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        LayoutMcpBridge::PeerPush peer;
        peer.host = layoutRequireString(args, "host");
        peer.port = portArgument(args);
        const QString source = layoutRequireString(args, "source_device_id");
        peer.token = layoutRequireString(args, "token");
        for (const char *key : {"peer_device_id", "dest_device_id"}) {
            const Json value = valueAt(args, key);
            if (value.is_string()) {
                peer.peerDeviceId = value.get<QString>();
                break;
            }
        }
        peer.allowPartial = valueAt(args, "allow_partial_media") == Json(true);
        co_return McpToolResult::json(co_await bridge->pushLayoutMediaToPeer(source, peer));
    };
    server.registerTool(std::move(tool));
}

// --- running a stored command, and the queue's state ---

Json findCommand(const Json &tree, const QString &commandId)
{
    for (const Json &command : arrayAt(tree, "commands"))
        if (command.is_object() && valueAt(command, "id") == Json(commandId))
            return command;
    return nullptr;
}

QString commandPayloadEcho(const Json &command)
{
    const Json text = valueAt(command, "payloadString");
    if (text.is_string() && !text.get<QString>().isEmpty())
        return text.get<QString>();
    const Json payload = valueAt(command, "payload");
    if (payload.is_string())
        return payload.get<QString>();
    return payload.is_null() ? QString() : QString::fromStdString(payload.dump());
}

// The payload on the wire when it says more than the readable echo.
Json commandPayloadWire(const Json &command, const QString &echo)
{
    const Json payload = valueAt(command, "payload");
    if (payload.is_null() || payload.is_array())
        return payload;
    const QString text = payload.is_string() ? payload.get<QString>() : QString::fromStdString(payload.dump());
    return text == echo ? Json() : Json(text);
}

QStringList placeholderNames(const QString &payload)
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^}]*)\\}\\}"));
    QStringList names;
    for (auto it = pattern.globalMatch(payload); it.hasNext();)
        names << it.next().captured(1);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<int> bytesSent(const QString &report)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\s+bytes sent"));
    const QRegularExpressionMatch match = pattern.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The pattern must match the reply, else the readable payload.
void assertExpectedPattern(const QString &pattern, const QString &echo, const QString &response)
{
    if (pattern.isEmpty())
        return;
    std::regex compiled;
    try {
        compiled = std::regex(pattern.toStdString(), std::regex::ECMAScript);
    } catch (const std::regex_error &error) {
        throw McpToolException(QStringLiteral("expected_pattern is not a valid regex: ") + QString::fromUtf8(error.what()),
                               QStringLiteral("invalid_expected_pattern"), Json{{"pattern", pattern}});
    }
    if (std::regex_search(response.toStdString(), compiled) || std::regex_search(echo.toStdString(), compiled))
        return;
    throw McpToolException(QStringLiteral("expected_pattern did not match. pattern=%1 responseBody=%2 payloadEcho=%3")
                               .arg(pattern, response.isEmpty() ? QStringLiteral("(empty)") : response, echo),
                           QStringLiteral("expected_pattern_mismatch"),
                           Json{{"pattern", pattern}, {"responseBody", response}, {"payloadEcho", echo}});
}

void registerExecuteCommand(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"device_id", ref("deviceId")},
        {"command_id", ref("commandId")},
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
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = layoutRequireString(args, "device_id");
        const QString commandId = layoutRequireString(args, "command_id");
        const bool dryRun = valueAt(args, "dry_run") == Json(true);
        const Json patternArg = valueAt(args, "expected_pattern");
        const QString pattern = patternArg.is_string() ? patternArg.get<QString>() : QString();
        const Json tree = co_await layoutDecode(*bridge, deviceId);
        const Json command = findCommand(tree, commandId);
        if (command.is_null())
            throw McpToolException(QStringLiteral("Unknown command \"%1\" on device %2").arg(commandId, deviceId));
        const QString echo = commandPayloadEcho(command);
        const Json wire = commandPayloadWire(command, echo);
        const std::optional<Json> row = co_await bridge->getDevice(deviceId);
        const Json host = row ? row->value("host", Json()) : Json();

        Json out{{"device_id", deviceId}, {"command_id", commandId}, {"dry_run", dryRun}, {"executed", !dryRun},
                 {"protocol", valueAt(command, "protocol")}, {"host", host}, {"payloadEcho", echo}};
        if (!wire.is_null())
            out["payloadWire"] = wire;
        if (dryRun) {
            const QStringList names = placeholderNames(echo);
            if (!names.isEmpty())
                out["unresolvedPlaceholders"] = names;
            out["hint"] = names.isEmpty()
                              ? "dry_run — no bytes sent. Re-run without dry_run to execute."
                              : "dry_run — payload still has {{…}} tokens. kv2_execute_command does not resolve templates; "
                                "use a group + kv2_execute_group_command (execute:false) to preview resolved payloads.";
            assertExpectedPattern(pattern, echo, QString());
            co_return McpToolResult::json(out);
        }
        const QString report = co_await bridge->executeCommand(deviceId, commandId);
        out["responseBody"] = report;
        out["report"] = report;
        if (const std::optional<int> sent = bytesSent(report))
            out["bytesSent"] = *sent;
        assertExpectedPattern(pattern, echo, report);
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
        const QString deviceId = layoutRequireString(args, "device_id");
        co_return McpToolResult::json(co_await bridge->getExecutionState(deviceId));
    };
    server.registerTool(std::move(tool));
}

} // namespace

void registerMcpLayoutTools(McpServer &server, Kv2McpBridge *kv2, McpAppContext &)
{
    auto *bridge = dynamic_cast<LayoutMcpBridge *>(kv2);
    if (!bridge)
        return;
    registerGetLayout(server, bridge);
    registerListPages(server, bridge);
    registerLayoutMetrics(server, bridge);
    registerAddPage(server, bridge);
    registerTransferMedia(server, bridge);
    registerExportPortableFile(server, bridge);
    registerPushToPeer(server, bridge);
    registerExecuteCommand(server, bridge);
    registerExecutionState(server, bridge);
}

} // namespace kelzo
