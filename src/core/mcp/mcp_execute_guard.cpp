/*
 * Reads the flags that separate a rehearsal from a real change and builds the answer that reports
 * which one took place.
 */
#include "core/mcp/mcp_execute_guard.h"

#include "core/common/json_read.h"

namespace kelzo {

bool mcpExecuteRequested(const Json &arguments)
{
    return json::memberBool(arguments, "execute");
}

bool mcpDryRunRequested(const Json &arguments)
{
    if (!arguments.is_object())
        return true;
    const auto it = arguments.find("dry_run");
    return it != arguments.end() && it->is_boolean() ? it->get<bool>() : true;
}

McpToolResult mcpMutationResult(const Json &payload, const QString &domain, bool executed)
{
    Json j{{"domain", domain}};
    j[executed ? "executed" : "dry_run"] = true;
    if (payload.is_object()) {
        // Copied last, so a payload member named "domain" replaces the one set above. A payload
        // that is not an object adds nothing.
        for (const auto &[key, value] : payload.items())
            j[key] = value;
    }
    return McpToolResult::json(j);
}

Json mcpTextOrNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json();
}

} // namespace kelzo
