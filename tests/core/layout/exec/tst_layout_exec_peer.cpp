// Layout commands from the queue to loopback peers: every TCP strategy, the
// pooled connections, UDP, the order and pauses of a long mixed queue, and
// the macro dialog steps.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/tcp_dialog_runner.h"
#include "core/layout/model/variable_manager.h"
#include "peers/socat_echo_peer.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "peers/udp_receiver_peer.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/quick_executor.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::kLoopbackIp;
using test::outcome;
using test::quickSettings;
using test::quickTimings;
using test::waitTask;

namespace {

// A payload no log line may show.
const QString kSecret = QStringLiteral("s3cr3t-PAYLOAD");

LayoutCommand tcpCommand(const QString &payload, int port, std::optional<ConnectionStrategy> strategy,
                         const char *profile = nullptr)
{
    CustomCommandOptions options;
    options.connectionStrategy = strategy;
    if (profile)
        options.tcpTransportProfile = QString::fromUtf8(profile);
    return LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("Cmd"), Protocol::tcp, payload,
                                 PayloadFormat::string, kLoopbackIp, port, options);
}

std::shared_ptr<LayoutVariable> textVariable(VariableManager &vars, const QString &id)
{
    auto variable = std::make_shared<LayoutVariable>(id, id, VariableType::string);
    vars.addVariable(variable);
    return variable;
}

} // namespace

class TestLayoutExecPeer : public QObject
{
    Q_OBJECT

