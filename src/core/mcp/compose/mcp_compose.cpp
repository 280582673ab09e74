/*
 * Puts the agent server together from one list of domain modules. The server is created with its
 * instructions, each module registers its tools, and then the meta tools and the shared resources
 * are added from that same list. Resources do not hold data: each read asks the server or the
 * application context again. The server's handlers keep plain pointers to the context, so the
 * context has to outlive the server.
 */
#include "core/mcp/compose/mcp_compose.h"

#include "core/mcp/domains/app/app_tools.h"
#include "core/mcp/domains/dante/dante_tools.h"
#include "core/mcp/domains/provision/provision_tools.h"
#include "core/mcp/domains/scan/scan_tools.h"
#include "core/mcp/domains/sync/sync_tools.h"
#include "core/mcp/domains/webconfig/webconfig_tools.h"
#include "core/mcp/layout/kv2_tools.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_meta_tools.h"
#include "core/mcp/mcp_server.h"

namespace kelzo {

namespace {

// Wraps a function that yields JSON into a resource that yields text. The JSON is fetched on each
// read and written in compact form; an exception from the fetch passes on to whoever awaits the
// reader.
McpResource jsonResource(const char *uri, const char *name, std::optional<QString> description,
                         std::function<QCoro::Task<Json>()> read)
{
    McpResource resource;
    resource.uri = QString::fromUtf8(uri);
    resource.name = QString::fromUtf8(name);
    resource.description = std::move(description);
    // The function is moved into the closure because the parameter is gone by the time a read
    // happens. A coroutine lambda reaches its captures through the closure object, so the stored
    // reader must stay alive until its read has finished.
    resource.reader = [read = std::move(read)]() -> QCoro::Task<QString> {
        const Json value = co_await read();
        co_return QString::fromStdString(value.dump());
    };
    return resource;
}

void registerSharedResources(McpServer &server, const QList<McpDomainModule> &modules, McpAppContext &app)
{
    // The closures below are stored in this same server, so they hold it by plain pointer; a
    // shared pointer here would make the server own itself and never be released.
    McpServer *s = &server;
    McpAppContext *ctx = &app;
    // The module list is captured by value, since the caller's list is local and ends with the
    // build. The summary is computed at read time, so it describes the server as it is then and
    // not as it was during registration.
    server.registerResource(jsonResource("kelzo://domains", "Domain catalog",
                                         QStringLiteral("Hot-tier tools per domain plus extendedToolCount (no extended names)."),
                                         [s, modules]() -> QCoro::Task<Json> { co_return mcpDomainSummary(*s, modules); }));
    // This reader and the two below are plain functions that hand on the context's own task; only
    // the catalog above needs a coroutine, because its summary is computed without waiting.
    server.registerResource(jsonResource("kelzo://app/prefs", "App prefs (allowlisted)", std::nullopt,
                                         [ctx]() { return ctx->listPrefs(); }));
    server.registerResource(jsonResource("kelzo://sync/status", "Sync receive status", std::nullopt,
                                         [ctx]() { return ctx->syncReceiveStatus(); }));
    server.registerResource(jsonResource("kelzo://webconfig/status", "Web config server status", std::nullopt,
                                         [ctx]() { return ctx->webConfigStatus(); }));
}

} // namespace

QList<McpDomainModule> mcpDomainModules()
{
    // Adapts a registrar that needs no layout bridge to the common three-argument form by dropping
    // the bridge. The function pointer is captured by value because the returned closure outlives
    // this helper.
    auto appOnly = [](void (*registrar)(McpServer &, McpAppContext &)) {
        return [registrar](McpServer &server, Kv2McpBridge *, McpAppContext &app) { registrar(server, app); };
    };
    // Each entry holds the domain's name, its tool name prefix, a usage hint for agents and its
    // registrar. The hints quote tool names and argument names literally, so renaming a tool or
    // argument means changing its text here as well.
    return {
        {QStringLiteral("kv2"), QStringLiteral("kv2_"),
         QStringLiteral("START: prompts kv2_matrix_dropdown / kv2_fix_and_verify or kelzo://kv2/easy-mode. Prefer "
                        "presets/kits/grids/batch. After milestone mutates: clear blunders.blocking before done; expand via "
                        "kv2_verify_layout codes. After edits: kv2_verify_layout (overview off by default; pass page_id on "
                        "dirty devices). get_layout defaults to concise — pass response_format:detailed for full JSON. "
                        "Extended tools: mcp_search_tools → describe → mcp_invoke_readonly_tool | mcp_invoke_tool+confirm_tool."),
         [](McpServer &server, Kv2McpBridge *bridge, McpAppContext &) { registerMcpKv2Tools(server, bridge); }},
        {QStringLiteral("dante"), QStringLiteral("dante_"),
         QStringLiteral("Experimental LAN ARC routing (extended tier). mcp_search_tools query=dante then mcp_invoke_tool "
                        "(confirm_tool=name). execute=true sends UDP; verify in Dante Controller."),
         appOnly(&registerMcpDanteTools)},
        {QStringLiteral("app"), QStringLiteral("app_"),
         QStringLiteral("app_list_prefs is hot. Other app_* tools are extended (search → invoke). Cannot write MCP listen "
                        "prefs or lock password."),
         appOnly(&registerMcpAppTools)},
        {QStringLiteral("sync"), QStringLiteral("sync_"),
         QStringLiteral("LAN config sync (extended). Default dry-run; replace_all needs execute+confirm on send."),
         appOnly(&registerMcpSyncTools)},
        {QStringLiteral("scan"), QStringLiteral("scan_"),
         QStringLiteral("Subnet probe (extended). Import requires execute:true."), appOnly(&registerMcpScanTools)},
        {QStringLiteral("provision"), QStringLiteral("provision_"),
         QStringLiteral("AV bulk provision (extended). dry_run defaults true; save_to_boot needs execute+confirm."),
         appOnly(&registerMcpProvisionTools)},
        {QStringLiteral("webconfig"), QStringLiteral("webconfig_"),
         QStringLiteral("Browser config HTTP on :8080 (extended). Use mcp_search_tools."), appOnly(&registerMcpWebConfigTools)},
    };
}

// The general guide for a connecting agent, while the domain hints above cover one domain each.
// Tool names, defaults and resource addresses are plain text here too and do not follow changes in
// the code that registers them.
QString mcpInstructions()
{
    const QStringList lines{
        QStringLiteral("Kelzo Control MCP 0.3.0 — hot catalog + progressive disclosure."),
        QStringLiteral("Hot tools appear in tools/list. Extended tools: mcp_search_tools → mcp_describe_tool → "
                       "mcp_invoke_readonly_tool (reads) or mcp_invoke_tool with confirm_tool=name (mutators)."),
        QStringLiteral("Bare tools/call of extended names is rejected (not just hidden)."),
        QStringLiteral("kv2 START: kv2_list_page_templates → kv2_apply_page_template kind=shape + template_id (catalog "
                       "exemplars). Also kind blank|kit|matrix; kit place_mode add|replace; matrix = polished oneshot (alias "
                       "kv2_compose_matrix_page). Prompts kv2_page_shape / kv2_matrix_dropdown / kv2_button_grid_radio / "
                       "kv2_fix_and_verify, or kelzo://kv2/easy-mode."),
        QStringLiteral("Prefer presets/kits/grids/batch. After milestone mutates: clear blunders.blocking before claiming "
                       "done; expand via kv2_verify_layout with codes from blunders.expandArgs."),
        QStringLiteral("After edits: kv2_verify_layout (include_overview defaults false; pass page_id on dirty devices)."),
        QStringLiteral("kv2_get_layout defaults response_format=concise; pass detailed for full LayoutModel JSON."),
        QStringLiteral("Auth: HTTP Basic on every request; the user name and password are set in App Settings → MCP "
                       "server on this machine."),
        QStringLiteral("Tool results include structuredContent (prefer over content text). HTTP /mcp is plain "
                       "application/json (not SSE)."),
        QStringLiteral("Resources: kelzo://domains (hot names + extendedToolCount), kelzo://kv2/easy-mode, agent-playbook, "
                       "layout-fields, design."),
    };
    // Each list element becomes one line; literals split over several source lines are joined by
    // the compiler and stay a single line.
    return lines.join(QLatin1Char('\n'));
}

std::shared_ptr<McpServer> buildMcpKelzoServer(McpAppContext &app, McpDeviceLock &deviceLock, Kv2McpBridge *kv2)
{
    const QList<McpDomainModule> modules = mcpDomainModules();
    auto server = std::make_shared<McpServer>(mcpInstructions(), deviceLock);
    // A bridge given by the caller wins over the context's own.
    Kv2McpBridge *bridge = kv2 ? kv2 : app.layoutBridge();
    // The domains register before the meta tools and resources. An exception from a registrar
    // leaves this function, and the half-built server is released with its shared pointer.
    for (const McpDomainModule &module : modules)
        module.registerTools(*server, bridge, app);
    registerMcpMetaTools(*server, modules);
    registerSharedResources(*server, modules, app);
    return server;
}

} // namespace kelzo
