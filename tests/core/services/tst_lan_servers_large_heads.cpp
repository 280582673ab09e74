// A request head far above the limit is answered 431 on the sync receiver,
// the web configuration server and the agent endpoint, however much of it
// the client sends before it reads the answer.
#include "core/data/device_data.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "core/sync/sync_receive_server.h"
#include "core/web_config/web_config_server.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace kelzo;

class TestLanServersLargeHeads : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<McpHttpServer> m_agent;

    sync::SyncReceiveServer &receiver() { return m_sandbox->context().syncReceiver(); }
    WebConfigServer &webConfig() { return m_sandbox->context().webConfig(); }

    // Starts the named server and gives its port and the start of a request it serves.
    bool start(const QString &server, quint16 &port, QByteArray &requestLine)
    {
        if (server == u"sync receiver") {
            const sync::SyncHandler onSync = [](SyncRequestPayload) -> QCoro::Task<SyncReceiveOutcome> {
                co_return SyncReceiveOutcome{false, true, QString()};
            };
            if (!receiver().start(0, onSync, nullptr, QStringLiteral("ui")))
                return false;
            port = quint16(*receiver().port());
            requestLine = "POST /sync-receive HTTP/1.1\r\n";
        } else if (server == u"web configuration") {
            test::waitTask(m_sandbox->context().devices().initDatabase());
            if (!test::waitTask(webConfig().start(WebConfigServer::kUiClient, 0)))
                return false;
            port = quint16(*webConfig().port());
            requestLine = "GET /status HTTP/1.1\r\n";
        } else {
            m_agent = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), QStringLiteral("agent"),
                                                      QStringLiteral("secret"));
            if (!m_agent->start(std::make_shared<McpServer>(QStringLiteral("test"), m_sandbox->context().mcpDeviceLock())))
                return false;
            port = quint16(*m_agent->boundPort());
            requestLine = "POST /mcp HTTP/1.1\r\n";
        }
        return true;
    }

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        m_agent.reset();
        receiver().stop(QStringLiteral("ui"));
        test::waitTask(webConfig().stop(WebConfigServer::kUiClient));
        m_sandbox.reset();
    }

    void largeHeadAnswered431_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("fill");
        for (const char *server : {"sync receiver", "web configuration", "agent endpoint"}) {
            QTest::addRow("%s, 128 KiB", server) << QString::fromLatin1(server) << 128 * 1024;
            QTest::addRow("%s, 1 MiB", server) << QString::fromLatin1(server) << 1024 * 1024;
        }
    }
    void largeHeadAnswered431()
    {
        QFETCH(QString, server);
        QFETCH(int, fill);
        quint16 port = 0;
        QByteArray requestLine;
        QVERIFY(start(server, port, requestLine));

        QTcpSocket client;
        QByteArray received;
        bool closed = false;
        connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
        connect(&client, &QTcpSocket::disconnected, &client, [&] { closed = true; });
        client.connectToHost(QHostAddress::LocalHost, port);
        client.write(requestLine + "Host: x\r\nX-Fill: " + QByteArray(fill, 'a') + "\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
        QVERIFY2(received.startsWith("HTTP/1.1 431 Request Header Fields Too Large\r\n"),
                 received.isEmpty() ? "closed without an answer" : received.left(200).constData());
        QVERIFY(received.contains("\r\nConnection: close\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestLanServersLargeHeads)
#include "tst_lan_servers_large_heads.moc"