    test::TelnetLoginScript m_login;
    QString loginProgram(const QString &prompt) { return m_login.program(prompt, 5); }
    QString received() const { return m_login.received(); }

private Q_SLOTS:
    void rawTcpStrategies()
    {
        test::SocatEchoPeer echo;
        if (!echo.isListening())
            QSKIP("socat is not installed (package socat)");
        test::TcpPeer silent(test::TcpPeer::Silent);
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        textVariable(vars, QStringLiteral("power"));
        CommandContext context;
        context.variables = &vars;
        test::LogCapture log;

        // Pooled: the reply is read back and captured into the variables the
        // queued command carries.
        const auto pooled = tcpCommand(QStringLiteral("POWER=ON %1\n").arg(kSecret), echo.port(),
                                       ConnectionStrategy::tcpPersistent,
                                       R"j({"response":{"waitAfterSendMs":150,"capturePattern":"power=(\\w+)","captureVariableId":"power"}})j");
        QCOMPARE(outcome(executor.queue(pooled, std::nullopt, std::nullopt, context)),
                 QStringLiteral("ok: TCP response (2 chars): ON"));
        QCOMPARE(vars.getVariableValue(QStringLiteral("power")), Json("ON"));
        QCOMPARE(executor.tcpConnections().getConnectionStatuses().size(), 1);
        // The second command reuses the connection.
        QCOMPARE(outcome(executor.queue(tcpCommand(QStringLiteral("x"), echo.port(), ConnectionStrategy::tcpPersistent))),
                 QStringLiteral("ok: TCP command sent (persistent): 1 bytes sent"));
        QCOMPARE(executor.tcpConnections().getConnectionStatuses().size(), 1);

        // One-shot: the bytes arrive and the connection is closed again.
        const QString payload = kSecret + QStringLiteral("-oneshot");
        QCOMPARE(outcome(executor.queue(tcpCommand(payload, silent.port(), ConnectionStrategy::tcpOneshot))),
                 QStringLiteral("ok: TCP command sent (oneshot): %1 bytes sent").arg(payload.size()));
        QTRY_COMPARE(silent.received(), payload.toUtf8());
        QTRY_COMPARE(silent.closedConnections(), 1);

        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kSecret), qPrintable(line));
    }

    // Nothing listens: whichever way the bytes were to go, the command is
    // not reported sent, whether the profile fails on connect errors or not.
    void unreachableDeviceFails_data()
    {
        QTest::addColumn<ConnectionStrategy>("strategy");
        QTest::addColumn<bool>("failOnConnectError");
        QTest::addColumn<QString>("reason");
        const QString tcpOneshot = QStringLiteral("TCP one-shot send failed: no connection to");
        const QString telnetOneshot = QStringLiteral("Telnet one-shot send failed: no connection to");
        const QString fallback = QStringLiteral("TCP send failed: no connection to");
        const QString telnetPooled = QStringLiteral("Telnet command failed: send failed");
        for (const bool fail : {false, true}) {
            const char *flag = fail ? "failOnConnectError on" : "failOnConnectError off";
            QTest::addRow("one-shot TCP, %s", flag) << ConnectionStrategy::tcpOneshot << fail << tcpOneshot;
            QTest::addRow("one-shot telnet, %s", flag) << ConnectionStrategy::telnetOneshot << fail << telnetOneshot;
            QTest::addRow("pooled TCP and its fallback, %s", flag)
                << ConnectionStrategy::tcpPersistent << fail << fallback;
            QTest::addRow("pooled telnet, %s", flag) << ConnectionStrategy::telnetPersistent << fail << telnetPooled;
        }
    }
    void unreachableDeviceFails()
    {
        QFETCH(ConnectionStrategy, strategy);
        QFETCH(bool, failOnConnectError);
        QFETCH(QString, reason);
        CommandExecutor executor(nullptr, quickSettings());
        const QByteArray profile = failOnConnectError ? R"({"response":{"failOnConnectError":true}})" : "{}";
        const QString result = outcome(
            executor.queue(tcpCommand(QStringLiteral("x"), test::TcpPeer::closedPort(), strategy, profile.constData())));
        QVERIFY2(result.startsWith(QStringLiteral("TCP command failed: ")), qPrintable(result));
        QVERIFY2(result.contains(reason), qPrintable(result));
    }

    // The one-shot TCP send dials addresses only: a name is refused in words
    // that say so and what to use instead, not as a device that is off.
    void oneshotTcpTakesAnAddress()
    {
        CommandExecutor executor(nullptr, quickSettings());
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::tcpOneshot;
        const LayoutCommand named = LayoutCommand::custom(QStringLiteral("c"), QStringLiteral("Cmd"), Protocol::tcp,
                                                          QStringLiteral("x"), PayloadFormat::string,
                                                          QStringLiteral("tv-lounge.invalid"), 23, options);
        const QString result = outcome(executor.queue(named));
        QVERIFY2(result.contains(QStringLiteral("it takes an IPv4 address, and \"tv-lounge.invalid\" is none")),
                 qPrintable(result));
    }

    // A pooled command to a device that never answers a connect (a listener
    // whose accept queue is full, as a device switched off behind a router)
    // or refuses it: the pool gives up, the fallback send fails too, and the
    // command is reported not sent. A refusal ends the pool's connect at
    // once, long before its time-out of a minute.
    void unansweredPooledDeviceFails_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::addColumn<QString>("poolLog");
        QTest::newRow("never answers") << false << 300 << "Connection timed out";
        QTest::newRow("refuses") << true << 60000 << "Connection refused";
    }
    void unansweredPooledDeviceFails()
    {
        QFETCH(bool, refuses);
        QFETCH(int, connectTimeoutMs);
        QFETCH(QString, poolLog);
        const test::FullAcceptQueue silent;
        QVERIFY(silent.isFull());
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        const quint16 port = refuses ? closed.port() : silent.port();
        ExecutorSettings settings = quickSettings();
        settings.pools.connectTimeoutMs = connectTimeoutMs;
        CommandExecutor executor(nullptr, settings);
        test::LogCapture log;
        const QString result = outcome(executor.queue(tcpCommand(QStringLiteral("x"), port, ConnectionStrategy::tcpPersistent)));
        QVERIFY2(result.startsWith(QStringLiteral("TCP command failed: ")), qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral("TCP send failed: no connection to %1:%2").arg(kLoopbackIp).arg(port)),
                 qPrintable(result));
        QVERIFY2(log.contains(QStringLiteral("Failed to connect to %1:%2: %3").arg(kLoopbackIp).arg(port).arg(poolLog)),
                 qPrintable(log.lines().join(QLatin1Char('\n'))));
        QVERIFY(executor.tcpConnections().getConnectionStatuses().isEmpty());

        // The executor goes on with the next command.
        test::TcpPeer listening(test::TcpPeer::Silent);
        QCOMPARE(outcome(executor.queue(tcpCommand(QStringLiteral("y"), listening.port(), ConnectionStrategy::tcpPersistent))),
                 QStringLiteral("ok: TCP command sent (persistent): 1 bytes sent"));
    }

    // The same one-shot sends to a device that listens are reported sent.
    void reachableOneshotIsSent_data()
    {
        QTest::addColumn<ConnectionStrategy>("strategy");
        QTest::addColumn<QString>("result");
        QTest::newRow("one-shot TCP") << ConnectionStrategy::tcpOneshot << "ok: TCP command sent (oneshot): 3 bytes sent";
        QTest::newRow("one-shot telnet") << ConnectionStrategy::telnetOneshot
                                         << "ok: Telnet command sent (oneshot): 5 bytes sent";
    }
    void reachableOneshotIsSent()
    {
        QFETCH(ConnectionStrategy, strategy);
        QFETCH(QString, result);
        test::TcpPeer device(test::TcpPeer::GreetThenEcho, "login: ");
        CommandExecutor executor(nullptr, quickSettings());
        const auto command = tcpCommand(QStringLiteral("abc"), device.port(), strategy,
                                        R"({"response":{"failOnConnectError":true}})");
        QCOMPARE(outcome(executor.queue(command)), result);
        QTRY_VERIFY(device.received().startsWith("abc"));
    }

    void telnetStrategies_data()
    {
        QTest::addColumn<ConnectionStrategy>("strategy");
        QTest::addColumn<QString>("result");
        QTest::newRow("pooled session waits for the prompt")
            << ConnectionStrategy::telnetPersistent << "ok: Telnet command sent (persistent): 13 bytes sent";
        QTest::newRow("one-shot session") << ConnectionStrategy::telnetOneshot
                                          << "ok: Telnet command sent (oneshot): 13 bytes sent";
    }
    void telnetStrategies()
    {
        QFETCH(ConnectionStrategy, strategy);
        QFETCH(QString, result);
        if (test::TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        test::TelnetdPeer daemon(loginProgram(QStringLiteral("LOGIN: ")));
        CommandExecutor executor(nullptr, quickSettings());
        test::LogCapture log;
        CustomCommandOptions options;
        options.connectionStrategy = strategy;
        options.telnetReadyPattern = QStringLiteral("login:");
        options.telnetRequireReady = true;
        const auto command = LayoutCommand::custom(QStringLiteral("t"), QStringLiteral("Telnet"), Protocol::tcp,
                                                   QStringLiteral("show status"), PayloadFormat::string, kLoopbackIp,
                                                   daemon.port(), options);
        QCOMPARE(outcome(executor.queue(command)), result);
        QTRY_COMPARE(received(), QStringLiteral("show status"));
        if (strategy == ConnectionStrategy::telnetPersistent) {
            QVERIFY(log.contains(QStringLiteral("ready pattern seen \"login:\"")));
            QVERIFY(executor.telnetConnections().peekResponseBuffer(kLoopbackIp, daemon.port()).contains(QStringLiteral("LOGIN:")));
        }
    }

    // With the pool's own time-outs: 3 s of negotiation, then the prompt wait.
    void silentTelnetDeviceIsBounded()
    {
        test::TcpPeer silent(test::TcpPeer::Silent);
        CommandExecutor executor;
        CustomCommandOptions options;
        options.connectionStrategy = ConnectionStrategy::telnetPersistent;
        options.telnetReadyPattern = QStringLiteral("login:");
        options.telnetRequireReady = true;
        options.requestTimeout = 500;
        const auto command = LayoutCommand::custom(QStringLiteral("t"), QStringLiteral("Telnet"), Protocol::tcp,
                                                   QStringLiteral("x"), PayloadFormat::string, kLoopbackIp, silent.port(),
                                                   options);
        QCOMPARE(outcome(executor.queue(command)),
                 QStringLiteral("TCP command failed: TCP command failed: Telnet command failed: send failed"));
        QVERIFY(executor.telnetConnections().getConnectionStatuses().isEmpty());
        QCOMPARE(silent.received(), QByteArray());
    }

    void reauthTrigger()
    {
        test::TcpPeer device(test::TcpPeer::GreetThenEcho, "Password: ");
        CommandExecutor executor(nullptr, quickSettings());
        ConnectionManager &pool = executor.tcpConnections();
        QVERIFY(waitTask(pool.waitForPattern(kLoopbackIp, device.port(), QStringLiteral("password"), true, false, 2000)));
        auto command = tcpCommand(QStringLiteral("status"), device.port(), ConnectionStrategy::tcpPersistent);
        command.reauthTriggerPattern = QStringLiteral("PASSWORD");
        try {
            waitTask(executor.execute(command));
            QFAIL("no re-authentication error");
        } catch (const TcpReauthException &e) {
            QCOMPARE(e.reason, QStringLiteral("Reauth trigger seen before send (run login first)"));
        }
        QCOMPARE(device.received(), QByteArray());
        // Without re-authentication behind it the queued command fails with the device's refusal.
        QVERIFY(outcome(executor.queue(command)).startsWith(QStringLiteral("TcpReauthException: ")));
        QVERIFY(!executor.blockedWaitingReauth());
        // Once the buffer is cleared the trigger in the reply is seen after the send.
        pool.clearResponseBuffer(kLoopbackIp, device.port());
        command.payloadString = QStringLiteral("password please");
        try {
            waitTask(executor.execute(command));
            QFAIL("no re-authentication error");
        } catch (const TcpReauthException &e) {
            QCOMPARE(e.reason, QStringLiteral("Reauth trigger pattern matched in response"));
        }
    }

    void overlappingConnectsShareOneSocket()
    {
        test::TcpPeer device(test::TcpPeer::Echo);
        ConnectionManager pool(quickTimings());
        auto first = pool.getConnection(kLoopbackIp, device.port());
        auto second = pool.getConnection(kLoopbackIp, device.port());
        QTcpSocket *a = waitTask(std::move(first));
        QTcpSocket *b = waitTask(std::move(second));
        QVERIFY(a);
        QCOMPARE(a, b);
        QCOMPARE(device.connections(), 1);
        QCOMPARE(pool.getConnectionStatuses().size(), 1);
    }

    void hangUpForgetsOnlyItsOwnConnection()
    {
        test::TcpPeer device(test::TcpPeer::CloseAtOnce);
        ConnectionManager pool(quickTimings());
        QSignalSpy changes(&pool, &ConnectionPool::changed);
        QVERIFY(waitTask(pool.getConnection(kLoopbackIp, device.port())));
        QTRY_VERIFY(pool.getConnectionStatuses().isEmpty());
        QVERIFY(!pool.isSweepRunning());
        QVERIFY(waitTask(pool.getConnection(kLoopbackIp, device.port())));
        QCOMPARE(device.connections(), 2);
        QVERIFY(changes.size() >= 3);
    }

    void idleSweep()
    {
        test::TcpPeer device(test::TcpPeer::Echo);
        qint64 clock = 1000000;
        PoolTimings timings = quickTimings();
        timings.nowMs = [&clock] { return clock; };
        ConnectionManager pool(timings);
        pool.setReauthMacroId(kLoopbackIp, device.port(), QStringLiteral("login"));
        QVERIFY(waitTask(pool.send(kLoopbackIp, device.port(), "x", std::nullopt, 0)));
        QVERIFY(pool.isSweepRunning());
        clock += 299000;
        pool.sweepIdle();
        QCOMPARE(pool.getConnectionStatuses().size(), 1);
        QCOMPARE(pool.getConnectionStatuses().first().second.reauthMacroId, std::optional(QStringLiteral("login")));
        clock += 2000;
        pool.sweepIdle();
        QVERIFY(pool.getConnectionStatuses().isEmpty());
        QVERIFY(!pool.isSweepRunning());
        QTRY_COMPARE(device.closedConnections(), 1);
        QCOMPARE(pool.getReauthMacroId(kLoopbackIp, device.port()), std::optional(QStringLiteral("login")));
    }

    void bufferKeepsTheLastCharacters()
    {
        test::SocatEchoPeer echo;
        if (!echo.isListening())
            QSKIP("socat is not installed (package socat)");
        ConnectionManager pool(quickTimings());
        QByteArray reply(9000, 'a');
        reply.replace(8990, 10, "0123456789");
        QVERIFY(waitTask(pool.send(kLoopbackIp, echo.port(), reply, std::nullopt, 0)));
        QVERIFY(waitTask(pool.waitForPattern(kLoopbackIp, echo.port(), QStringLiteral("0123456789$"), true, false, 3000)));
        QTRY_COMPARE(pool.peekResponseBuffer(kLoopbackIp, echo.port()).size(), ConnectionPool::kBufferLimit);
        QCOMPARE(pool.getRecentResponse(kLoopbackIp, echo.port()), std::optional(QString::fromLatin1(reply.right(8192))));
    }

    void udpCommand()
    {
        test::UdpReceiverPeer receiver;
        QVERIFY(receiver.isBound());
        CommandExecutor executor(nullptr, quickSettings());
        test::LogCapture log;
        CustomCommandOptions options;
        options.appendCrlf = true;
        options.udpFrame = QStringLiteral("zuze");
        const auto command = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("Udp"), Protocol::udp, kSecret,
                                                   PayloadFormat::string, kLoopbackIp, receiver.port(), options);
        QCOMPARE(outcome(executor.queue(command)),
                 QStringLiteral("ok: UDP command sent: %1 bytes to 127.0.0.1:%2").arg(kSecret.size() + 12).arg(receiver.port()));
        QTRY_COMPARE(receiver.received.size(), 1);
        QCOMPARE(receiver.received.first().mid(10), kSecret.toUtf8() + "\r\n");
        auto badFrame = command;
        badFrame.udpFrame = QStringLiteral("xyz");
        QCOMPARE(outcome(executor.queue(badFrame)), QStringLiteral("UDP command failed: Unknown UDP frame \"xyz\""));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kSecret), qPrintable(line));
    }

    // The line naming a command's ports is built and logged only when its
    // category asks for it, as it stands then.
    void executeLineOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("asked");
        QTest::newRow("by default") << QString() << true;
        QTest::newRow("turned off") << QStringLiteral("kelzo.layout.execute.info=false") << false;
    }
    void executeLineOnlyWhenAsked()
    {
        QFETCH(QString, rules);
        QFETCH(bool, asked);
        test::UdpReceiverPeer receiver;
        QVERIFY(receiver.isBound());
        CommandExecutor executor(nullptr, quickSettings());
        QLoggingCategory::setFilterRules(rules);
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        test::LogCapture log;
        const auto command = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("Power on"), Protocol::udp,
                                                   QStringLiteral("x"), PayloadFormat::string, std::nullopt,
                                                   std::nullopt);
        QCOMPARE(outcome(executor.queue(command, kLoopbackIp, receiver.port())),
                 QStringLiteral("ok: UDP command sent: 1 bytes to 127.0.0.1:%1").arg(receiver.port()));
        const QString line = QStringLiteral(
                                 "CommandExecutor.execute: command=\"Power on\", command.port=null, devicePort=%1, final port=%1")
                                 .arg(receiver.port());
        QCOMPARE(log.lines().contains(line), asked);
        QCOMPARE(log.contains(QStringLiteral("CommandExecutor.execute")), asked);
    }

    void replyWaitsAreNeverShort_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("reply wait") << R"({"response":{"waitAfterSendMs":100}})" << 100;
        // The reply is read after the wait, and the capture after another.
        QTest::newRow("reply wait with capture")
            << R"j({"response":{"waitAfterSendMs":100,"capturePattern":"(\\w+)","captureVariableId":"reply"}})j" << 200;
    }
    // A pooled TCP command with a reply wait takes at least that wait, each
    // time (the lower bound only: a loaded machine may take longer).
    void replyWaitsAreNeverShort()
    {
        QFETCH(QString, profile);
        QFETCH(int, waitMs);
        test::TcpPeer echo(test::TcpPeer::Echo);
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        textVariable(vars, QStringLiteral("reply"));
        CommandContext context;
        context.variables = &vars;
        const QByteArray profileText = profile.toUtf8();
        const auto command = tcpCommand(QStringLiteral("PING\n"), echo.port(), ConnectionStrategy::tcpPersistent,
                                        profileText.constData());
        for (int run = 0; run < 8; ++run) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(outcome(executor.queue(command, std::nullopt, std::nullopt, context)).startsWith(QStringLiteral("ok: ")));
            const qint64 tookNs = clock.nsecsElapsed();
            QVERIFY2(tookNs >= qint64(waitMs) * 1'000'000,
                     qPrintable(QStringLiteral("run %1 took %2 ms").arg(run).arg(double(tookNs) / 1e6)));
        }
    }

    // The pause after a command runs on a precise timer: a coarse one may end
    // it up to 5 % early, and the device that needs the pause gets less. An
    // executor that goes during a pause leaves nothing behind.
    void pausesArePrecise()
    {
        test::UdpReceiverPeer receiver;
        auto executor = std::make_unique<CommandExecutor>(nullptr, quickSettings());
        const auto udp = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("U"), Protocol::udp, QStringLiteral("x"),
                                               PayloadFormat::string, kLoopbackIp, receiver.port());
        QCOMPARE(CommandExecutor::pauseAfterMs(udp, std::nullopt), 10);
        const auto tcpSilent = std::make_unique<test::TcpPeer>(test::TcpPeer::Silent);
        const LayoutCommand slow = tcpCommand(QStringLiteral("a\n"), tcpSilent->port(), ConnectionStrategy::tcpOneshot,
                                              R"({"send":{"interCommandDelayMs":60000}})");
        QCOMPARE(CommandExecutor::pauseAfterMs(slow, std::nullopt), 60000);
        auto first = executor->queue(slow);
        MinimumWaitTimer *pause = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pause = executor->findChild<MinimumWaitTimer *>(QStringLiteral("pauseTimer"))), 10000);
        QCOMPARE(pause->timerType(), Qt::PreciseTimer);
        QVERIFY(pause->isActive());
        executor.reset();
    }

    // 1,000 commands over 9 TCP peers and a UDP receiver: each peer sees its
    // commands in order, callers are answered in queue order, and every
    // command is followed by its own pause.
    void longMixedQueueKeepsOrderAndPauses()
    {
        constexpr int kCommands = 1000;
        std::vector<std::unique_ptr<test::TcpPeer>> peers;
        for (int i = 0; i < 9; ++i)
            peers.push_back(std::make_unique<test::TcpPeer>(test::TcpPeer::Silent));
        test::UdpReceiverPeer receiver;
        QList<int> pauses;
        ExecutorSettings settings = quickSettings();
        settings.onPause = [&pauses](const LayoutCommand &, int pauseMs) { pauses.append(pauseMs); };
        CommandExecutor executor(nullptr, settings);

        QList<int> expectedPauses;
        QList<int> answered;
        std::vector<QCoro::Task<>> tasks;
        const auto track = [&answered](QCoro::Task<QString> task, int index) -> QCoro::Task<> {
            co_await std::move(task);
            answered.append(index);
        };
        for (int i = 0; i < kCommands; ++i) {
            const QString payload = QStringLiteral("%1\n").arg(i);
            const int peer = i % 10;
            if (peer == 9) {
                const auto udp = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("U"), Protocol::udp, payload,
                                                       PayloadFormat::string, kLoopbackIp, receiver.port());
                tasks.push_back(track(executor.queue(udp), i));
                expectedPauses.append(10);
            } else {
                const int delay = i % 3;
                const QByteArray profile = QStringLiteral(R"({"send":{"interCommandDelayMs":%1}})").arg(delay).toUtf8();
                tasks.push_back(track(executor.queue(tcpCommand(payload, peers[size_t(peer)]->port(),
                                                                ConnectionStrategy::tcpPersistent, profile.constData())),
                                      i));
                expectedPauses.append(delay);
            }
        }
        QCOMPARE(executor.queueLength(), kCommands - 1); // the first is already running
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), kCommands, 60000);
        QList<int> inOrder(kCommands);
        std::iota(inOrder.begin(), inOrder.end(), 0);
        QCOMPARE(answered, inOrder);
        QCOMPARE(pauses, expectedPauses);
        QCOMPARE(executor.tcpConnections().getConnectionStatuses().size(), 9);
        for (int peer = 0; peer < 10; ++peer) {
            QByteArray expected;
            for (int i = peer; i < kCommands; i += 10)
                expected += QByteArray::number(i) + '\n';
            if (peer == 9) {
                QTRY_COMPARE(receiver.received.size(), kCommands / 10);
                QCOMPARE(receiver.received.join(), expected);
            } else {
                QTRY_COMPARE(peers[size_t(peer)]->received(), expected);
            }
        }
        executor.tcpConnections().closeAll();
    }

    void refusalsAndRemoteKeys()
    {
        CommandExecutor executor(nullptr, quickSettings());
        auto command = tcpCommand(QStringLiteral("x"), 5000, std::nullopt);
        command.target = QString();
        QCOMPARE(outcome(executor.queue(command, QStringLiteral("10.0.0.1"))),
                 QStringLiteral("Cannot queue command \"Cmd\": No target IP specified. Command must have a target or "
                                "deviceIp must be provided."));
        QCOMPARE(executor.queueLength(), 0);
        auto remote = LayoutCommand::custom(QStringLiteral("r"), QStringLiteral("Vol"), Protocol::remote, QString(),
                                            PayloadFormat::string, std::nullopt, std::nullopt);
        remote.parameters = Json{{"remoteKey", "VolUp"}};
        QCOMPARE(outcome(executor.queue(remote)), QStringLiteral("Remote command \"Vol\": missing or invalid remoteKey"));
        remote.parameters = Json{{"remoteKey", "volUp"}};
        QCOMPARE(outcome(executor.queue(remote)),
                 QStringLiteral("Remote command \"Vol\": no hubId (set layout Remote Hub or parameters.hubId)"));
    }

    void dialogSteps()
    {
        test::SocatEchoPeer echo;
        if (!echo.isListening())
            QSKIP("socat is not installed (package socat)");
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        auto version = textVariable(vars, QStringLiteral("version"));
        QHash<QString, LayoutCommand> commands;
        commands.insert(QStringLiteral("hex"),
                        LayoutCommand::custom(QStringLiteral("hex"), QStringLiteral("Hex"), Protocol::tcp,
                                              QStringLiteral("41 42"), PayloadFormat::hex, QStringLiteral("10.9.9.9"), 1));
        TcpDialogRunner runner(&vars, commands, kLoopbackIp, echo.port(), executor.telnetConnections(),
                               executor.tcpConnections());
        const auto step = [](const char *type, Json parameters) {
            MacroStep s;
            s.stepType = QString::fromLatin1(type);
            s.parameters = std::move(parameters);
            return s;
        };
        test::LogCapture log;
        waitTask(runner.executeStep(step("tcpSend", Json{{"payload", "  version 4.2  "}, {"port", QString::number(echo.port())}})));
        QVERIFY(waitTask(executor.tcpConnections().waitForPattern(kLoopbackIp, echo.port(), QStringLiteral("4\\.2"), true, false, 3000)));
        // No CR LF on the TCP pool, the payload trimmed.
        QCOMPARE(executor.tcpConnections().peekResponseBuffer(kLoopbackIp, echo.port()), QStringLiteral("version 4.2"));
        waitTask(runner.executeStep(step("tcpSend", Json{{"commandId", "hex"}})));
        waitTask(runner.executeStep(step("tcpWaitFor", Json{{"pattern", "AB$"}, {"timeoutMs", 3000}})));
        QVERIFY(!log.contains(QStringLiteral("not seen on")));

        waitTask(runner.executeStep(step("tcpCapture", Json{{"captureVariableId", "version"}, {"capturePattern", "nomatch"},
                                                            {"clearBuffer", true}})));
        QCOMPARE(version->value(), Json());
        QCOMPARE(executor.tcpConnections().peekResponseBuffer(kLoopbackIp, echo.port()), QString());
        waitTask(runner.executeStep(step("tcpSend", Json{{"payload", "version 5.1"}, {"captureVariableId", "version"},
                                                         {"capturePattern", "version ([\\d.]+)"}, {"waitAfterSendMs", 300}})));
        QCOMPARE(version->value(), Json("5.1"));

        // A capture where nothing is pooled opens no connection.
        const quint16 unused = test::TcpPeer::closedPort();
        waitTask(runner.executeStep(step("tcpCapture", Json{{"captureVariableId", "version"}, {"port", unused}})));
        QCOMPARE(executor.tcpConnections().getConnectionStatuses().size(), 1);
        QCOMPARE(version->value(), Json("5.1"));

        TcpDialogRunner noTarget(&vars, {}, std::nullopt, std::nullopt, executor.telnetConnections(),
                                 executor.tcpConnections());
        waitTask(noTarget.executeStep(step("tcpDelay", Json{{"delayMs", 60000}})));
        QVERIFY(log.contains(QStringLiteral("TcpDialogRunner: no target for tcpDelay")));
        QVERIFY_THROWS_EXCEPTION(KelzoException,
                                 waitTask(runner.executeStep(step("tcpSend", Json{{"payload", "x"}, {"appendCrlf", "yes"}}))));
    }
};

QTEST_GUILESS_MAIN(TestLayoutExecPeer)
#include "tst_layout_exec_peer.moc"
