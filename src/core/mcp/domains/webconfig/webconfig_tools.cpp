/*
 * Registers the tools that report on, start and stop the browser configuration server. Status
 * passes the context's answer through unchanged. Start and stop return a preview without calling
 * the context unless execute is asked for, and report an executed result only after the awaited
 * call has come back without throwing.
 */
#include "core/mcp/domains/webconfig/webconfig_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

void registerMcpWebConfigTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("webconfig");
    McpAppContext *ctx = &app;

    McpTool status = mcpDomainTool(domain, "webconfig_status", "Whether the browser config HTTP server is running and its URL.",
                                   true, false, Json::object());
    status.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const Json s = co_await ctx->webConfigStatus();
        co_return McpToolResult::json(s);
    };
    server.registerTool(std::move(status));

    McpTool start = mcpDomainTool(domain, "webconfig_start", "Start the web config HTTP server (default :8080). Needs execute.",
                                  false, false, Json{{"port", mcpProp("integer")}, {"execute", mcpProp("boolean", false)}});
    start.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Kept as a 64-bit optional, so an absent port can be told from a given one until the
        // start is made.
        const std::optional<qint64> port = json::integerMember(args, "port");
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult([&] { return Json{{"would_start", true}, {"port", port.value_or(8080)}}; }(), domain);
        // Stays empty without a port, which leaves the choice to the context; the 8080 above is
        // only what the preview shows.
        std::optional<int> requested;
        // Limited before the cast so that a huge number cannot wrap into a valid port: 70000
        // becomes 65536 and -20 becomes -1, both still outside 0 to 65535.
        if (port)
            requested = int(std::clamp<qint64>(*port, -1, 65536));
        const Json s = co_await ctx->webConfigStart(requested);
        co_return mcpExecutedResult(s, domain);
    };
    server.registerTool(std::move(start));

    McpTool stop = mcpDomainTool(domain, "webconfig_stop", "Stop the web config HTTP server. Needs execute.", false, false,
                                 Json{{"execute", mcpProp("boolean", false)}});
    stop.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult([&] { return Json{{"would_stop", true}}; }(), domain);
        // Nothing is returned here, so the fixed reply below rests on this call having ended
        // without an exception.
        co_await ctx->webConfigStop();
        co_return mcpExecutedResult([&] { return Json{{"stopped", true}}; }(), domain);
    };
    server.registerTool(std::move(stop));
}

} // namespace kelzo
