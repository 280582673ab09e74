// The command editor's test column against socat's echo: "Test" and the
// ad-hoc one-shot through the command queue, a session over the editor's
// own connection, a refused port, and the pictures of a TCP session and an
// HTTP test log.
#include "core/layout/model/layout_model.h"
#include "peers/socat_echo_peer.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "support/quick_executor.h"
#include "test_column_host.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// The bound has to stay well above the 1500 ms ready wait set in telnetConnection(), which one of
// its rows sits out in full.
constexpr int kEchoWaitMs = 20000;

} // namespace

// The cases cover the two ways out of the editor: the command queue, when an executor is passed,
// and the editor's own connection, opened with connectSwitch. Each case starts the peer it needs
// and checks that it listens before opening the editor, so a peer that failed to start is not
// mistaken for a fault of the column.
class TestCommandEditorTestColumnPeer : public QObject
{
    Q_OBJECT

private slots:
    // A QSKIP here skips the whole class, including the cases that do not talk to socat.
    void initTestCase()
    {
        applyTheme(*qApp);
        if (SocatEchoPeer::socatPath().isEmpty())
            QSKIP("socat is not installed");
    }

    void testAndAdhocGoThroughTheQueue()
    {
        SocatEchoPeer echo;
        QVERIFY(echo.isListening());
        CommandExecutor executor(nullptr, quickSettings());
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        // connectSwitch is never clicked in this case, so both sends have to go through the
        // executor.
        inputs.command = loopbackTcpCommand(echo.port());
        inputs.executor = &executor;
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("testButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isTesting(), kEchoWaitMs);
        // The queue answers with its transport's result text, recorded as received.
        QVERIFY2(host.logged(QStringLiteral("Success: TCP command sent")), qPrintable(host.pane()->messages().join('\n')));
        QVERIFY(host.logged(QStringLiteral("Transport: Raw TCP line")));
        QVERIFY(host.columnWidget<QPlainTextEdit>(QStringLiteral("receivedPane"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("TCP command sent")));
        // Sent only after the Test has finished, so the two answers cannot mix. The ad-hoc result
        // is told apart by its "Ad-hoc (oneshot): " prefix.
        host.typeAdhoc(QStringLiteral("ping"));
        QTRY_VERIFY_WITH_TIMEOUT(host.logged(QStringLiteral("Ad-hoc (oneshot): TCP command sent")), kEchoWaitMs);
        // Two sends but one timeline entry: the Test's answer is recorded there, while the ad-hoc
        // one-shot appears only in the log.
        QCOMPARE(host.pane()->timeline().entries().size(), 1);
    }

    // The same button does two things. A stored command is run as saved and logged with "(saved)";
    // a command that was never stored has nothing saved to run, so the button falls back to an
    // ordinary Test of the form.
    void testAsSaved_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("logged");
        QTest::newRow("stored TCP command") << true << "Success (saved): TCP command sent";
        QTest::newRow("new command runs Test") << false << "Success: TCP command sent";
    }
    void testAsSaved()
    {
        QFETCH(bool, stored);
        QFETCH(QString, logged);
        SocatEchoPeer echo;
        QVERIFY(echo.isListening());
        CommandExecutor executor(nullptr, quickSettings());
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        if (stored)
            inputs.command = loopbackTcpCommand(echo.port());
        inputs.executor = &executor;
        host.open(std::move(inputs));
        // Without a stored command the form starts without the peer's address, so target, port,
        // preset and payload are entered by hand to describe the same "status" line to the same
        // echo.
        if (!stored) {
            host.typeInForm(QStringLiteral("targetField"), QStringLiteral("127.0.0.1"));
            host.typeInForm(QStringLiteral("portField"), QString::number(echo.port()));
            host.chooseInForm(QStringLiteral("tcpPresetDropdown"), QStringLiteral("Raw TCP line"));
            auto *payload = host.formField<QPlainTextEdit>(QStringLiteral("payloadField"));
            payload->setFocus();
            QTest::keyClicks(payload, QStringLiteral("status"));
        }
        host.clickNamed(QStringLiteral("testAsSavedButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isTesting(), kEchoWaitMs);
        QVERIFY2(host.logged(logged), qPrintable(host.pane()->messages().join('\n')));
        // Snapshot and timeline tell the two routes apart beyond the log text: the ordinary Test
        // leaves both, the saved run leaves neither.
        QCOMPARE(host.pane()->lastTestSnapshot().has_value(), !stored);
        QCOMPARE(host.pane()->timeline().isEmpty(), stored);
    }

    // Both rows talk to the same daemon. Without a pattern the handshake is enough to be
    // connected; with a required pattern that never comes, the attempt must end unconnected and
    // say why.
    void telnetConnection_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("notice");
        QTest::newRow("handshake, no pattern") << "" << true << "";
        QTest::newRow("required pattern missing")
            << "nomatch" << false << "RX: Ready pattern \"nomatch\" not seen; connection not established.";
    }
    void telnetConnection()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, connected);
        QFETCH(QString, notice);
        if (TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        // The script is declared before the daemon that runs its program, so it is destroyed after
        // it.
        TelnetLoginScript script;
        TelnetdPeer daemon(script.program(QStringLiteral("READY> "), 5));
        QVERIFY(daemon.isListening());
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        LayoutCommand command = loopbackTcpCommand(daemon.port());
        command.connectionStrategy = ConnectionStrategy::telnetPersistent;
        command.tcpPreset = QStringLiteral("telnetCli");
        // The one column sets two fields: an empty pattern gives no pattern and no requirement,
        // any other text gives both.
        command.telnetReadyPattern = pattern.isEmpty() ? std::nullopt : std::optional<QString>(pattern);
        command.telnetRequireReady = !pattern.isEmpty();
        inputs.command = command;
        host.open(std::move(inputs));
        // Shortens the wait for the ready pattern, which the "nomatch" row has to sit out. It must
        // be set before the click that starts connecting.
        PersistentTestSocket::Timings timings;
        timings.readyWaitMs = 1500;
        host.pane()->setConnectionTimings(timings);
        host.clickNamed(QStringLiteral("connectSwitch"));
        QVERIFY(host.logged(QStringLiteral("Waiting for telnet handshake...")));
        // Waits for the attempt to end either way and only then compares the outcome. Waiting for
        // isConnected() would run into the timeout in the row that is meant to fail.
        QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isConnecting(), kEchoWaitMs);
        QCOMPARE(host.pane()->isConnected(), connected);
        const QString where = QStringLiteral("127.0.0.1:%1").arg(daemon.port());
        QCOMPARE(host.logged(QStringLiteral("Connected to ") + where + QStringLiteral(" (handshake complete)")),
                 connected);
        // Expected in both rows: what the daemon sent stays visible even if the connection is then
        // given up, so the user can see which prompt to use as a pattern.
        QVERIFY(host.columnWidget<QPlainTextEdit>(QStringLiteral("receivedPane"))
                    ->toPlainText()
                    .contains(QStringLiteral("READY> ")));
        if (!notice.isEmpty())
            QVERIFY(host.logged(notice));
        QCOMPARE(host.columnWidget<QCheckBox>(QStringLiteral("connectSwitch"))->text(),
                 connected ? QStringLiteral("Connected") : QStringLiteral("Connect"));
    }

