// Agents that shut their sending side once a call is sent, as a shell script
// (`printf … | nc -N`) or a raw-socket client does: every call that is
// answered at once is answered to them, and a write sent so is stored.
#include "core/mcp/mcp_http_transport.h"
#include "layout_tool_harness.h"
#include "support/half_closing_client.h"
#include "support/mcp_login.h"

#include <QtTest>

using namespace kelzo;

class TestMcpHalfClosedClients : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT
    std::unique_ptr<McpHttpServer> m_listener;

    quint16 port() const { return quint16(*m_listener->boundPort()); }

private Q_SLOTS:
    void init()
    {
        startHarness();
        m_listener = std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), test::kMcpUser, test::kMcpPassword);
        QVERIFY(m_listener->start(m_server));
    }
    void cleanup()
    {
        m_listener.reset();
        stopHarness();
    }

    void answered_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("ping") << QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")
                              << QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{}})");
        QTest::newRow("the tool list") << QByteArray(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})")
                                       << QByteArray(R"({"jsonrpc":"2.0","id":2,"result":{"tools":[)");
        // Not a raw string: moc reads the address's "//" in one as a comment.
        QTest::newRow("a resource")
            << QByteArray("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"resources/read\",\"params\":{\"uri\":\"kelzo://domains\"}}")
                                    << QByteArray(R"({"jsonrpc":"2.0","id":3,"result":{"contents":[)");
        QTest::newRow("a batch") << QByteArray(R"([{"jsonrpc":"2.0","id":4,"method":"ping"},{"jsonrpc":"2.0","id":5,"method":"ping"}])")
                                 << QByteArray(R"([{"jsonrpc":"2.0","id":4,"result":{}},{"jsonrpc":"2.0","id":5,"result":{}}])");
    }
    void answered()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        test::HalfClosingClient client(port(), test::mcpPost(body));
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QVERIFY(client.ended);
        QVERIFY2(client.received.startsWith("HTTP/1.1 200 "), client.received.constData());
        QVERIFY2(client.received.contains("\r\n\r\n" + answer), client.received.left(400).constData());
    }

    // A GET is answered as ever: the endpoint takes only POST.
    void getIsAnswered()
    {
        const QByteArray login = "Authorization: Basic " + (test::kMcpUser + u':' + test::kMcpPassword).toUtf8().toBase64();
        test::HalfClosingClient client(port(), "GET /mcp HTTP/1.0\r\n" + login + "\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QVERIFY2(client.received.startsWith("HTTP/1.1 405 "), client.received.constData());
        QVERIFY(client.received.toLower().contains("\r\nallow: post\r\n"));
    }

    // A device edit sent so lands, and its answer says so.
    void deviceEditIsStored()
    {
        const QString device = addDevice("-2");
        const Json request = toolCallRequest(QStringLiteral("kv2_update_device"),
                                             Json{{"device_id", device}, {"patch", Json{{"tag", "Hall"}}}});
        test::HalfClosingClient client(port(), test::mcpPost(toJsonBytes(request)));
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QVERIFY2(client.received.startsWith("HTTP/1.1 200 "), client.received.constData());
        QVERIFY2(client.received.contains(R"("tag":"Hall")"), client.received.constData());
        QVERIFY2(!client.received.contains(R"("isError":true)"), client.received.constData());
        QVERIFY(test::waitTask(context().devices().getAllDevice()));
        bool stored = false;
        for (const DeviceItem &record : context().devices().allDevices)
            stored = stored || (QString::number(record.id.get()) == device && record.tag.get() == QStringLiteral("Hall"));
        QVERIFY(stored);
    }
};

QTEST_GUILESS_MAIN(TestMcpHalfClosedClients)
#include "tst_mcp_half_closed_clients.moc"
