#pragma once

// The "sync" domain: find peers in receive mode, send this device list to a
// peer that gave its token, and run the receiver under the agent's ownership.
namespace kelzo {
class McpServer;
class McpAppContext;
void registerMcpSyncTools(McpServer &server, McpAppContext &app);
} // namespace kelzo
