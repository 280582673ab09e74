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

// Argument readers shared by the tools: the text form of a value (empty when
// absent or null), an integer only when the value is one, a flag only when
// it is the boolean true.
QString mcpArgText(const Json &arguments, const char *key);
std::optional<qint64> mcpArgInt(const Json &arguments, const char *key);
bool mcpArgTrue(const Json &arguments, const char *key);
// The text, or null when there is none.
Json mcpTextOrNull(const std::optional<QString> &text);

} // namespace kelzo
