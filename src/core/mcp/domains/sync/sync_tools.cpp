/*
 * Registers the tools that find sync peers, send this device list to one of them and run the local
 * receiver. Scan and status only read; send, start and stop give a preview unless execute is asked
 * for. A transfer needs both ends: the receiving side starts first and its token is then handed to
 * the send on the other side. Ports are limited here before they are narrowed to int, and judging
 * whether a port is usable is left to the context.
 */
#include "core/mcp/domains/sync/sync_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

namespace {

// Used for a send without a readable port and shown in the preview of a receiver start without
// one.
constexpr int kDefaultReceivePort = 8081;

// Takes the port as an integer first, then as text, so "9000" works as well as 9000; absent or
// unreadable text gives 8081.
int sendPort(const Json &args)
{
    // The limits lie one step outside the real port range of 0 to 65535, so a bad number stays
    // bad. A plain cast could wrap it into a valid port: 4294975377 would become 8081, but here it
    // becomes 65536.
    if (const auto port = json::integerMember(args, "port"))
        return int(std::clamp<qint64>(*port, -1, 65536));
    bool ok = false;
    const int parsed = json::memberText(args, "port").trimmed().toInt(&ok);
    return ok ? parsed : kDefaultReceivePort;
}

} // namespace

void registerMcpSyncTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("sync");
    McpAppContext *ctx = &app;

    McpTool scan = mcpDomainTool(domain, "sync_scan", "UDP scan for LAN peers currently in sync receive mode.", true, false,
                                 Json{{"timeout_ms", mcpProp("integer")}});
    scan.handler = [ctx](Json args) -> QCoro::Task<McpToolResult> {
        // Bounded so one call cannot hold a request open for long.
        const qint64 timeout_ms = std::clamp<qint64>(json::integerMember(args, "timeout_ms").value_or(2500), 0, 30000);
        // With the limits above, a missing timeout means 2500 ms, -5 becomes 0 and 60000 becomes
        // 30000; out-of-range values are adjusted, not refused.
        const Json recipients = co_await ctx->syncScanRecipients(std::chrono::milliseconds(timeout_ms));
        co_return McpToolResult::json([&] { return Json{{"recipients", recipients}}; }());
    };
    server.registerTool(std::move(scan));

    McpTool send = mcpDomainTool(
        domain, "sync_send",
        "Send local device config to a peer. Default execute=false returns a payload summary only. Live send defaults to "
        "upsert_keep_others; replace_all requires execute=true AND confirm=true. A live send also requires token: the "
        "peer's portable_layout_token from its sync_receive_start or sync_receive_status.",
        false, true,
        Json{{"host", mcpProp("string")},
             {"port", mcpProp("integer")},
             {"token", [] {
                  Json token = mcpProp("string");
                  token["description"] = "The peer's portable_layout_token; required when execute=true.";
                  return token;
              }()},
             {"replace_all", mcpProp("boolean", false)},
             {"confirm", mcpProp("boolean", false)},
             {"execute", mcpProp("boolean", false)}},
        {QStringLiteral("host"), QStringLiteral("port")});
    send.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        const QString host = json::memberText(args, "host");
        const int port = sendPort(args);
        const bool replaceAll = json::memberBool(args, "replace_all");
        // The preview comes before the confirm and token checks, so an agent can see the summary
        // of a replace_all send before it has either.
        if (!mcpExecuteRequested(args)) {
            const Json summary = co_await ctx->syncSendSummary(host, port, replaceAll);
            co_return mcpDryRunResult(summary, domain);
        }
        // Confirm matters only together with replace_all; a live send that keeps the peer's other
        // records goes on without it.
        if (replaceAll && !json::memberBool(args, "confirm"))
            throw McpToolException(QStringLiteral("replace_all requires confirm:true (destructive wipe on peer)"));
        // Trimmed before the test, so a token of blanks counts as missing and nothing is sent. The
        // error has its own code, which lets an agent tell this case from the missing confirm.
        const QString token = json::memberText(args, "token").trimmed();
        if (token.isEmpty())
            throw McpToolException(QStringLiteral("sync_send needs token: the peer's portable_layout_token from its "
                                                  "sync_receive_start or sync_receive_status"),
                                   QStringLiteral("token_required"));
        const Json sent = co_await ctx->syncSend(host, port, replaceAll, token);
        co_return mcpExecutedResult(sent, domain);
    };
    server.registerTool(std::move(send));

    McpTool status = mcpDomainTool(domain, "sync_receive_status", "Status of the local sync receive HTTP server.", true, false,
                                   Json::object());
    status.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const Json s = co_await ctx->syncReceiveStatus();
        co_return McpToolResult::json(s);
    };
    server.registerTool(std::move(status));

    McpTool start = mcpDomainTool(
        domain, "sync_receive_start",
        "Start MCP-owned sync receive + discovery. execute=true required. Returns portable_layout_token for "
        "kv2_push_layout_media_to_peer. replace_all coerced unless allow_replace_all=true.",
        false, false,
        Json{{"port", mcpProp("integer")},
             {"allow_replace_all", mcpProp("boolean", false)},
             {"execute", mcpProp("boolean", false)}});
    start.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Left empty when no port was given, so the live start can tell "not asked" from an
        // explicit 8081; only the preview fills in the default.
        std::optional<int> port;
        // The same limits as for a send: 70000 becomes 65536 and stays outside the valid ports
        // instead of wrapping on the cast.
        if (const auto p = json::integerMember(args, "port"))
            port = int(std::clamp<qint64>(*p, -1, 65536));
        const bool allow = json::memberBool(args, "allow_replace_all");
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult(
                [&] { return Json{{"would_start", true}, {"port", port.value_or(kDefaultReceivePort)}, {"allow_replace_all", allow}}; }(),
                domain);
        const Json started = co_await ctx->syncReceiveStart(allow, port);
        co_return mcpExecutedResult(started, domain);
    };
    server.registerTool(std::move(start));

    McpTool stop = mcpDomainTool(domain, "sync_receive_stop",
                                 "Stop the MCP-owned sync receive server. execute=true required. Refuses if Local Sync UI "
                                 "owns the socket.",
                                 false, false, Json{{"execute", mcpProp("boolean", false)}});
    stop.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // The preview does not ask who owns the receiver, so a would_stop answer does not mean
        // that a live stop will be accepted.
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult([&] { return Json{{"would_stop", true}}; }(), domain);
        // The call gives no result to pass on; a refusal has to arrive as an exception, which
        // skips the "stopped" reply below.
        co_await ctx->syncReceiveStop();
        co_return mcpExecutedResult([&] { return Json{{"stopped", true}}; }(), domain);
    };
    server.registerTool(std::move(stop));
}

} // namespace kelzo
