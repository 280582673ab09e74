/*
 * Registers the agent tools for preferences, single-device mode, the settings lock and the raw
 * configuration. Each tool is described first, gets a coroutine as its handler and is then moved
 * into the server. A handler reads its arguments, awaits the application context and wraps the
 * answer as a tool result. The two tools that set something answer with a preview unless execution
 * is requested, and touch the context only after that test.
 */
#include "core/mcp/domains/app/app_tools.h"

#include "core/common/json_read.h"
#include "core/mcp/mcp_app_context.h"
#include "core/mcp/mcp_execute_guard.h"
#include "core/mcp/mcp_server.h"
#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

void registerMcpAppTools(McpServer &server, McpAppContext &app)
{
    const QString domain = QStringLiteral("app");
    // The handlers copy this pointer and run long after this function has returned, so the context
    // must outlive the server.
    McpAppContext *ctx = &app;

    // The first flag is true for tools that only fetch something and false for the two setters and
    // the password check.
    McpTool listPrefs = mcpDomainTool(domain, "app_list_prefs", "Lists allowlisted app preference keys and values.", true,
                                      false, Json::object());
    listPrefs.title = QStringLiteral("List app prefs");
    listPrefs.searchBlurb = QStringLiteral("List allowlisted app preference keys and values.");
    listPrefs.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        Json prefs = co_await ctx->listPrefs();
        // The list goes under "prefs", so the result is an object whatever form the list itself
        // has.
        co_return McpToolResult::jsonEncoded([&] {
            Json result = Json::object();
            result["prefs"] = std::move(prefs);
            return result;
        }());
    };
    // The tool is moved from here, so its fields have to be set before this call.
    server.registerTool(std::move(listPrefs));

    McpTool getPref = mcpDomainTool(domain, "app_get_pref", "Gets one allowlisted preference value.", true, false,
                                    Json{{"key", mcpProp("string")}}, {QStringLiteral("key")});
    // The arguments are taken by value so that they stay alive while the handler waits for the
    // context.
    getPref.handler = [ctx](Json args) -> QCoro::Task<McpToolResult> {
        const QString key = json::memberText(args, "key");
        const Json value = co_await ctx->getPref(key);
        co_return McpToolResult::json([&] { return Json{{"key", key}, {"value", value}}; }());
    };
    server.registerTool(std::move(getPref));

    // "key" and "value" are required, while "execute" is optional and declared with the default
    // false, so a plain call is a preview.
    McpTool setPref = mcpDomainTool(domain, "app_set_pref",
                                    "Sets an allowlisted preference. Refuses MCP listen prefs and lock password.", false,
                                    false,
                                    Json{{"key", mcpProp("string")}, {"value", mcpProp("string")},
                                         {"execute", mcpProp("boolean", false)}},
                                    {QStringLiteral("key"), QStringLiteral("value")});
    setPref.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        // Key and value are passed on as they are; no key is tested in this handler, so a refusal
        // has to come from the context.
        const QString key = json::memberText(args, "key");
        const QString value = json::memberText(args, "value");
        // Returns before the context is called: {"key":"a","value":"b"} without "execute" reports
        // both under "would_set" and stores nothing.
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult([&] { return Json{{"would_set", Json{{"key", key}, {"value", value}}}}; }(), domain);
        // Awaited before the result is built, so an exception from the context prevents a report
        // of success.
        co_await ctx->setPref(key, value);
        co_return mcpExecutedResult([&] { return Json{{"key", key}, {"value", value}}; }(), domain);
    };
    server.registerTool(std::move(setPref));

    McpTool getMode = mcpDomainTool(domain, "app_get_single_device_mode",
                                    "Returns single-device mode enabled flag and default device id.", true, false,
                                    Json::object());
    getMode.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const Json mode = co_await ctx->getSingleDeviceMode();
        co_return McpToolResult::json(mode);
    };
    server.registerTool(std::move(getMode));

    McpTool setMode = mcpDomainTool(domain, "app_set_single_device_mode",
                                    "Sets single-device mode. Requires execute:true to apply.", false, false,
                                    Json{{"enabled", mcpProp("boolean")}, {"device_id", mcpProp("string")},
                                         {"execute", mcpProp("boolean", false)}},
                                    {QStringLiteral("enabled")});
    setMode.handler = [ctx, domain](Json args) -> QCoro::Task<McpToolResult> {
        const bool enabled = json::memberBool(args, "enabled");
        // Stays without a value when "device_id" is absent or null, which tells "no device given"
        // apart from a given text.
        std::optional<QString> device;
        if (args.contains("device_id") && !args["device_id"].is_null())
            device = json::memberText(args, "device_id");
        // Made once ahead of the test, so that the preview and the executed result report the
        // device in the same form.
        const Json deviceJson = mcpTextOrNull(device);
        if (!mcpExecuteRequested(args))
            co_return mcpDryRunResult([&] { return Json{{"would_set", Json{{"enabled", enabled}, {"device_id", deviceJson}}}}; }(), domain);
        // Takes the device first and the flag second, the reverse of the order in the results.
        co_await ctx->setSingleDeviceMode(device, enabled);
        co_return mcpExecutedResult([&] { return Json{{"enabled", enabled}, {"device_id", deviceJson}}; }(), domain);
    };
    server.registerTool(std::move(setMode));

    McpTool lockStatus = mcpDomainTool(domain, "app_settings_lock_status",
                                       "Whether the settings lock is enabled (never returns the password).", true, false,
                                       Json::object());
    lockStatus.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const Json status = co_await ctx->settingsLockStatus();
        co_return McpToolResult::json(status);
    };
    server.registerTool(std::move(lockStatus));

    McpTool verify = mcpDomainTool(domain, "app_verify_settings_lock",
                                   "Verifies a caller-supplied password against the settings lock. Does not return or "
                                   "change the stored password.",
                                   false, false, Json{{"password", mcpProp("string")}}, {QStringLiteral("password")});
    // The answer holds only "ok"; the password is handed to the context and not repeated in the
    // result. There is no preview step, as the call is meant to check and not to store.
    verify.handler = [ctx](Json args) -> QCoro::Task<McpToolResult> {
        const bool ok = co_await ctx->verifySettingsLock(json::memberText(args, "password"));
        co_return McpToolResult::json([&] { return Json{{"ok", ok}}; }());
    };
    server.registerTool(std::move(verify));

    McpTool exportRaw = mcpDomainTool(domain, "app_export_raw_config", "Exports the local device list as raw JSON.", true,
                                      false, Json::object());
    exportRaw.handler = [ctx](Json) -> QCoro::Task<McpToolResult> {
        const QString text = co_await ctx->exportRawConfigJson();
        // The export is already JSON text and is returned as plain text, without being parsed or
        // wrapped in an object.
        co_return McpToolResult::text(text);
    };
    server.registerTool(std::move(exportRaw));
}

} // namespace kelzo
