/*
 * Registers the two scan tools and translates their JSON arguments for the application context.
 * Each handler also passes on the call itself, through which the work below learns that the client
 * has gone. The scan only reads, while the import yields a preview unless execute is asked for.
 */
#include "core/mcp/domains/scan/scan_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

namespace {

// Picks the objects out of "hosts" and silently drops other elements: an array of one object and
// the number 5 gives one host. A missing or non-array member gives an empty list, not an error.
QList<Json> hostMaps(const Json &args)
{
    QList<Json> hosts;
    // Arguments that are not an object take the end iterator, so a single test covers them and a
    // missing member.
    const auto it = args.is_object() ? args.find("hosts") : args.end();
    if (it == args.end() || !it->is_array())
        return hosts;
    for (const Json &entry : *it)
        if (entry.is_object())
            hosts.append(entry);
    return hosts;
}

Json subnetProperties()
{
    // The description names the accepted forms because the schema type alone says only "string".
    Json cidr = mcpProp("string");
    cidr["description"] = "Host IP, x.y.z base, or x.y.z.0/24";
    return Json{{"cidr_or_base", cidr}, {"timeout_ms", mcpProp("integer")}};
}

Json importProperties()
{
    Json hosts = mcpProp("array");
    hosts["items"] = mcpProp("object");
    return Json{{"hosts", hosts}, {"execute", mcpProp("boolean", false)}};
}

} // namespace

void registerMcpScanTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("scan");
    McpAppContext *ctx = &app;

    McpTool subnet = mcpDomainTool(domain, "scan_subnet",
                                   "Probe a /24 (or host IP → local /24) for reachable hosts. Does not import devices.",
                                   true, false, subnetProperties(), {QStringLiteral("cidr_or_base")});
    subnet.handler = [ctx](Json args, McpCall call) -> QCoro::Task<McpToolResult> {
        const QString range = json::memberText(args, "cidr_or_base");
        // Stays empty when not given, so the default is chosen where the limits are checked and
        // not here.
        const std::optional<qint64> timeout_ms = json::integerMember(args, "timeout_ms");
        const Json result = co_await ctx->scanSubnet(range, timeout_ms, std::move(call));
        co_return McpToolResult::json(result);
    };
    server.registerTool(std::move(subnet));

    McpTool import = mcpDomainTool(domain, "scan_import_devices",
                                   "Import scanned hosts into the device list. Requires execute:true. Each host needs ip + "
                                   "kv_id (+ optional tag/username/password).",
                                   false, true, importProperties(), {QStringLiteral("hosts")});
    import.handler = [ctx, domain](Json args, McpCall call) -> QCoro::Task<McpToolResult> {
        const bool execute = mcpExecuteRequested(args);
        QList<Json> hosts = hostMaps(args);
        const Json result = co_await ctx->scanImportDevices(execute, std::move(hosts), std::move(call));
        // The execute flag tells the agent whether this was an import or a preview; entry errors
        // travel inside the result and do not change it.
        co_return mcpMutationResult(result, domain, execute);
    };
    server.registerTool(std::move(import));
}

} // namespace kelzo
