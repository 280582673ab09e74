#pragma once

// The binding summary of a layout's controls and the group member command,
// registered by the group tools in their places.
namespace kelzo {

class McpServer;
class LayoutMcpBridge;

void registerKv2InspectComponents(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2ExecuteGroupCommand(McpServer &server, LayoutMcpBridge *bridge);

} // namespace kelzo
