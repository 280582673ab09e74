#pragma once

// The "webconfig" domain: status of the web configuration server, and the
// agent's hold on it as client "mcp".
namespace kelzo {
class McpServer;
class McpAppContext;
void registerMcpWebConfigTools(McpServer &server, McpAppContext &app);
} // namespace kelzo
