#pragma once

// Small helpers the tool domains share to declare their tools.
#include "core/mcp/mcp_protocol.h"

namespace kelzo {

McpTool mcpDomainTool(const QString &domain, const char *name, const char *description, bool readOnly, bool destructive,
                      Json properties, QStringList required = {});
Json mcpProp(const char *type);
Json mcpProp(const char *type, Json defaultValue);

} // namespace kelzo
