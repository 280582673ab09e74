#pragma once

// The convention of the mutating tools of the small domains: nothing happens
// unless "execute" is the boolean true, and the result says which it was.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

namespace kelzo {

bool mcpExecuteRequested(const Json &arguments);
// "dry_run" when it is a boolean, else true.
bool mcpDryRunRequested(const Json &arguments);
McpToolResult mcpMutationResult(const Json &payload, const QString &domain, bool executed);
inline McpToolResult mcpExecutedResult(const Json &payload, const QString &domain)
{
    return mcpMutationResult(payload, domain, true);
}
inline McpToolResult mcpDryRunResult(const Json &payload, const QString &domain)
{
    return mcpMutationResult(payload, domain, false);
}

// The text, or null when there is none.
Json mcpTextOrNull(const std::optional<QString> &text);

} // namespace kelzo
