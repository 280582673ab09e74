#include "core/mcp/layout/layout_tools.h"

#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

#include <algorithm>

namespace kelzo {

namespace {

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
            Json reply = tree;
            reply["hasLayout"] = hasLayout;
            reply["bootstrap"] = bootstrap;
            reply["response_format"] = "detailed";
            co_return McpToolResult::json(reply);
        }
        if (detailed) {
            const QString pageId = pageArg.is_string() ? pageArg.get<QString>() : QString::fromStdString(pageArg.dump());
            const Json *page = layoutFindPage(tree, pageId);
            if (!page)
                throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(pageId, deviceId));
            Json reply = *page;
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
        Json tree = co_await layoutDecode(*bridge, deviceId);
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

        const Json target = valueAt(args, "target_id");
        if (target.is_string() && !target.get<QString>().isEmpty())
            throw McpToolException(QStringLiteral("Unknown design target_id \"%1\"").arg(target.get<QString>()),
                                   QStringLiteral("unknown_design_target"), [&] { return Json{{"target_id", target}}; }());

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

        if (!dryRun) {
            LayoutCommitOptions options;
            options.args = args;
            co_await layoutCommitMutation(*bridge, deviceId, tree, std::move(options));
        }
        co_return addPageReply(tree, args, deviceId, name, page, dryRun, replacedDefault, synced);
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
}

} // namespace kelzo
