// The test column's rules without widgets: display text, the timeline and
// its byte counts, the test command of a form and the lines that describe
// it, the ad-hoc command, and the inferences from a test session.
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/command_test_run.h"
#include "core/layout/commands/tcp_test_config_inference.h"
#include "core/layout/commands/tcp_test_session_snapshot.h"
#include "core/layout/commands/tcp_test_session_timeline.h"
#include "core/layout/commands/tcp_text_decoder.h"
#include "support/command_editor_fixtures.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

CommandForm sessionForm(Protocol protocol = Protocol::tcp)
{
    CommandForm form;
    form.name = QStringLiteral("Cmd");
    form.target = QStringLiteral("10.0.0.5");
    form.payload = QStringLiteral("status");
    switchProtocol(form, protocol);
    return form;
}

LayoutCommand namedCommand(const QString &id, const QString &name, Protocol protocol = Protocol::tcp)
{
    return LayoutCommand::custom(id, name, protocol, QStringLiteral("x"), PayloadFormat::string,
                                 QStringLiteral("10.0.0.5"), 23);
}

} // namespace

class TestCommandEditorTestSession : public QObject
{
    Q_OBJECT

private slots:
    void asciiDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "OK >" << "OK >";
        QTest::newRow("cr lf") << "OK\r\n" << "OK..";
        QTest::newRow("tab") << "a\tb" << "a.b";
        QTest::newRow("non-ascii") << QString::fromUtf8("café ✓") << "caf. .";
        QTest::newRow("tilde and delete") << QStringLiteral("~\x7f") << "~.";
        QTest::newRow("empty") << "" << "";
    }
    void asciiDisplay()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(toAsciiDisplay(text), shown);
    }

    void logLineHasTheTime()
    {
        QCOMPARE(testLogLine(QStringLiteral("RX: ok\r\n"), QTime(7, 5, 9)), QStringLiteral("[07:05:09] RX: ok.."));
    }

    void timelineLines()
    {
        TcpTestSessionTimeline timeline;
        QCOMPARE(timeline.formatForDisplay(), QString());
        const QString reply = QString::fromUtf8("é!");
        timeline.addSent(QStringLiteral("status.."), 8);
        timeline.addReceived(toAsciiDisplay(reply), reply.size());
        QCOMPARE(timeline.entries().size(), 2);
        QCOMPARE(timeline.entries().at(1).byteCount, 2); // three bytes, two characters
        const QStringList lines = timeline.formatForDisplay().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        const QRegularExpression sent(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] → status\\.\\. \\(8 bytes\\)$"));
        const QRegularExpression received(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ← \\.! \\(2 bytes\\)$"));
        QVERIFY2(sent.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(received.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        QCOMPARE(lines.at(0).mid(1, 8), timeline.entries().at(0).formatTime());
        timeline.clear();
        QVERIFY(timeline.isEmpty());
    }

    void decoderKeepsSplitCharacters_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf8 split") << int(TcpPayloadEncoding::utf8) << QByteArray("caf\xC3") << QByteArray("\xA9!")
                                    << QString::fromUtf8("café!");
        QTest::newRow("utf8 malformed") << int(TcpPayloadEncoding::utf8) << QByteArray("a\xFF") << QByteArray("b")
                                        << QStringLiteral("a\uFFFDb");
        QTest::newRow("latin1") << int(TcpPayloadEncoding::latin1) << QByteArray("caf\xE9") << QByteArray("!")
                                << QString::fromUtf8("café!");
        QTest::newRow("ascii") << int(TcpPayloadEncoding::ascii) << QByteArray("caf\xE9") << QByteArray("!")
                               << QStringLiteral("caf\uFFFD!");
    }
    void decoderKeepsSplitCharacters()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, text);
        TcpTextDecoder decoder{TcpPayloadEncoding(encoding)};
        QString joined = decoder.decode(first);
        joined += decoder.decode(second);
        QCOMPARE(joined, text);
    }

    void nothingToTest_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("problem");
        QTest::newRow("tcp without payload") << int(Protocol::tcp) << "10.0.0.5" << " " << ""
                                             << "Please enter a payload to test";
        QTest::newRow("tcp with payload") << int(Protocol::tcp) << "" << "status" << "" << "";
        QTest::newRow("http without target") << int(Protocol::http) << "" << "" << ""
                                             << "Please enter a target URL or use advanced HTTP request";
        QTest::newRow("http without payload") << int(Protocol::http) << "http://h/x" << "" << "" << "";
        QTest::newRow("remote without payload") << int(Protocol::remote) << "" << "" << "" << "";
        QTest::newRow("wol with mac") << int(Protocol::wol) << "" << "" << "AA:BB:CC:DD:EE:FF" << "";
    }
    void nothingToTest()
    {
        QFETCH(int, protocol);
        QFETCH(QString, target);
        QFETCH(QString, payload);
        QFETCH(QString, mac);
        QFETCH(QString, problem);
        CommandForm form = sessionForm(Protocol(protocol));
        form.target = target;
        form.payload = payload;
        form.wolMac = mac;
        const std::optional<QString> found = testCommandProblem(form);
        QCOMPARE(found.value_or(QString()), problem);
        QCOMPARE(buildTestCommandFromForm(form).has_value(), problem.isEmpty());
    }

    void wolConfigurationErrorStopsTheTest()
    {
        CommandForm form = sessionForm(Protocol::wol);
        form.wolMac = QString();
        const std::optional<QString> problem = testCommandProblem(form);
        QVERIFY(problem);
        QCOMPARE(problem, wolConfigurationError(form));
    }

    void testCommandIsTheSavedCommand()
    {
        CommandForm form = sessionForm();
        form.payload = QStringLiteral("PWR ON\\r");
        form.reauthTrigger = QStringLiteral(" Username: ");
        form.reauthCommandId = QStringLiteral("cmd-login");
        const LayoutCommand command = *buildTestCommandFromForm(form);
        QCOMPARE(command.id, QStringLiteral("test"));
        QCOMPARE(command.name, QStringLiteral("Test Command"));
        QCOMPARE(command.payloadString, QStringLiteral("PWR ON\r"));
        QCOMPARE(command.reauthTriggerPattern, QStringLiteral("Username:"));
        QCOMPARE(testReauthLines(command),
                 (QStringList{"Reauth trigger pattern: Username:", "Reauth command ID: cmd-login"}));
    }

    void resolvedTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("deviceIp");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("command target") << "10.0.0.5" << "10.0.0.9" << "10.0.0.5";
        QTest::newRow("device address") << "" << "10.0.0.9" << "10.0.0.9";
        QTest::newRow("neither") << "" << "" << "127.0.0.1";
    }
    void resolvedTarget()
    {
        QFETCH(QString, target);
        QFETCH(QString, deviceIp);
        QFETCH(QString, resolved);
        CommandForm form = sessionForm();
        form.target = target;
        QCOMPARE(resolveTestTarget(*buildTestCommandFromForm(form), deviceIp), resolved);
    }

    void descriptiveLines_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("tcp") << int(Protocol::tcp) << ""
                             << QStringList{"Protocol: TCP", "Target: 10.0.0.5", "Port: 23",
                                            "Transport: Telnet CLI · persistent telnet · CRLF auto · utf8",
                                            "Payload: 6 chars", "Payload preview: status"};
        QTest::newRow("http") << int(Protocol::http) << ""
                              << QStringList{"Protocol: HTTP", "Target: http://10.0.0.5", "Port: 80",
                                             "Strategy: httpManaged", "Payload: 6 chars", "Payload preview: status"};
        QTest::newRow("udp") << int(Protocol::udp) << "7000"
                             << QStringList{"Protocol: UDP", "Target: 10.0.0.5", "Port: 7000", "Strategy: tcpPersistent",
                                            "Payload: 6 chars", "Payload preview: status"};
        QTest::newRow("remote") << int(Protocol::remote) << ""
                                << QStringList{"Protocol: REMOTE", "Target: 10.0.0.5", "Port: 0", "Payload: 6 chars",
                                               "Payload preview: status"};
        QTest::newRow("wol defaults") << int(Protocol::wol) << ""
                                      << QStringList{"Protocol: WOL", "MAC: AA:BB:CC:DD:EE:FF",
                                                     "Target IP: (broadcast only)", "Bind: (any IPv4)",
                                                     "Subnet prefix: /24", "Port: 9 (+7)"};
    }
    void descriptiveLines()
    {
        QFETCH(int, protocol);
        QFETCH(QString, port);
        QFETCH(QStringList, lines);
        CommandForm form = sessionForm(Protocol(protocol));
        form.port = port;
        if (form.protocol == Protocol::wol) {
            form.target = QString();
            form.wolMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        }
        const LayoutCommand command = *buildTestCommandFromForm(form);
        QCOMPARE(testDescriptionLines(command, resolveTestTarget(command, QString())), lines);
    }

    void payloadPreviewCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("200 whole") << 200 << false;
        QTest::newRow("201 cut") << 201 << true;
    }
    void payloadPreviewCut()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        const QString text(length, QLatin1Char('a'));
        const QString preview = payloadPreview(text);
        QCOMPARE(preview, cut ? QString(200, QLatin1Char('a')) + QStringLiteral("...") : text);
    }

    void adhocCommand()
    {
        CommandForm form = sessionForm();
        form.port = QStringLiteral("abc");
        form.reauthTrigger = QStringLiteral("Username:");
        form.reauthCommandId = QStringLiteral("cmd-login");
        form.tcpEncoding = TcpPayloadEncoding::latin1;
        const TestEndpoint endpoint = testConnectionEndpoint(form, QStringLiteral("10.0.0.9"));
        QCOMPARE(endpoint.host, QStringLiteral("10.0.0.5"));
        QCOMPARE(endpoint.port, 23);
        const LayoutCommand command = buildAdhocCommand(form, QStringLiteral(" show\\n"), endpoint);
        QCOMPARE(command.id, QStringLiteral("adhoc"));
        QCOMPARE(command.name, QStringLiteral("Ad-hoc"));
        QCOMPARE(command.payloadString, QStringLiteral(" show\n"));
        QCOMPARE(command.target, QStringLiteral("10.0.0.5"));
        QCOMPARE(command.port, 23);
        QCOMPARE(command.tcpEncoding, QStringLiteral("latin1"));
        QVERIFY(!command.reauthTriggerPattern);
        QVERIFY(!command.reauthCommandId);
    }

    void connectionHost_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("deviceIp");
        QTest::addColumn<QString>("host");
        QTest::newRow("target trimmed") << " 10.0.0.5 " << "10.0.0.9" << "10.0.0.5";
        QTest::newRow("device address") << "" << "10.0.0.9" << "10.0.0.9";
        QTest::newRow("no device address") << "" << QString() << "127.0.0.1";
        QTest::newRow("empty device address") << "" << "" << "";
    }
    void connectionHost()
    {
        QFETCH(QString, target);
        QFETCH(QString, deviceIp);
        QFETCH(QString, host);
        CommandForm form = sessionForm();
        form.target = target;
        QCOMPARE(testConnectionEndpoint(form, deviceIp).host, host);
    }

    void reauthTriggerFromReceived_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("username") << "Welcome\r\nUsername: " << "username:";
        QTest::newRow("user name first") << "Password: User Name:" << "user name:";
        QTest::newRow("password") << "PASSWORD:" << "password:";
        QTest::newRow("login") << "router login: " << "login:";
        QTest::newRow("notauth") << "{\"error\":\"NotAuth\"}" << "notauth";
        QTest::newRow("nothing") << "router# " << "";
    }
    void reauthTriggerFromReceived()
    {
        QFETCH(QString, text);
        QFETCH(QString, trigger);
        QCOMPARE(inferReauthTriggerFromReceived(text).value_or(QString()), trigger);
    }

    void snapshotFromSession_data()
    {
        QTest::addColumn<QString>("ready");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("expectedReady");
        QTest::addColumn<QString>("expectedTrigger");
        QTest::newRow("prompt fills both") << "" << "" << "Password:" << "password:" << "password:";
        QTest::newRow("trigger kept") << "" << "notAuth" << "login: " << "login:" << "notAuth";
        QTest::newRow("indicator already set") << ">" << "" << "Password:" << ">" << "";
        QTest::newRow("blank received") << "" << "" << "  " << "" << "";
        QTest::newRow("no prompt") << "" << "" << "OK" << "" << "";
    }
    void snapshotFromSession()
    {
        QFETCH(QString, ready);
        QFETCH(QString, trigger);
        QFETCH(QString, received);
        QFETCH(QString, expectedReady);
        QFETCH(QString, expectedTrigger);
        CommandForm form = sessionForm();
        form.readyPattern = ready;
        form.reauthTrigger = trigger;
        form.connectionStrategy = ConnectionStrategy::tcpPersistent;
        const TcpTestSessionSnapshot snapshot = editorTcpSnapshot(form, received);
        QCOMPARE(snapshot.telnetReadyPattern.value_or(QString()), expectedReady);
        QCOMPARE(snapshot.reauthTriggerPattern.value_or(QString()), expectedTrigger);
        QCOMPARE(snapshot.connectionStrategy, ConnectionStrategy::tcpPersistent);
        QCOMPARE(snapshot.preset, TcpPreset::telnetCli);
    }

    void snapshotWithoutPresetOrStrategy()
    {
        const LayoutCommand command = namedCommand(QStringLiteral("c"), QStringLiteral("C"));
        TcpTestSessionSnapshot bare;
        const TcpTestSessionSnapshot prompted = inferSnapshotFromTestSession(command, bare, QStringLiteral("login:"));
        QCOMPARE(prompted.preset, TcpPreset::telnetCli);
        QCOMPARE(prompted.connectionStrategy, ConnectionStrategy::telnetPersistent);
        LayoutCommand raw = command;
        raw.port = 4000;
        raw.connectionStrategy = ConnectionStrategy::tcpOneshot;
        const TcpTestSessionSnapshot quiet = inferSnapshotFromTestSession(raw, bare, QStringLiteral("OK"));
        QCOMPARE(quiet.preset, inferTcpPreset(raw, 4000));
        QVERIFY(!quiet.connectionStrategy);
    }

    void snapshotBackIntoTheForm()
    {
        CommandForm form = sessionForm();
        form.readyPattern = QStringLiteral("#");
        form.requestTimeout = QStringLiteral("soon");
        form.appendCrlf = true;
        TcpTestSessionSnapshot snapshot = editorTcpSnapshot(form, QString());
        QCOMPARE(snapshot.requestTimeoutMs, 5000);
        snapshot.appendCrlf.reset();
        snapshot.transportProfileJson = QStringLiteral("{\"version\":1}");
        CommandForm changed = sessionForm();
        changed.readyPattern = QStringLiteral("other");
        applyTcpSnapshotToForm(changed, snapshot);
        QCOMPARE(changed.readyPattern, QStringLiteral("#"));
        QCOMPARE(changed.requestTimeout, QStringLiteral("5000"));
        QVERIFY(!changed.appendCrlf);
        QVERIFY(changed.useAdvancedTcpProfile);
        QCOMPARE(changed.tcpProfileText, QStringLiteral("{\"version\":1}"));
    }

    void promptFromSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("empty") << "  \n " << "";
        QTest::newRow("prompt run") << "Welcome..\nrouter# " << "router#";
        QTest::newRow("run after brackets") << "router(config)# " << "#";
        QTest::newRow("last line with a run") << "switch>\n\n" << "switch>";
        QTest::newRow("short line without a run") << "Ready ." << "Ready .";
        QTest::newRow("long lines, last 40") << QString(30, QLatin1Char('-')) + QStringLiteral(" ") + QString(50, QLatin1Char('.'))
                                             << QString(40, QLatin1Char('.'));
        QTest::newRow("long line before a short one") << QString(60, QLatin1Char('.')) + QStringLiteral("\nok.")
                                                      << "ok.";
        QTest::newRow("run too long") << QString(41, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
    }
    void promptFromSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QString, prompt);
        QCOMPARE(inferPromptFromSelection(selection).value_or(QString()), prompt);
    }

    void loginPrelude_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("first in layout order") << QStringList{"Power", "Auth step", "Login"}
                                               << QStringList{"tcp", "tcp", "tcp"} << "" << "c1";
        QTest::newRow("any case") << QStringList{"Send CREDENTIALS"} << QStringList{"tcp"} << "" << "c0";
        QTest::newRow("skips the edited command") << QStringList{"Login", "Relogin"} << QStringList{"tcp", "tcp"}
                                                  << "c0" << "c1";
        QTest::newRow("skips other protocols") << QStringList{"Login", "Auth"} << QStringList{"http", "tcp"} << ""
                                               << "c1";
        QTest::newRow("none") << QStringList{"Power", "Login"} << QStringList{"tcp", "udp"} << "" << "";
    }
    void loginPrelude()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, protocols);
        QFETCH(QString, edited);
        QFETCH(QString, suggested);
        QList<LayoutCommand> commands;
        for (int i = 0; i < names.size(); ++i)
            commands << namedCommand(QStringLiteral("c%1").arg(i), names.at(i),
                                     protocols.at(i) == "tcp"    ? Protocol::tcp
                                     : protocols.at(i) == "http" ? Protocol::http
                                                                 : Protocol::udp);
        const std::optional<QString> editedId = edited.isEmpty() ? std::nullopt : std::optional<QString>(edited);
        QCOMPARE(suggestLoginPreludeCommandId(commands, editedId).value_or(QString()), suggested);
    }

    void loginPreludeKeepsATrigger_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("after");
        QTest::newRow("blank") << " " << "Username:";
        QTest::newRow("set") << "Password:" << "Password:";
    }
    void loginPreludeKeepsATrigger()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, after);
        CommandForm form = sessionForm();
        form.reauthTrigger = trigger;
        const QList<LayoutCommand> commands{namedCommand(QStringLiteral("cmd-login"), QStringLiteral("Login"))};
        QCOMPARE(applyLoginPrelude(form, commands, std::nullopt), LoginPreludeOutcome::applied);
        QCOMPARE(form.reauthCommandId, QStringLiteral("cmd-login"));
        QCOMPARE(form.reauthTrigger, after);
        CommandForm none = sessionForm();
        QCOMPARE(applyLoginPrelude(none, {}, std::nullopt), LoginPreludeOutcome::noneFound);
        QCOMPARE(none, sessionForm());
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorTestSession)
#include "tst_command_editor_test_session.moc"
