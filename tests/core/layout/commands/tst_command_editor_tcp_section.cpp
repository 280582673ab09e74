// The TCP transport section's model: presets, the draft and profile of a
// form, the advanced profile text and its sync, the banner rule, the
// strategy dropdown correction and the re-authentication choices.
#include "core/common/value_helpers.h"
#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/tcp_profile_form.h"
#include "support/command_editor_fixtures.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Gives the three states of the setting as text, so a data column can hold "unset" as a value
// distinct from "off" and a failed comparison prints readable words.
QString crlfText(std::optional<bool> value)
{
    return value ? (*value ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("unset");
}

// A form with only name, target and payload set. The port stays blank and everything else keeps
// the form's defaults, which several tests below rely on.
CommandForm tcpForm()
{
    CommandForm form;
    form.name = QStringLiteral("Cmd");
    form.target = QStringLiteral("10.0.0.5");
    form.payload = QStringLiteral("status");
    return form;
}

} // namespace

class TestCommandEditorTcpSection : public QObject
{
    Q_OBJECT

private slots:
    // The telnet preset fills in port 23 only when the port is blank: "" becomes 23, but 2323
    // stays. The other presets leave the port alone. The custom preset keeps the strategy yet
    // still turns CR LF from on to unset.
    void presets_data()
    {
        QTest::addColumn<TcpPreset>("preset");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<QString>("crlf");
        QTest::addColumn<QString>("expectedPort");
        // The form starts with CR LF on, strategy tcpOneshot, encoding latin1.
        QTest::newRow("telnet cli, blank port") << TcpPreset::telnetCli << "" << "telnetPersistent" << "on" << "23";
        QTest::newRow("telnet cli keeps a port") << TcpPreset::telnetCli << "2323" << "telnetPersistent" << "on"
                                                 << "2323";
        QTest::newRow("raw text") << TcpPreset::rawTcpText << "" << "tcpPersistent" << "off" << "";
        QTest::newRow("raw line") << TcpPreset::rawTcpLine << "4001" << "tcpPersistent" << "on" << "4001";
        QTest::newRow("binary hex") << TcpPreset::binaryHex << "" << "tcpOneshot" << "off" << "";
        QTest::newRow("custom keeps the strategy") << TcpPreset::custom << "" << "tcpOneshot" << "unset" << "";
    }
    void presets()
    {
        QFETCH(TcpPreset, preset);
        QFETCH(QString, port);
        QFETCH(QString, strategy);
        QFETCH(QString, crlf);
        QFETCH(QString, expectedPort);
        // The starting values are picked to show what a preset touches. Encoding latin1 must turn
        // into utf8 for every preset, while the ready pattern, the ready requirement and the
        // timeout belong to the user and must come through unchanged.
        CommandForm form = tcpForm();
        form.port = port;
        form.appendCrlf = true;
        form.connectionStrategy = ConnectionStrategy::tcpOneshot;
        form.tcpEncoding = TcpPayloadEncoding::latin1;
        form.readyPattern = QStringLiteral("login:");
        form.telnetRequireReady = true;
        form.requestTimeout = QStringLiteral("800");
        applyTcpPreset(form, preset);
        QCOMPARE(form.tcpPreset, preset);
        QCOMPARE(connectionStrategyName(*form.connectionStrategy), strategy);
        QCOMPARE(crlfText(form.appendCrlf), crlf);
        QCOMPARE(form.tcpEncoding, TcpPayloadEncoding::utf8);
        QCOMPARE(form.port, expectedPort);
        QCOMPARE(form.readyPattern, QStringLiteral("login:"));
        QVERIFY(form.telnetRequireReady);
        QCOMPARE(form.requestTimeout, QStringLiteral("800"));
    }

