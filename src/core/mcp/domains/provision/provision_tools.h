#pragma once

// The agent's "provision" tools: the saved job, plans, live runs, abort and
// the save to boot.
namespace kelzo {

class McpServer;
class McpAppContext;

void registerMcpProvisionTools(McpServer &server, McpAppContext &app);

} // namespace kelzo
