#pragma once

// The agent's "dante" tools: controllers, their routes and presets.
namespace kelzo {

class McpServer;
class McpAppContext;

void registerMcpDanteTools(McpServer &server, McpAppContext &app);

} // namespace kelzo