    void refusedPortLogsAConnectionError()
    {
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        // The case rests on nobody listening at this port, so that the connection attempt is
        // refused.
        inputs.command = loopbackTcpCommand(TcpPeer::closedPort());
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("connectSwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(host.logged(QStringLiteral("Connection error: ")), kEchoWaitMs);
        auto *toggle = host.columnWidget<QCheckBox>(QStringLiteral("connectSwitch"));
        // The click had switched the toggle on. After the error it must be off, enabled and
        // labelled "Connect" again, so that another attempt can be made.
        QVERIFY(!toggle->isChecked());
        QVERIFY(toggle->isEnabled());
        QCOMPARE(toggle->text(), QStringLiteral("Connect"));
    }

    void looks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void looks()
    {
        QFETCH(QSize, size);
        // Gives each size its own picture files, for example "_800x600" for QSize(800, 600).
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        SocatEchoPeer echo;
        QVERIFY(echo.isListening());
        // Declared outside the two blocks because both editors use it. Each block ends by
        // destroying its host, so the TCP session is gone before the HTTP editor opens.
        CommandExecutor executor(nullptr, quickSettings());
        {
            TestColumnHost host;
            CustomCommandPage::Inputs inputs;
            inputs.command = loopbackTcpCommand(echo.port());
            inputs.executor = &executor;
            host.open(std::move(inputs), size);
            host.clickNamed(QStringLiteral("connectSwitch"));
            QTRY_VERIFY_WITH_TIMEOUT(host.pane()->isConnected(), kEchoWaitMs);
            host.clickNamed(QStringLiteral("testButton"));
            // The sent line and its echo make two entries, and the ad-hoc line below brings them
            // to four. The comparison is >= because an echo may arrive in more than one piece.
            QTRY_VERIFY_WITH_TIMEOUT(host.pane()->timeline().entries().size() >= 2, kEchoWaitMs);
            // The doubled backslash in the source types a backslash and the letter n, not a line
            // break. The Sent pane is expected to show these two characters as typed, on a line
            // after "status..", whose dots are its CR and LF.
            host.typeAdhoc(QStringLiteral("show version\\n"));
            QTRY_VERIFY_WITH_TIMEOUT(host.pane()->timeline().entries().size() >= 4, kEchoWaitMs);
            QCOMPARE(host.columnWidget<QPlainTextEdit>(QStringLiteral("sentPane"))->toPlainText(),
                     QStringLiteral("status..\nshow version\\n"));
            QVERIFY(host.columnWidget<QPlainTextEdit>(QStringLiteral("timelineBox"))->isVisible());
            host.revealColumn();
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_tcp_test_session") + suffix);
        }
        {
            TestColumnHost host;
            CustomCommandPage::Inputs inputs;
            // The URL points at a port without a listener, so the case needs no HTTP server.
            inputs.command = LayoutCommand::custom(
                QStringLiteral("cmd-http"), QStringLiteral("Power"), Protocol::http, QString(), PayloadFormat::string,
                QStringLiteral("http://127.0.0.1:%1/power/on").arg(TcpPeer::closedPort()), std::nullopt);
            inputs.executor = &executor;
            host.open(std::move(inputs), size);
            // For HTTP the log is visible as soon as the editor opens, while the Sent pane, which
            // belongs to TCP sessions, stays hidden.
            QVERIFY(host.columnWidget<QPlainTextEdit>(QStringLiteral("testLogBox"))->isVisible());
            QVERIFY(!host.columnWidget<QPlainTextEdit>(QStringLiteral("sentPane"))->isVisible());
            host.clickNamed(QStringLiteral("testButton"));
            QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isTesting(), kEchoWaitMs);
            QVERIFY(host.logged(QStringLiteral("Strategy: httpOneshot")));
            // Either outcome is accepted: what matters is that the run ends and leaves a result
            // line in the log for the picture.
            QVERIFY(host.logged(QStringLiteral("Error: ")) || host.logged(QStringLiteral("Success: ")));
            host.revealColumn();
            saveScreenshot(host.page.get(), QStringLiteral("command_editor_http_test_log") + suffix);
        }
    }
};

QTEST_MAIN(TestCommandEditorTestColumnPeer)
#include "tst_command_editor_test_column_peer.moc"
