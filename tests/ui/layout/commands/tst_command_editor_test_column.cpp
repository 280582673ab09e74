// The command editor's test column driven through its widgets: the session
// settings put back after a Test, the prompt from the Received pane's
// selection, the login prelude, "Clear History", a Test over the open
// connection only for TCP, and the connection closed with the editor.
#include "core/layout/model/layout_model.h"
#include "peers/tcp_peer.h"
#include "support/quick_executor.h"
#include "test_column_host.h"
#include "ui/base/theme.h"

#include <QApplication>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Upper bound in milliseconds for waits that depend on the network or the command queue. The QTRY
// macros return as soon as their condition holds, so the size of the bound costs time only when a
// case fails.
constexpr int kColumnWaitMs = 20000;

// The Received pane holding a device's greeting, as a session leaves it.
void receiveGreeting(TestColumnHost &host)
{
    // The text has a line break in the middle and a blank after the prompt on purpose. The pane
    // shows CR and LF as one dot each, so it reads "Welcome..router# ", and the prompt has to be
    // picked out of that.
    host.pane()->addTcpReceived(QStringLiteral("Welcome\r\nrouter# "));
}

} // namespace

// Each case opens its own TestColumnHost with a filled CustomCommandPage::Inputs, works the
// widgets by object name and reads the outcome back from page->form() for settings and from pane()
// for log, timeline and connection. The theme is the one thing set up for all of them. The cases
// that use port 23 never turn on connectSwitch and pass no executor, so they need no peer.
class TestCommandEditorTestColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTheme(*qApp); }

    void sessionSettingsAreTheFormAtTheTest()
    {
        TcpPeer peer(TcpPeer::Echo);
        // Peer, executor and host are declared in this order because locals are destroyed in
        // reverse: the editor goes first, while the queue it was given by pointer and the
        // listening peer still exist.
        CommandExecutor executor(nullptr, quickSettings());
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(peer.port());
        inputs.executor = &executor;
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("moreOptionsToggle"));
        host.typeInForm(QStringLiteral("readyPatternField"), QStringLiteral("#"));
        host.typeInForm(QStringLiteral("requestTimeoutField"), QStringLiteral("3000"));
        host.clickNamed(QStringLiteral("testButton"));
        // Checked without waiting: the snapshot must exist when the click returns, so it holds the
        // form as it was at the start of the Test and not at its end.
        QVERIFY(host.pane()->lastTestSnapshot());
        QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isTesting(), kColumnWaitMs);
        // Once the Test is over, each setting is moved away from its tested value. Without that,
        // the comparisons below would pass even if the button did nothing.
        host.typeInForm(QStringLiteral("readyPatternField"), QStringLiteral("changed"));
        host.typeInForm(QStringLiteral("requestTimeoutField"), QStringLiteral("9000"));
        // Choosing a preset changes the connection strategy as well, here from tcpPersistent to
        // telnetPersistent. The next line confirms it, so that the restore has both values to
        // bring back.
        host.chooseInForm(QStringLiteral("tcpPresetDropdown"), QStringLiteral("Telnet CLI"));
        QCOMPARE(host.page->form().connectionStrategy, ConnectionStrategy::telnetPersistent);
        // The snapshot wins over the edited form: the timeout goes from 9000 back to 3000, and the
        // ready pattern from "changed" to "#".
        host.clickNamed(QStringLiteral("useTestSessionSettingsButton"));
        QCOMPARE(host.page->form().readyPattern, QStringLiteral("#"));
        QCOMPARE(host.page->form().requestTimeout, QStringLiteral("3000"));
        QCOMPARE(host.page->form().connectionStrategy, ConnectionStrategy::tcpPersistent);
        QCOMPARE(host.page->form().tcpPreset, TcpPreset::rawTcpLine);
        // The form's value and the widget's text are checked separately, as the form could be
        // restored while the field still shows "changed".
        QCOMPARE(host.formField<QLineEdit>(QStringLiteral("readyPatternField"))->text(), QStringLiteral("#"));
        QVERIFY(host.showsMessage(QStringLiteral("Applied settings from test session")));
    }

    // With no Test run there is no snapshot, and the same button derives the patterns from the
    // received text instead. "Password:" ends up in lower case, as both the ready pattern and the
    // reauth trigger.
    void sessionSettingsWithoutATestReadTheReceivedText()
    {
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(23);
        host.open(std::move(inputs));
        host.pane()->addTcpReceived(QStringLiteral("Password:"));
        host.clickNamed(QStringLiteral("useTestSessionSettingsButton"));
        QCOMPARE(host.page->form().readyPattern, QStringLiteral("password:"));
        QCOMPARE(host.page->form().reauthTrigger, QStringLiteral("password:"));
    }

    // An empty "message" means that no message is checked. The last two rows differ only in the
    // trigger present beforehand: a blank one is filled with the prompt, while "Username:" is left
    // alone. Without a selection both fields stay empty.
    void promptFromSelection_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QString>("triggerAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("no selection") << false << "" << "" << "" << "Select text in the Received pane first";
        QTest::newRow("selection, blank trigger") << true << "" << "router#" << "router#" << "";
        QTest::newRow("selection, trigger kept") << true << "Username:" << "router#" << "Username:" << "";
    }
    void promptFromSelection()
    {
        QFETCH(bool, select);
        QFETCH(QString, trigger);
        QFETCH(QString, ready);
        QFETCH(QString, triggerAfter);
        QFETCH(QString, message);
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        LayoutCommand command = loopbackTcpCommand(23);
        // An empty column stands for a command that has no trigger at all, hence nullopt and not
        // an empty string.
        command.reauthTriggerPattern = trigger.isEmpty() ? std::nullopt : std::optional<QString>(trigger);
        inputs.command = command;
        host.open(std::move(inputs));
        receiveGreeting(host);
        auto *received = host.columnWidget<QPlainTextEdit>(QStringLiteral("receivedPane"));
        // Pins what selectAll() will cover: one line with dots for the line break and a trailing
        // blank. The expected "router#" therefore shows that the greeting, the dots and the blank
        // are all dropped from the selection.
        QCOMPARE(received->toPlainText(), QStringLiteral("Welcome..router# "));
        if (select)
            received->selectAll();
        host.clickNamed(QStringLiteral("setPromptFromSelectionButton"));
        QCOMPARE(host.page->form().readyPattern, ready);
        QCOMPARE(host.page->form().reauthTrigger, triggerAfter);
        if (!message.isEmpty())
            QVERIFY(host.showsMessage(message));
    }

    // The first two rows reach the same action from two buttons and must end alike. The third
    // takes the login command away and expects the form to stay without a reauth command and
    // trigger.
    void loginPrelude_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("withLogin");
        QTest::addColumn<QString>("message");
        QTest::newRow("transport section") << "loginPreludeButton" << true << "Login prelude reauth command applied";
        QTest::newRow("test column") << "testLoginPreludeButton" << true << "Login prelude reauth command applied";
        QTest::newRow("no login command") << "testLoginPreludeButton" << false
                                          << "No login/auth TCP command found in layout. Create one first.";
    }
    void loginPrelude()
    {
        QFETCH(QString, button);
        QFETCH(bool, withLogin);
        QFETCH(QString, message);
        // The editor receives this layout by pointer, so it is declared before the host and
        // outlives it. The third row relies on the login command being at index 1 of its commands.
        LayoutModel layout = commandEditorLayout();
        if (!withLogin)
            layout.commands.removeAt(1);
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = sharedTcpCommand();
        inputs.layoutModel = &layout;
        host.open(std::move(inputs));
        host.clickNamed(button);
        QVERIFY(host.showsMessage(message));
        // value_or() turns an unset id into an empty string, so one comparison serves the rows
        // with and without a login command.
        QCOMPARE(host.page->form().reauthCommandId.value_or(QString()),
                 withLogin ? QStringLiteral("cmd-login") : QString());
        QCOMPARE(host.page->form().reauthTrigger, withLogin ? QStringLiteral("Username:") : QString());
    }

    void clearHistoryEmptiesEverything()
    {
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(23);
        host.open(std::move(inputs));
        // With nothing recorded there is nothing to clear, and the button stays hidden. The end of
        // the case expects this same state again.
        QVERIFY(!host.columnWidget<QPushButton>(QStringLiteral("clearHistoryButton"))->isVisible());
        host.clickNamed(QStringLiteral("testButton")); // no queue: the snapshot is taken, the error logged
        QTRY_VERIFY(!host.pane()->isTesting());
        // The second argument is the byte count of the sent text: six letters of "status" plus CR
        // and LF make 8.
        host.pane()->addTcpSent(QStringLiteral("status\r\n"), 8);
        receiveGreeting(host);
        // Log, timeline and panes must hold something before the click, otherwise finding them
        // empty afterwards would prove nothing.
        QVERIFY(host.logged(QStringLiteral("Error: ")));
        QVERIFY(host.columnWidget<QPlainTextEdit>(QStringLiteral("timelineBox"))->isVisible());
        host.clickNamed(QStringLiteral("clearHistoryButton"));
        // The pane keeps messages, timeline and snapshot apart, so each is checked on its own. The
        // boxes are then checked too, since a cleared store could still leave old text on screen.
        // With the snapshot gone, the pane is back to having no tested settings to restore.
        QVERIFY(host.pane()->messages().isEmpty());
        QVERIFY(host.pane()->timeline().isEmpty());
        QVERIFY(!host.pane()->lastTestSnapshot());
        // The box name is passed as the failure text, since the loop would otherwise not tell
        // which of the four kept its content.
        for (const char *box : {"sentPane", "receivedPane", "timelineBox", "testLogBox"})
            QVERIFY2(host.columnWidget<QPlainTextEdit>(QString::fromLatin1(box))->toPlainText().isEmpty(), box);
        QVERIFY(!host.columnWidget<QPlainTextEdit>(QStringLiteral("timelineBox"))->isVisible());
        QVERIFY(!host.columnWidget<QPushButton>(QStringLiteral("clearHistoryButton"))->isVisible());
    }

    // Switching verbose off drops details such as the "Protocol: " line, but the trigger pattern
    // and command id of a reauth are still logged. No executor is passed: the lines looked for
    // here do not depend on a transport's answer.
    void verboseOffKeepsTheReauthLines()
    {
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        LayoutCommand command = loopbackTcpCommand(23);
        command.reauthTriggerPattern = QStringLiteral("Username:");
        command.reauthCommandId = QStringLiteral("cmd-login");
        inputs.command = command;
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("verboseOutputCheck"));
        host.clickNamed(QStringLiteral("testButton"));
        QTRY_VERIFY(!host.pane()->isTesting());
        QVERIFY(!host.logged(QStringLiteral("Protocol: ")));
        QVERIFY(host.logged(QStringLiteral("Reauth trigger pattern: Username:")));
        QVERIFY(host.logged(QStringLiteral("Reauth command ID: cmd-login")));
    }

    // Compact mode narrows what the Received pane displays, not what is kept: after "one" and
    // "two" the pane shows only "two..", while the timeline and the messages still hold both.
    void compactShowsTheNewestOnly()
    {
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(23);
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("compactOutputCheck"));
        host.pane()->addTcpReceived(QStringLiteral("one"));
        host.pane()->addTcpReceived(QStringLiteral("two\r\n"));
        QCOMPARE(host.columnWidget<QPlainTextEdit>(QStringLiteral("receivedPane"))->toPlainText(),
                 QStringLiteral("two.."));
        QCOMPARE(host.pane()->timeline().entries().size(), 2);
        QCOMPARE(host.pane()->messages().size(), 2);
        // Only the end of the message is compared, because what stands in front of the bracket is
        // not fixed by this case.
        QVERIFY(host.pane()->messages().constLast().endsWith(QStringLiteral("] RX: two..")));
    }

    // The same Test button has two routes. With an open connection and TCP selected, it writes to
    // that connection; with UDP selected, it goes through the queue even though the connection is
    // still open.
    void testOverTheConnectionIsForTcpOnly()
    {
        TcpPeer peer(TcpPeer::Silent);
        CommandExecutor executor(nullptr, quickSettings());
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(peer.port());
        inputs.executor = &executor;
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("connectSwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(host.pane()->isConnected(), kColumnWaitMs);
        QCOMPARE(host.columnWidget<QCheckBox>(QStringLiteral("connectSwitch"))->text(), QStringLiteral("Connected"));
        host.clickNamed(QStringLiteral("testButton"));
        // Six payload bytes plus the CRLF give 8. The line is expected when the click returns,
        // whereas the arrival at the peer on the next line has to be waited for.
        QVERIFY(host.logged(QStringLiteral("Sent 8 bytes on persistent connection (CRLF applied).")));
        QTRY_COMPARE_WITH_TIMEOUT(peer.received(), QByteArray("status\r\n"), kColumnWaitMs);
        // The "Protocol: " line belongs to a Test through the queue, so its absence shows that the
        // open connection was used.
        QVERIFY(!host.logged(QStringLiteral("Protocol: ")));
        // The protocol changes while the connection stays up, so the route has to be chosen from
        // the form at each click and not once when connecting.
        host.chooseInForm(QStringLiteral("protocolDropdown"), QStringLiteral("UDP"));
        host.clickNamed(QStringLiteral("testButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!host.pane()->isTesting(), kColumnWaitMs);
        QVERIFY(host.logged(QStringLiteral("Protocol: UDP")));
        // Unchanged bytes at the TCP peer show that the UDP Test did not leak into the open
        // connection. The line after it shows that the Test did not close the connection either.
        QCOMPARE(peer.received(), QByteArray("status\r\n"));
        QVERIFY(host.pane()->isConnected());
    }

    void closingTheEditorClosesTheConnection()
    {
        TcpPeer peer(TcpPeer::Silent);
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(peer.port());
        host.open(std::move(inputs));
        host.clickNamed(QStringLiteral("connectSwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(host.pane()->isConnected(), kColumnWaitMs);
        // The client can report the connection before the peer has accepted it, so the peer's
        // count gets its own wait. Otherwise the count of closed connections below might start
        // from a session not yet seen.
        QTRY_COMPARE_WITH_TIMEOUT(peer.connections(), 1, kColumnWaitMs);
        // The log length is noted before closing, because leaving the editor must not add a
        // disconnect line to it.
        const int lines = int(host.pane()->messages().size());
        // The host is still in scope during the checks that follow, so it is Cancel itself that
        // must close the socket, not the destruction of the test's objects.
        host.clickNamed(QStringLiteral("cancelButton"));
        QTRY_COMPARE_WITH_TIMEOUT(peer.closedConnections(), 1, kColumnWaitMs);
        QCOMPARE(host.pane()->messages().size(), lines);
    }

    void adhocNeedsALineAndTcp_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty line") << "TCP" << "" << "Enter a line to send";
        QTest::newRow("other protocol") << "UDP" << "ping" << "Ad-hoc send is for TCP/telnet only";
    }
    void adhocNeedsALineAndTcp()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, line);
        QFETCH(QString, message);
        TestColumnHost host;
        CustomCommandPage::Inputs inputs;
        inputs.command = loopbackTcpCommand(23);
        host.open(std::move(inputs));
        auto *field = host.columnWidget<QLineEdit>(QStringLiteral("adhocField"));
        field->setText(line);
        host.chooseInForm(QStringLiteral("protocolDropdown"), protocol);
        // sendAdhoc() is called directly, so the refusal is checked in the method itself, whatever
        // the widgets would let through. A refusal is shown as a message and leaves the log empty.
        host.pane()->sendAdhoc();
        QVERIFY(host.showsMessage(message));
        QVERIFY(host.pane()->messages().isEmpty());
    }
};

QTEST_MAIN(TestCommandEditorTestColumn)
#include "tst_command_editor_test_column.moc"
