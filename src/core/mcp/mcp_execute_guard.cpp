#include "core/mcp/mcp_execute_guard.h"

namespace kelzo {

bool mcpExecuteRequested(const Json &arguments)
{
    return mcpArgTrue(arguments, "execute");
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
        for (const auto &[key, value] : payload.items())
            j[key] = value;
    }
    return McpToolResult::json(j);
}

QString mcpArgText(const Json &arguments, const char *key)
{
    if (!arguments.is_object())
        return QString();
    const auto it = arguments.find(key);
    if (it == arguments.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

std::optional<qint64> mcpArgInt(const Json &arguments, const char *key)
{
    if (!arguments.is_object())
        return std::nullopt;
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

bool mcpArgTrue(const Json &arguments, const char *key)
{
    if (!arguments.is_object())
        return false;
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

Json mcpTextOrNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json();
}

} // namespace kelzo
