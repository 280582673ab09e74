/*
 * Registers the two tools that read devices: one lists them all and one returns a single row by
 * id. Each handler keeps the bridge pointer, awaits the bridge when called and passes its JSON on
 * without changing it, so the shape of the rows is decided there. Nothing here writes, and the
 * bridge must outlive the registered handlers.
 */
#include "core/mcp/layout/kv2_tools.h"

#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_server.h"

namespace kelzo {

namespace {

void registerListDevices(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_list_devices",
                              "Lists app devices (id, tag, host, kvId, hasLayout, isKv2LayoutSurface). Prefer tag for user "
                              "labels. For demos, prefer tag containing DISPOSABLE or DEMO. Check isKv2LayoutSurface before "
                              "layout edits.",
                              true, false, Json{{"type", "object"}, {"properties", Json::object()}});
    // The title and the blurb are set by hand on this tool only; the one below keeps what
    // layoutTool gave it.
    tool.title = QStringLiteral("List devices");
    tool.searchBlurb = QStringLiteral("List devices; match user labels via tag; check isKv2LayoutSurface.");
    tool.handler = [bridge](Json) -> QCoro::Task<McpToolResult> {
        const Json rows = co_await bridge->listDevices();
        co_return McpToolResult::json(rows);
    };
    server.registerTool(std::move(tool));
}

void registerGetDevice(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json schema{{"type", "object"},
                      {"properties", Json{{"device_id", Json{{"type", "string"}, {"description", "Device id from kv2_list_devices"}}}}},
                      {"required", Json::array({"device_id"})}};
    McpTool tool = layoutTool("kv2_get_device",
                              "Full device row for one device: same identity fields as kv2_list_devices (including tag), "
                              "plus ports summary when portnamelist is configured (input/output counts and names).",
                              true, false, schema);
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString deviceId = requiredTextArgument(args, "device_id");
        // An empty result means that no device has this id, and it becomes a refusal quoting the
        // id. The dereference below relies on that check.
        const std::optional<Json> row = co_await bridge->getDevice(deviceId);
        if (!row)
            throw McpToolException(QStringLiteral("Unknown device: ") + deviceId);
        co_return McpToolResult::json(*row);
    };
    server.registerTool(std::move(tool));
}

} // namespace

// The bridge is not used during registration, only stored in the handlers.
void registerKv2DeviceTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerListDevices(server, bridge);
    registerGetDevice(server, bridge);
}

} // namespace kelzo
