#pragma once

// Assembles the one server the agent endpoint serves: instructions, the seven
// tool domains in their order, the meta tools and the shared resources.
#include "core/mcp/mcp_domain_module.h"

#include <QList>
#include <memory>

namespace kelzo {

class McpDeviceLock;
class McpServer;

// A new list on every call.
QList<McpDomainModule> mcpDomainModules();
QString mcpInstructions();
// Throws when a domain cannot register its tools. Without a bridge the
// layout tools use the application context's own, when it has one.
std::shared_ptr<McpServer> buildMcpKelzoServer(McpAppContext &app, McpDeviceLock &deviceLock, Kv2McpBridge *kv2);

} // namespace kelzo
