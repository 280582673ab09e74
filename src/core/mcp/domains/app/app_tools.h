#pragma once

// The "app" domain: preferences on the allowlist, single-device mode, the
// settings lock and the redacted export of the device list.
namespace kelzo {
class McpServer;
class McpAppContext;
void registerMcpAppTools(McpServer &server, McpAppContext &app);
} // namespace kelzo
