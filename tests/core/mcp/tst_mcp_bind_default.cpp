// Where the agent endpoint listens for each stored bind-address setting:
// loopback only unless the user chose addresses or every interface.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_listen_settings.h"
#include "core/mcp/mcp_starter.h"
#include "mcp_test_server.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

class TestMcpBindDefault : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


private Q_SLOTS:
    void init()
    {
        start();
        waitTask(context().devices().initDatabase());
    }
    void cleanup()
    {
        waitTask(context().mcpStarter().stop());
        context().mcpStarter().setListenerFactory({});
        stop();
    }

    void listensWhereTheSettingSays_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bindHosts");
        // The address each listener is asked to bind; "*" is every IPv4 interface.
        QTest::addColumn<QStringList>("listeners");
        const QStringList loopback{QStringLiteral("127.0.0.1")};
        QTest::newRow("unset") << false << QString() << loopback << loopback;
        QTest::newRow("blank") << true << QString() << loopback << loopback;
        QTest::newRow("damaged") << true << QStringLiteral("[\"10.0.0.5\"") << loopback << loopback;
        QTest::newRow("not a list") << true << QStringLiteral(R"({"hosts":["10.0.0.5"]})") << loopback << loopback;
        QTest::newRow("every interface") << true << QStringLiteral("[]") << QStringList() << QStringList{"*"};
        QTest::newRow("star") << true << QStringLiteral(R"([" 127.0.0.2 ","*"])") << QStringList() << QStringList{"*"};
        QTest::newRow("chosen addresses") << true << QStringLiteral(R"([" 127.0.0.2 ","127.0.0.3"])")
                                          << QStringList{"127.0.0.2", "127.0.0.3"} << QStringList{"127.0.0.2", "127.0.0.3"};
    }
    void listensWhereTheSettingSays()
    {
        QFETCH(bool, stored);
        QFETCH(QString, text);
        QFETCH(QStringList, bindHosts);
        QFETCH(QStringList, listeners);
        if (stored)
            waitTask(context().settings().set(McpListenSettings::kBindKey, text));
        const McpListenSettings settings = waitTask(McpListenSettings::load(context()));
        QCOMPARE(settings.bindHosts, bindHosts);

        // Every listener really binds a free loopback port; the test records what it was asked for.
        QStringList asked;
        context().mcpStarter().setListenerFactory([&asked](int, std::optional<QString> host, QString user, QString password) {
            asked.append(host.value_or(QStringLiteral("*")));
            return std::make_unique<McpHttpServer>(0, QStringLiteral("127.0.0.1"), user, password);
        });
        QVERIFY(waitTask(context().mcpStarter().start(test::makeTestServer(context().mcpDeviceLock()), settings.listenConfig())));
        QVERIFY(context().mcpStarter().lastBindFailures().isEmpty());
        QCOMPARE(asked, listeners);
    }
};

QTEST_GUILESS_MAIN(TestMcpBindDefault)
#include "tst_mcp_bind_default.moc"
