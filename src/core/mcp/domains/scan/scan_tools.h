#pragma once

// The agent's "scan" tools: probe a /24 and import chosen hosts.
namespace kelzo {

class McpServer;
class McpAppContext;

void registerMcpScanTools(McpServer &server, McpAppContext &app);

} // namespace kelzo