    // The banner needs both a raw TCP strategy and a port that is 23 or no number at all. So "abc"
    // counts like a blank port and shows it, while 4001 hides it, and so does a telnet strategy on
    // port 23.
    void banner_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<bool>("shown");
        QTest::newRow("23 raw persistent") << "23" << "tcpPersistent" << true;
        QTest::newRow("blank raw oneshot") << "" << "tcpOneshot" << true;
        QTest::newRow("not a number counts as none") << "abc" << "tcpPersistent" << true;
        QTest::newRow("telnet strategy") << "23" << "telnetOneshot" << false;
        QTest::newRow("other port") << "4001" << "tcpPersistent" << false;
    }
    void banner()
    {
        QFETCH(QString, port);
        QFETCH(QString, strategy);
        QFETCH(bool, shown);
        CommandForm form = tcpForm();
        form.port = port;
        form.tcpPreset = TcpPreset::rawTcpText;
        form.connectionStrategy = connectionStrategyFromName(strategy);
        QCOMPARE(showsTelnetBanner(form), shown);
        // Applying the telnet preset has to make the banner go away. It does so through the
        // strategy, which becomes telnetPersistent, as the port may still be 23 afterwards.
        if (shown) {
            applyTcpPreset(form, TcpPreset::telnetCli);
            QVERIFY(!showsTelnetBanner(form));
        }
    }

    // A draft is built even from fields that cannot be read: the port "x23" gives no port and the
    // timeout "soon" falls back to 5000. The re-authentication trigger and command are set in the
    // form but must not reach the draft.
    void draftWithoutANumberPort()
    {
        CommandForm form = tcpForm();
        form.port = QStringLiteral("x23");
        form.requestTimeout = QStringLiteral("soon");
        // In memory this is three characters: a, a backslash and r. The draft decodes the escape,
        // so its payload string is two characters long, an a and a carriage return.
        form.payload = QStringLiteral("a\\r");
        form.reauthTrigger = QStringLiteral("Username:");
        form.reauthCommandId = QStringLiteral("cmd-login");
        // Blanks around the pattern are trimmed, so only ">" remains in the draft.
        form.readyPattern = QStringLiteral("  > ");
        const LayoutCommand draft = buildDraftTcpCommand(form, PayloadFormat::string, Protocol::tcp);
        QCOMPARE(draft.id, QStringLiteral("draft"));
        QCOMPARE(draft.port, std::optional<qint64>());
        QCOMPARE(draft.requestTimeout, qint64(5000));
        QCOMPARE(draft.payloadString, std::optional<QString>(QStringLiteral("a\r")));
        QCOMPARE(draft.telnetReadyPattern, std::optional<QString>(QStringLiteral(">")));
        QCOMPARE(draft.reauthTriggerPattern, std::optional<QString>());
        QCOMPARE(draft.reauthCommandId, std::optional<QString>());
        // The payload passed here replaces the form's text. Spaces are dropped and digits put in
        // upper case, so "0a 0" becomes "0A0". Only the complete pair 0A turns into a byte, a line
        // feed; the single digit left over adds nothing to the payload string.
        const LayoutCommand hex = buildDraftTcpCommand(form, PayloadFormat::hex, Protocol::tcp, QStringLiteral("0a 0"));
        QCOMPARE(hex.payload, QStringLiteral("0A0"));
        QCOMPARE(hex.payloadString, std::optional<QString>(QStringLiteral("\n")));
    }

    // Only the ready pattern and its requirement are set here, so the other parts of the text show
    // the form's defaults: telnet preset, persistent telnet strategy, automatic CR LF and utf8.
    void summaryChip()
    {
        CommandForm form = tcpForm();
        form.readyPattern = QStringLiteral("login:");
        form.telnetRequireReady = true;
        const QString chip = summaryChipText(buildTcpProfileFromForm(form));
        QCOMPARE(chip, QStringLiteral("Telnet CLI · persistent telnet · CRLF auto · utf8 · prompt: required"));
    }

    // The profile text replaces the fields as a whole. Settings it does not mention go back to
    // their defaults and do not keep what the form had, which is why the form starts with CR LF
    // on, ascii and a required prompt. An absent CR LF setting becomes unset, which is not the
    // same as off.
    void syncWithoutAppendCrlfGivesUnset()
    {
        CommandForm form = tcpForm();
        form.appendCrlf = true;
        form.tcpEncoding = TcpPayloadEncoding::ascii;
        form.telnetRequireReady = true;
        form.tcpProfileText = QStringLiteral(
            R"({"version":1,"preset":"rawTcpLine","connection":{"strategy":"tcpOneshot"},
                "ready":{"pattern":"#","timeoutMs":1500},"reauth":{"triggerPattern":"Password:","commandId":"cmd-login"}})");
        // An empty result means the text was taken over without an error.
        QCOMPARE(syncTcpFieldsFromAdvancedProfile(form), std::optional<QString>());
        QCOMPARE(form.tcpPreset, TcpPreset::rawTcpLine);
        QCOMPARE(form.connectionStrategy, std::optional(ConnectionStrategy::tcpOneshot));
        QCOMPARE(crlfText(form.appendCrlf), QStringLiteral("unset"));
        QCOMPARE(form.tcpEncoding, TcpPayloadEncoding::utf8);
        QVERIFY(!form.telnetRequireReady);
        QCOMPARE(form.readyPattern, QStringLiteral("#"));
        // The profile has the timeout as a number of milliseconds, the form as text: 1500 becomes
        // "1500".
        QCOMPARE(form.requestTimeout, QStringLiteral("1500"));
        QCOMPARE(form.reauthTrigger, QStringLiteral("Password:"));
        QCOMPARE(form.reauthCommandId, std::optional<QString>(QStringLiteral("cmd-login")));
    }

    // Text that cannot be used falls into two groups. Blank text and JSON that is no object are
    // passed over silently, while broken JSON and a value of the wrong type return an error
    // message. The form must stay as it was in both.
    void syncRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reportsError");
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("not an object") << "[1,2]" << false;
        QTest::newRow("not json") << "{\"send\":" << true;
        QTest::newRow("wrong type") << R"({"ready":{"require":"yes"}})" << true;
    }
    void syncRefusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, reportsError);
        CommandForm form = tcpForm();
        form.appendCrlf = true;
        form.tcpProfileText = text;
        // The copy is compared with the whole form after the call, so a field changed before the
        // error was noticed would fail the test.
        const CommandForm before = form;
        // Qt Test fails a test whose announced message never arrives, so each message is announced
        // only for the rows that cause it, and before the call. Broken JSON logs both messages;
        // the wrong type decodes well and logs only the second.
        if (text.startsWith(QLatin1String("{\"send\":")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to decode JSON"));
        if (reportsError)
            QTest::ignoreMessage(QtInfoMsg,
                                 QRegularExpression("^TcpTransportProfile: sync from advanced JSON failed: "));
        QCOMPARE(syncTcpFieldsFromAdvancedProfile(form).has_value(), reportsError);
        QCOMPARE(form, before);
    }

    // Switching the advanced profile on writes the text from the fields, and switching it off
    // reads the text back into them. Only what has a field survives the round trip: the edited
    // pattern "#" returns, but the capture pattern is gone from the regenerated text.
    void offAndOnRegeneratesTheText()
    {
        CommandForm form = tcpForm();
        form.readyPattern = QStringLiteral("login:");
        setAdvancedTcpProfile(form, true);
        QVERIFY(form.useAdvancedTcpProfile);
        Json profile = jsonDecode(form.tcpProfileText);
        QCOMPARE(profile["ready"]["pattern"].get<QString>(), QStringLiteral("login:"));
        // A line break followed by two spaces and a quote shows that the text is indented for
        // editing and not written on one line.
        QVERIFY(form.tcpProfileText.contains(QStringLiteral("\n  \"")));
        profile["response"] = Json{{"capturePattern", "OK"}};
        profile["ready"]["pattern"] = "#";
        form.tcpProfileText = QString::fromStdString(profile.dump());
        setAdvancedTcpProfile(form, false);
        QCOMPARE(form.readyPattern, QStringLiteral("#"));
        setAdvancedTcpProfile(form, true);
        const Json regenerated = jsonDecode(form.tcpProfileText);
        QCOMPARE(regenerated["ready"]["pattern"].get<QString>(), QStringLiteral("#"));
        QVERIFY(!form.tcpProfileText.contains(QStringLiteral("capturePattern")));
    }

    // In advanced mode the command is saved with the preset "custom" and with the trimmed profile
    // text. Text of blanks only is saved as no profile, not as an empty string.
    void advancedSave()
    {
        CommandForm form = tcpForm();
        setAdvancedTcpProfile(form, true);
        form.tcpProfileText = QStringLiteral("  {\"version\":1}  ");
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("id1"));
        QCOMPARE(saved.tcpPreset, std::optional<QString>(QStringLiteral("custom")));
        QCOMPARE(saved.tcpTransportProfile, std::optional<QString>(QStringLiteral("{\"version\":1}")));
        form.tcpProfileText = QStringLiteral("  ");
        QCOMPARE(commandFromForm(form, QStringLiteral("id1")).tcpTransportProfile, std::optional<QString>());
    }

    // A stored profile text decides the mode: it turns the advanced editor on and makes the preset
    // custom, even where rawTcpLine is stored. Without a text the form stays simple, with the
    // stored preset or, if there is none, one inferred from the command.
    void loadFromCommand_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<TcpPreset>("expected");
        QTest::newRow("stored preset") << "rawTcpLine" << "" << false << TcpPreset::rawTcpLine;
        QTest::newRow("profile text turns custom") << "rawTcpLine" << R"({"version":1})" << true << TcpPreset::custom;
        QTest::newRow("custom without text stays simple") << "custom" << "" << false << TcpPreset::custom;
        QTest::newRow("inferred") << "" << "" << false << TcpPreset::telnetCli;
    }
    void loadFromCommand()
    {
        QFETCH(QString, preset);
        QFETCH(QString, profile);
        QFETCH(bool, advanced);
        QFETCH(TcpPreset, expected);
        LayoutCommand command = sharedTcpCommand();
        // An empty column stands for a value the command does not have, which is what the inferred
        // row needs for both preset and profile.
        command.tcpPreset = preset.isEmpty() ? std::nullopt : std::optional<QString>(preset);
        command.tcpTransportProfile = profile.isEmpty() ? std::nullopt : std::optional<QString>(profile);
        // This encoding differs from the utf8 that presets and sync fall back to, so the check at
        // the end proves it was read from the command, also in the row with a profile text.
        command.tcpEncoding = QStringLiteral("latin1");
        CommandForm form;
        loadTcpFieldsFromCommand(form, command);
        QCOMPARE(form.useAdvancedTcpProfile, advanced);
        QCOMPARE(form.tcpPreset, expected);
        QCOMPARE(form.tcpProfileText, profile);
        QCOMPARE(form.tcpEncoding, TcpPayloadEncoding::latin1);
    }

    // An empty corrected column means that the strategy needs no change. HTTP falls back to
    // httpOneshot and TCP to telnetPersistent when the current strategy does not suit the
    // protocol; UDP has no strategy to correct to.
    void strategyCorrection_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("strategy");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("http with a tcp strategy") << Protocol::http << "tcpPersistent" << "httpOneshot";
        QTest::newRow("http without") << Protocol::http << "" << "httpOneshot";
        QTest::newRow("http managed kept") << Protocol::http << "httpManaged" << "";
        QTest::newRow("tcp with an http strategy") << Protocol::tcp << "httpManaged" << "telnetPersistent";
        QTest::newRow("udp offers none") << Protocol::udp << "" << "";
    }
    void strategyCorrection()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, strategy);
        QFETCH(QString, corrected);
        CommandForm form = tcpForm();
        form.protocol = protocol;
        form.connectionStrategy = connectionStrategyFromName(strategy);
        const auto result = correctedStrategy(form);
        // A null QString compares equal to an empty one, so a missing correction matches the empty
        // column.
        QCOMPARE(result ? connectionStrategyName(*result) : QString(), corrected);
    }

    // The command being edited is left out by its id, so it cannot be picked as its own
    // re-authentication command; here only cmd-login remains.
    void reauthChoicesLeaveOutTheEditedCommand()
    {
        const LayoutModel layout = commandEditorLayout();
        const QList<ReauthChoice> choices = reauthChoices(layout.commands, QStringLiteral("cmd-shared"));
        QCOMPARE(choices, (QList<ReauthChoice>{{QStringLiteral("cmd-login"), QStringLiteral("Login (telnetOneshot)")}}));
        LayoutCommand bare = sharedTcpCommand();
        bare.connectionStrategy.reset();
        // Without an edited id nothing is left out. The label normally shows the strategy in
        // brackets, and the protocol takes its place when the command has no strategy.
        QCOMPARE(reauthChoices({bare}, std::nullopt).first().label, QStringLiteral("Input select (TCP)"));
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorTcpSection)
#include "tst_command_editor_tcp_section.moc"
