#pragma once

// The composed agent server of a sandboxed context behind an HTTP listener
// on loopback, and the official MCP TypeScript SDK client
// (tests/peers/mcp/sdk_call_lines.mjs) that calls its tools one at a time:
// hot tools by name, the others through the meta tools.
#include "layout_tool_harness.h"
#include "support/mcp_login.h"

#include "core/mcp/mcp_http_transport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kelzo::test {

class SdkCallHarness : protected LayoutToolHarness
{
protected:
    std::unique_ptr<McpHttpServer> m_listener;
    QTemporaryDir m_sdkDir;
    QProcess m_node;

    // Why the client cannot run here; empty when it is ready to start.
    QString sdkProblem()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            return QStringLiteral("node is not installed (Debian package nodejs)");
        const QString installed = qEnvironmentVariable("KELZO_MCP_SDK_DIR");
        if (!QFile::exists(installed + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json")))
            return QStringLiteral("the MCP SDK client is not installed in \"%1\" (make setup installs it)").arg(installed);
        if (!QFile::link(installed + QStringLiteral("/node_modules"), m_sdkDir.filePath(QStringLiteral("node_modules"))))
            return QStringLiteral("cannot link the installed SDK into a temporary folder");
        if (!QFile::copy(qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/mcp/sdk_call_lines.mjs"),
                         m_sdkDir.filePath(QStringLiteral("sdk_call_lines.mjs"))))
            return QStringLiteral("the client script is missing");
        return QString();
    }

    // After startHarness(): the listener and the client, logged in; false
    // when the client did not say it is ready.
    bool startSdk()
    {
        m_listener = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), kMcpUser, kMcpPassword);
        if (!m_listener->start(m_server))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MCP_URL"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(*m_listener->boundPort()));
        env.insert(QStringLiteral("MCP_USER"), kMcpUser);
        env.insert(QStringLiteral("MCP_PASSWORD"), kMcpPassword);
        m_node.setProcessEnvironment(env);
        m_node.setWorkingDirectory(m_sdkDir.path());
        m_node.start(QStringLiteral("node"), {m_sdkDir.filePath(QStringLiteral("sdk_call_lines.mjs"))});
        return readAnswer().value("ready", false);
    }
    void stopSdk()
    {
        if (m_node.state() != QProcess::NotRunning) {
            m_node.write("\n");
            m_node.closeWriteChannel();
            QTRY_VERIFY_WITH_TIMEOUT(m_node.state() == QProcess::NotRunning, 20000);
        }
        if (m_listener)
            m_listener->stop();
        m_listener.reset();
        stopHarness();
    }

    // One line from the client, parsed; null when none came.
    Json readAnswer()
    {
        if (!QTest::qWaitFor([this] { return m_node.canReadLine() || m_node.state() == QProcess::NotRunning; }, 60000)
            || !m_node.canReadLine())
            return nullptr;
        return parseJson(m_node.readLine().trimmed());
    }

    // The tool's own answer: {"isError", "structured", "text"} or {"rpcError"}.
    Json callThroughSdk(const QString &name, const Json &arguments)
    {
        const McpTool *tool = m_server->findTool(name);
        Json params{{"name", name}, {"arguments", arguments}};
        if (tool && !isListed(name))
            params = tool->readOnlyHint
                         ? Json{{"name", "mcp_invoke_readonly_tool"}, {"arguments", Json{{"name", name}, {"arguments", arguments}}}}
                         : Json{{"name", "mcp_invoke_tool"},
                                {"arguments", Json{{"name", name}, {"confirm_tool", name}, {"arguments", arguments}}}};
        m_node.write(QByteArray::fromStdString(params.dump()) + '\n');
        Json answer = readAnswer();
        if (answer.is_object() && tool && !isListed(name)) {
            const Json wrapped = answer["structured"];
            answer["structured"] = wrapped.is_object() ? wrapped.value("result", Json()) : Json();
        }
        return answer;
    }
};

} // namespace kelzo::test
