#include "core/mcp/mcp_tool_builder.h"

namespace kelzo {

McpTool mcpDomainTool(const QString &domain, const char *name, const char *description, bool readOnly, bool destructive,
                      Json properties, QStringList required)
{
    McpTool tool;
    tool.name = QString::fromUtf8(name);
    tool.description = QString::fromUtf8(description);
    tool.readOnlyHint = readOnly;
    tool.destructiveHint = destructive;
    tool.domain = domain;
    tool.inputSchema = Json{{"type", "object"}, {"properties", properties.is_null() ? Json::object() : std::move(properties)}};
    if (!required.isEmpty())
        tool.inputSchema["required"] = required;
    // These domains read a text argument in its text form and a number of
    // another kind as absent or as the number its text gives.
    tool.takesOtherType = [](const QString &, const Json &) { return true; };
    return tool;
}

Json mcpProp(const char *type)
{
    return Json{{"type", type}};
}

Json mcpProp(const char *type, Json defaultValue)
{
    return Json{{"type", type}, {"default", std::move(defaultValue)}};
}

} // namespace kelzo
