// Re-authentication of a parked TCP command: the endpoint's login macro of
// the raw TCP pool is chosen over the telnet pool's, the reply buffer is
// cleared before the retry, and without any login the command fails after
// three attempts while the queue goes on.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/reauth_handler.h"
#include "peers/tcp_peer.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::outcome;
using test::waitTask;

namespace {

const QString kLocal = QStringLiteral("127.0.0.1");

ExecutorSettings reauthSettings()
{
    ExecutorSettings settings;
    settings.pools.connectTimeoutMs = 2000;
    settings.pools.pollMs = 20;
    settings.reauthRetryWaitMs = 50;
    return settings;
}

QCoro::Task<bool> succeed()
{
    co_return true;
}

} // namespace

class TestReauthTcpPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parkedTcpCommand_data()
    {
        QTest::addColumn<bool>("withMacro");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tcp pool's macro") << true << "ok: TCP command sent (persistent): 6 bytes sent";
        QTest::newRow("no login") << false << "Reauth failed after 3 attempts for 127.0.0.1:%1";
    }
    void parkedTcpCommand()
    {
        QFETCH(bool, withMacro);
        QFETCH(QString, expected);
        test::TcpPeer device(test::TcpPeer::GreetThenEcho, "Password: ");
        BlockedCommandReauth reauth(nullptr, ReauthSettings{3, 2000});
        CommandExecutor executor(nullptr, reauthSettings());
        executor.setReauthHandler(&reauth);
        QStringList macros;
        CommandContext context;
        if (withMacro) {
            executor.tcpConnections().setReauthMacroId(kLocal, device.port(), QStringLiteral("tcp-login"));
            executor.telnetConnections().setReauthMacroId(kLocal, device.port(), QStringLiteral("telnet-login"));
            auto runners = std::make_shared<ReauthRunners>();
            runners->macro = [&macros](CommandExecutor &, QString, int, QString macroId, DirectCommandSender) {
                macros << macroId;
                return succeed();
            };
            context.reauth = runners;
        }
        // The greeting is in the buffer before the command is sent.
        QVERIFY(waitTask(executor.tcpConnections().waitForPattern(kLocal, device.port(), QStringLiteral("password"),
                                                                  true, false, 2000)));
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::tcpPersistent;
        options.reauthTriggerPattern = QStringLiteral("PASSWORD");
        // After each send the pool watches the reply for the trigger this long.
        options.requestTimeout = 500;
        const auto command = LayoutCommand::custom(QStringLiteral("s"), QStringLiteral("Status"), Protocol::tcp,
                                                   QStringLiteral("status"), PayloadFormat::string, kLocal,
                                                   device.port(), options);
        const auto other = LayoutCommand::custom(QStringLiteral("o"), QStringLiteral("Other"), Protocol::tcp,
                                                 QStringLiteral("other"), PayloadFormat::string, kLocal, device.port(),
                                                 options);
        auto parked = executor.queue(command, std::nullopt, std::nullopt, context);
        auto next = executor.queue(other);
        QCOMPARE(outcome(std::move(parked)), expected.replace(QLatin1String("%1"), QString::number(device.port())));
        if (withMacro) {
            QCOMPARE(macros, QStringList{QStringLiteral("tcp-login")});
            QCOMPARE(outcome(std::move(next)), QStringLiteral("ok: TCP command sent (persistent): 5 bytes sent"));
            QCOMPARE(device.received(), QByteArray("statusother"));
        } else {
            // Every attempt found the greeting again: nothing was sent.
            QVERIFY(outcome(std::move(next)).startsWith(QLatin1String("Reauth failed after 3 attempts")));
            QCOMPARE(device.received(), QByteArray());
        }
    }
};

QTEST_GUILESS_MAIN(TestReauthTcpPeer)
#include "tst_reauth_tcp_peer.moc"
