/*
 * Registers the agent's provisioning tools; each handler reads its arguments, awaits one call on
 * the application context and wraps the JSON that comes back. The two read tools return snapshots
 * under a named key, while run, abort and save to boot also tell the agent whether anything was
 * really carried out. The handlers keep a plain pointer to the context, so it must outlive every
 * call the server makes to them.
 */
#include "core/mcp/domains/provision/provision_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

namespace {

// Puts the value under one named key, so the reply is an object even when the value is null or an
// array: a null snapshot becomes {"job": null}.
Json wrapped(const char *key, Json value)
{
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

// The fixed preview for an abort without execute. It does not look whether a run is in flight, so
// it promises nothing about there being one to stop.
Json wouldAbort()
{
    return Json{{"would_abort", true}};
}

} // namespace

void registerMcpProvisionTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("provision");
    McpAppContext *ctx = &app;

    McpTool get = mcpDomainTool(domain, "provision_get_job", "Returns the active AV bulk provision job snapshot, if any.",
                                true, false, Json{{"job_id", mcpProp("string")}});
    get.handler = [ctx](Json args) -> QCoro::Task<McpToolResult> {
        std::optional<QString> jobId;
        // A null job_id counts as absent, and both leave the optional empty; an empty string is
        // passed on as a given id.
        if (args.is_object() && args.contains("job_id") && !args["job_id"].is_null())
            jobId = json::memberText(args, "job_id");
        const Json snapshot = co_await ctx->provisionGetJob(jobId);
        co_return McpToolResult::json(wrapped("job", snapshot));
    };
    server.registerTool(std::move(get));

    McpTool list = mcpDomainTool(domain, "provision_list_jobs",
                                 "Lists persisted provision job snapshots (currently at most one).", true, false,
                                 Json::object());
    list.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const Json jobs = co_await ctx->provisionListJobs();
        co_return McpToolResult::json(wrapped("jobs", jobs));
    };
    server.registerTool(std::move(list));

    McpTool run = mcpDomainTool(domain, "provision_run",
                                "Run (or dry-run) a provision job. dry_run defaults to true and returns the planned action "
                                "list. Set dry_run=false for a live orchestrator run.",
                                false, true, Json{{"job", mcpProp("object")}, {"dry_run", mcpProp("boolean", true)}},
                                {QStringLiteral("job")});
    run.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Only an object can be a job; a missing one, or a string holding JSON, is refused before
        // the context is asked for anything.
        if (!args.is_object() || !args.contains("job") || !args["job"].is_object())
            throw McpToolException(QStringLiteral("job object required"));
        const bool dry = mcpDryRunRequested(args);
        Json job = args["job"];
        const Json result = co_await ctx->provisionRun(dry, std::move(job));
        // The last argument marks the result as executed, so a plan is never reported as a live
        // run.
        co_return mcpMutationResult(result, domain, !dry);
    };
    server.registerTool(std::move(run));

    McpTool abort = mcpDomainTool(domain, "provision_abort", "Abort an in-flight provision run.", false, true,
                                  Json{{"execute", mcpProp("boolean", false)}});
    abort.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Without execute the handler returns here and the context is not called, so a run in
        // progress goes on.
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult(wouldAbort(), domain);
        const Json result = co_await ctx->provisionAbort();
        co_return mcpExecutedResult(result, domain);
    };
    server.registerTool(std::move(abort));

    McpTool boot = mcpDomainTool(domain, "provision_save_to_boot",
                                 "Persist switch config to boot. Requires execute=true AND confirm=true.", false, true,
                                 Json{{"execute", mcpProp("boolean", false)}, {"confirm", mcpProp("boolean", false)}});
    boot.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Both flags go down to the context instead of being checked here, so the refusals for a
        // missing flag or job come from one place.
        const bool execute = mcpExecuteRequested(args);
        const bool confirm = json::memberBool(args, "confirm");
        const Json result = co_await ctx->provisionSaveToBoot(confirm, execute);
        // The object check comes first because value() throws on JSON that is not an object.
        const bool saved = result.is_object() && result.value("saved", false);
        // Reported as executed only when both flags were set and the result itself says saved;
        // execute=true with confirm=false therefore counts as not executed.
        co_return mcpMutationResult(result, domain, execute && confirm && saved);
    };
    server.registerTool(std::move(boot));
}

} // namespace kelzo
