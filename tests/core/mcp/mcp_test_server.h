#pragma once

// A small agent server for dispatch tests: hot and extended tools whose
// handlers echo, fail in each of the ways a tool can fail, or wait.
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_meta_tools.h"
#include "core/mcp/mcp_server.h"

#include <memory>
#include <stdexcept>

namespace kelzo::test {

inline McpTool testTool(const char *name, bool readOnly, McpToolHandler handler)
{
    McpTool tool;
    tool.name = QString::fromLatin1(name);
    tool.description = QStringLiteral("Test tool ") + tool.name;
    tool.readOnlyHint = readOnly;
    tool.domain = tool.name.section(u'_', 0, 0);
    tool.handler = std::move(handler);
    return tool;
}

inline McpToolHandler echoHandler()
{
    return [](Json args) -> QCoro::Task<McpToolResult> { co_return McpToolResult::json(args); };
}

inline std::shared_ptr<McpServer> makeTestServer(McpDeviceLock &deviceLock)
{
    auto server = std::make_shared<McpServer>(QStringLiteral("test instructions"), deviceLock);
    server->registerTool(testTool("app_list_prefs", true, echoHandler()));
    server->registerTool(testTool("kv2_list_pages", true, [](Json) -> QCoro::Task<McpToolResult> {
        throw McpToolException(QStringLiteral("nope"));
        co_return McpToolResult();
    }));
    server->registerTool(testTool("kv2_add_page", false, [](Json) -> QCoro::Task<McpToolResult> {
        throw McpAppContextException(QStringLiteral("pref_forbidden"), QStringLiteral("denied"));
        co_return McpToolResult();
    }));
    server->registerTool(testTool("kv2_get_layout", true, [](Json) -> QCoro::Task<McpToolResult> {
        throw std::runtime_error("boom");
        co_return McpToolResult();
    }));
    server->registerTool(testTool("dante_set_routes", false, echoHandler()));
    server->registerTool(testTool("dante_get_routes", true, echoHandler()));
    McpTool spike = testTool("kv2_screenshot", true, echoHandler());
    spike.experimental = true;
    server->registerTool(std::move(spike));
    registerMcpMetaTools(*server, {McpDomainModule{QStringLiteral("app"), QStringLiteral("app_"), QStringLiteral("app notes"), {}},
                                   McpDomainModule{QStringLiteral("dante"), QStringLiteral("dante_"), QStringLiteral("d"), {}}});

    McpResource ok{QStringLiteral("kelzo://x"), QStringLiteral("x"), std::nullopt, QStringLiteral("application/json"),
                   []() -> QCoro::Task<QString> { co_return QStringLiteral("{}"); }};
    McpResource bad{QStringLiteral("kelzo://bad"), QStringLiteral("bad"), QStringLiteral("fails"),
                    QStringLiteral("application/json"), []() -> QCoro::Task<QString> {
                        throw std::runtime_error("disk");
                        co_return QString();
                    }};
    server->registerResource(ok);
    server->registerResource(bad);
    McpPrompt prompt{QStringLiteral("greet"), QStringLiteral("Greets"),
                     Json::array({Json{{"name", "who"}, {"description", "whom"}, {"required", true}}}),
                     [](const Json &args) { return Json::array({Json{{"role", "user"}, {"content", args}}}); }};
    server->registerPrompt(prompt);
    return server;
}

} // namespace kelzo::test
