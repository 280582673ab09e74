#pragma once

// The five meta tools through which agents reach the tools that "tools/list"
// leaves out: list the domains, search, describe, and the two invoke
// wrappers (read-only, and mutating with an explicit confirmation).
#include "core/common/json.h"
#include "core/mcp/mcp_domain_module.h"

#include <QList>

namespace kelzo {

void registerMcpMetaTools(McpServer &server, QList<McpDomainModule> modules);
Json mcpDomainCatalog(const McpServer &server, const QList<McpDomainModule> &modules);
// {"domains", "hotToolCount", "extendedToolCount", "discovery"}.
Json mcpDomainSummary(const McpServer &server, const QList<McpDomainModule> &modules);

} // namespace kelzo
