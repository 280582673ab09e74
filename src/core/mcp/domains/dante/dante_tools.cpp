/*
 * Builds five tools that turn an agent's JSON arguments into calls on the app context and wrap the
 * answers as tool results. Each handler reads its arguments, awaits one context method and shapes
 * the reply: reads go out as plain JSON, the two tools with an execute argument through
 * mcpMutationResult, the preset save through mcpExecutedResult. Whether a device or preset exists
 * is not checked here, and exceptions from the context pass through the handlers uncaught.
 */
#include "core/mcp/domains/dante/dante_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

namespace {

// A text argument that must be text when it is given; anything else is the
// agent's mistake, answered as a tool error it can act on.
std::optional<QString> optionalText(const Json &args, const char *key)
{
    // Arguments that are not an object yield the end iterator, so they read as "key absent" and
    // not as an error.
    const auto it = args.is_object() ? args.find(key) : args.end();
    if (it == args.end() || it->is_null())
        return std::nullopt;
    // Absent and null both mean "not given". A number such as 5 under "notes" throws bad_args with
    // "notes must be a string".
    if (!it->is_string())
        throw McpAppContextException(QStringLiteral("bad_args"), QString::fromLatin1(key) + QStringLiteral(" must be a string"));
    return QString::fromStdString(it->get<std::string>());
}

// Unlike optionalText, a value of the wrong type counts as not given: "routes": "x" yields
// nullopt. An empty array is still a given value and stays distinct from no array.
std::optional<Json> routesArray(const Json &args)
{
    const auto it = args.is_object() ? args.find("routes") : args.end();
    if (it == args.end() || !it->is_array())
        return std::nullopt;
    return *it;
}

// The list is wrapped so that the reply is an object even with no controllers: {"controllers":
// []}.
Json controllersResult(Json controllers)
{
    Json out = Json::object();
    out["controllers"] = std::move(controllers);
    return out;
}

// One schema for two tools: applying a preset takes execute, saving one takes notes.
Json presetProperties(bool withExecute)
{
    Json props{{"device_id", mcpProp("string")}, {"preset_name", mcpProp("string")}};
    if (withExecute)
        props["execute"] = mcpProp("boolean", false);
    else
        props["notes"] = mcpProp("string");
    return props;
}

// Both routes and sheet_json are offered, but registration names only device_id beside them,
// because either one can carry the new routes.
Json setRoutesProperties()
{
    return Json{{"device_id", mcpProp("string")},
                {"routes", mcpProp("array")},
                {"sheet_json", mcpProp("string")},
                {"execute", mcpProp("boolean", false)}};
}

} // namespace

void registerMcpDanteTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("dante");
    // The handlers run after this function has returned. They copy this pointer, so the context
    // must still exist whenever a tool is called.
    McpAppContext *ctx = &app;
    const QStringList deviceAndPreset{QStringLiteral("device_id"), QStringLiteral("preset_name")};

    // The first flag is true for the two tools that only read and false for the three that store
    // or send something.
    McpTool list = mcpDomainTool(domain, "dante_list_controllers",
                                 "Lists Dante LAN controllers (kvId -15) with preset/route counts. Experimental.", true, false,
                                 Json::object());
    list.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        Json controllers = co_await ctx->listDanteControllers();
        co_return McpToolResult::json(controllersResult(std::move(controllers)));
    };
    server.registerTool(std::move(list));

    McpTool get = mcpDomainTool(domain, "dante_get_routes",
                                "Returns the optimistic route sheet + presets for a Dante controller.", true, false,
                                Json{{"device_id", mcpProp("string")}}, {QStringLiteral("device_id")});
    get.handler = [ctx](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = json::memberText(args, "device_id");
        const Json routes = co_await ctx->getDanteRoutes(deviceId);
        co_return McpToolResult::json(routes);
    };
    server.registerTool(std::move(get));

    McpTool apply = mcpDomainTool(domain, "dante_apply_preset",
                                  "Applies a named Kelzo Dante preset. execute=false (default) loads routes into the session "
                                  "only; execute=true sends ARC UDP. Experimental.",
                                  false, false, presetProperties(true), deviceAndPreset);
    // ctx and domain live in the closure, not in the coroutine frame, so the registered handler
    // must stay in place until its task ends. args is a by-value parameter and lives in the frame.
    apply.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = json::memberText(args, "device_id");
        const QString presetName = json::memberText(args, "preset_name");
        // Read once and used twice, so the reply describes the same mode that was run.
        const bool execute = mcpExecuteRequested(args);
        const Json result = co_await ctx->applyDantePreset(deviceId, execute, presetName);
        co_return mcpMutationResult(result, domain, execute);
    };
    server.registerTool(std::move(apply));

    McpTool set = mcpDomainTool(domain, "dante_set_routes",
                                "Replace the Dante controller route sheet. execute=true sends ARC. Experimental.", false, false,
                                setRoutesProperties(), {QStringLiteral("device_id")});
    set.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = json::memberText(args, "device_id");
        const std::optional<Json> routes = routesArray(args);
        // A sheet_json that is not text throws here, before the context is called.
        const std::optional<QString> sheetText = optionalText(args, "sheet_json");
        const bool execute = mcpExecuteRequested(args);
        const Json result = co_await ctx->setDanteRoutes(deviceId, execute, routes, sheetText);
        co_return mcpMutationResult(result, domain, execute);
    };
    server.registerTool(std::move(set));

    McpTool save = mcpDomainTool(domain, "dante_save_preset",
                                 "Saves the current optimistic routes as a named Kelzo Dante preset.", false, false,
                                 presetProperties(false), deviceAndPreset);
    save.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = json::memberText(args, "device_id");
        const QString presetName = json::memberText(args, "preset_name");
        const std::optional<QString> notes = optionalText(args, "notes");
        const Json result = co_await ctx->saveDantePreset(deviceId, notes, presetName);
        // Saving has no execute argument: it takes effect at once, so the reply needs no mode
        // flag.
        co_return mcpExecutedResult(result, domain);
    };
    server.registerTool(std::move(save));
}

} // namespace kelzo
