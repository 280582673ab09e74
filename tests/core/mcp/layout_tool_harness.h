#pragma once

// The composed agent server over a sandboxed application context, with its
// own layout bridge, and the calls an agent makes: hot tools bare, the
// others through the meta tools; plus what the device record stores.
#include "core/data/device_data.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/app/mcp_app_context_app.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/mcp_server.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

namespace kelzo::test {

class LayoutToolHarness : protected RestartableSandbox
{
protected:
    std::unique_ptr<AppLayoutMcpBridge> m_bridge;
    std::shared_ptr<McpServer> m_server;

    void startHarness()
    {
        start();
        waitTask(context().devices().initDatabase());
        m_bridge = std::make_unique<AppLayoutMcpBridge>(context());
        m_server = buildMcpKelzoServer(context().agent(), context().mcpDeviceLock(), m_bridge.get());
    }
    void stopHarness()
    {
        m_server.reset();
        m_bridge.reset();
        stop();
    }

    QString addDevice(const char *kvId, const char *address = "192.168.1.30")
    {
        DeviceItem item = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", address}, {"tag", "t"}, {"modelid", -1},
                                                   {"kvId", kvId}, {"kvIdAlt", ""}, {"displayName", "Panel"}, {"listorder", 0}});
        if (!waitTask(context().devices().insertDevice(item)))
            return QString();
        return QString::number(item.id.get());
    }

    bool isListed(const QString &name) const
    {
        for (const McpTool *tool : m_server->listedTools())
            if (tool->name == name)
                return true;
        return false;
    }

    // The "tools/call" request an agent sends for the tool: bare when it is
    // listed, else through the meta tool.
    Json toolCallRequest(const QString &name, const Json &arguments) const
    {
        const McpTool *tool = m_server->findTool(name);
        Json params{{"name", name}, {"arguments", arguments}};
        if (!isListed(name) && tool)
            params = tool->readOnlyHint
                         ? Json{{"name", "mcp_invoke_readonly_tool"}, {"arguments", Json{{"name", name}, {"arguments", arguments}}}}
                         : Json{{"name", "mcp_invoke_tool"},
                                {"arguments", Json{{"name", name}, {"confirm_tool", name}, {"arguments", arguments}}}};
        return Json{{"id", 1}, {"method", "tools/call"}, {"params", params}};
    }

    // The tool's own result: {"rpcError": …} for a JSON-RPC error.
    Json call(const QString &name, const Json &arguments)
    {
        const bool listed = isListed(name);
        const McpTool *tool = m_server->findTool(name);
        const auto response = waitTask(m_server->dispatch(toolCallRequest(name, arguments)), std::chrono::milliseconds(20000));
        if (!response->contains("result"))
            return Json{{"rpcError", (*response)["error"]}};
        Json result = (*response)["result"];
        if (!listed && tool) {
            const Json inner = result["structuredContent"].value("result", Json());
            if (inner.is_null())
                result.erase("structuredContent");
            else
                result["structuredContent"] = inner;
        }
        return result;
    }
    Json structured(const QString &name, const Json &arguments)
    {
        const Json result = call(name, arguments);
        if (result.value("isError", false) || result.contains("rpcError"))
            qWarning().noquote() << QString::fromStdString(result.dump());
        return result.value("structuredContent", Json());
    }
    // A refused call's {"error", "code"?, …}; plain refusals come as text.
    static Json refusalBody(const Json &result)
    {
        return result.value("structuredContent", Json{{"error", result["content"][0]["text"]}});
    }

    // The layout text the device record holds.
    QString storedText(const QString &deviceId)
    {
        for (const DeviceItem &record : context().devices().allDevices)
            if (QString::number(record.id.get()) == deviceId)
                return record.layoutData.get();
        return QString();
    }
};

} // namespace kelzo::test
