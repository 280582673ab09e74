#pragma once

// The layout domain's read, page, media and command tools.
namespace kelzo {

class McpServer;
class McpAppContext;
class Kv2McpBridge;

// Registers nothing when no layout bridge is given.
void registerMcpLayoutTools(McpServer &server, Kv2McpBridge *kv2, McpAppContext &app);

} // namespace kelzo
