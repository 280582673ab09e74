// The effective profile of a tcp command, the profile JSON, presets and the
// byte and text rules that every TCP path shares.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/transports/tcp_payload.h"
#include "core/layout/exec/transports/tcp_profile_texts.h"
#include "core/layout/exec/transports/tcp_send_result.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/common/telnet_filter.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Without a port the choice is left to the device port or the defaults, which is what several rows
// are about. The host is the same in every command.
LayoutCommand tcpCommand(std::optional<qint64> port = std::nullopt, PayloadFormat format = PayloadFormat::string,
                         QString payload = QStringLiteral("status"))
{
    return LayoutCommand::custom(QStringLiteral("c1"), QStringLiteral("Status"), Protocol::tcp, payload, format,
                                 QStringLiteral("10.0.0.9"), port);
}

// Works on its own copy, so a prepared command such as crlfOn can be used for several rows without
// one row's JSON leaking into the next.
LayoutCommand withProfile(LayoutCommand command, const char *json)
{
    command.tcpTransportProfile = QString::fromUtf8(json);
    return command;
}

} // namespace

// QFETCH and addColumn carry values in a QVariant, which needs these types declared. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(kelzo::layout::LayoutCommand)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestTcpTransportProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The summary column checks the preset, strategy, CR LF mode and encoding in one string,
    // followed by the prompt if one is required. The waitMs column is the reply wait after
    // clamping; 5000 is the result where the profile gives no time-out.
    void effectiveProfile_data()
    {
        QTest::addColumn<LayoutCommand>("command");
        QTest::addColumn<std::optional<qint64>>("devicePort");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("waitMs");

        QTest::newRow("no port anywhere: telnet CLI") << tcpCommand() << std::optional<qint64>()
                                                     << "Telnet CLI · persistent telnet · CRLF auto · utf8" << 5000;
        // The command has no port of its own, so the device's port decides, and 8000 leads to
        // plain TCP instead of the telnet default.
        QTest::newRow("device port 8000: raw text") << tcpCommand() << std::optional<qint64>(8000)
                                                   << "Raw TCP text · persistent · CRLF off · utf8" << 5000;
        // The hex format picks the "Binary hex" label but leaves the strategy persistent. Applying
        // the binaryHex preset is a different operation, which does switch to one-shot (see
        // presetsApplied).
        QTest::newRow("hex payload keeps the command's strategy")
            << tcpCommand(4001, PayloadFormat::hex, QStringLiteral("01 02")) << std::optional<qint64>()
            << "Binary hex · persistent · CRLF off · utf8" << 5000;
        // On the same port 5000, appendCrlf alone turns "Raw TCP text" into "Raw TCP line".
        auto crlfOn = tcpCommand(5000);
        crlfOn.appendCrlf = true;
        QTest::newRow("\"auto\" in the JSON does not undo appendCrlf")
            << withProfile(crlfOn, R"({"send":{"appendCrlfAuto":"auto"}})") << std::optional<qint64>()
            << "Raw TCP line · persistent · CRLF on · utf8" << 5000;
        // Only the CR LF mode changes. The preset label still follows the command's own appendCrlf
        // and stays "Raw TCP line".
        QTest::newRow("false in the JSON turns it off")
            << withProfile(crlfOn, R"({"send":{"appendCrlfAuto":false}})") << std::optional<qint64>()
            << "Raw TCP line · persistent · CRLF off · utf8" << 5000;
        // A TCP command cannot run with an HTTP strategy, so the value is passed over and the
        // persistent default remains.
        QTest::newRow("an HTTP strategy in the JSON is ignored")
            << withProfile(tcpCommand(5000), R"({"connection":{"strategy":"HTTPMANAGED"}})") << std::optional<qint64>()
            << "Raw TCP text · persistent · CRLF off · utf8" << 5000;
        // The JSON has a comma before its closing brace, yet its strategy and prompt appear in the
        // summary, so the reader has to tolerate it. The time-out of 100 ms is raised to 500.
        QTest::newRow("JSON strategy, prompt and clamped time-out")
            << withProfile(tcpCommand(5000),
                           R"({"connection":{"strategy":"telnetOneshot"},"ready":{"pattern":"> ","require":true,"timeoutMs":100},})")
            << std::optional<qint64>() << "Raw TCP text · oneshot telnet · CRLF off · utf8 · prompt: required" << 500;
        QTest::newRow("a long time-out is clamped")
            << withProfile(tcpCommand(5000), R"({"ready":{"timeoutMs":60000}})") << std::optional<qint64>()
            << "Raw TCP text · persistent · CRLF off · utf8" << 10000;
        // One field of the wrong type discards the whole text, not just that field: the one-shot
        // strategy beside it has no effect either.
        QTest::newRow("version as text makes the JSON unreadable")
            << withProfile(tcpCommand(5000), R"({"version":"2","connection":{"strategy":"tcpOneshot"}})")
            << std::optional<qint64>() << "Raw TCP text · persistent · CRLF off · utf8" << 5000;
        // The command's own tcpEncoding wins over send.encoding in the JSON, so latin1 stays
        // although the JSON says ascii.
        auto latin = tcpCommand(5000);
        latin.tcpEncoding = QStringLiteral("latin1");
        QTest::newRow("an explicit encoding survives a JSON send group")
            << withProfile(latin, R"({"send":{"encoding":"ascii"}})") << std::optional<qint64>()
            << "Raw TCP text · persistent · CRLF off · latin1" << 5000;
        // An unknown name does not fall back to the preset that port 5000 would give. It becomes
        // "Custom", with CR LF left on auto.
        auto preset = tcpCommand(5000);
        preset.parameters = Json{{"tcpPreset", "somethingElse"}};
        QTest::newRow("unknown preset in the parameters is custom")
            << preset << std::optional<qint64>() << "Custom · persistent · CRLF auto · utf8" << 5000;
    }
    // Builds the profile once without kept texts, then checks that building it through them gives
    // an equal one.
    void effectiveProfile()
    {
        QFETCH(LayoutCommand, command);
        QFETCH(std::optional<qint64>, devicePort);
        QFETCH(QString, summary);
        QFETCH(int, waitMs);
        const TcpTransportProfile profile = TcpTransportProfile::fromCommand(command, devicePort);
        QCOMPARE(summaryChipText(profile), summary);
        QCOMPARE(profile.waitMs(command), waitMs);
        // Through the texts a queue keeps, the first reading and a kept one alike.
        TcpProfileTexts texts;
        // The first turn fills the store and the second finds the text already there, so a kept
        // reading that differs from a fresh one fails here.
        for (int turn = 0; turn < 2; ++turn)
            QVERIFY(TcpTransportProfile::fromCommand(command, devicePort, &texts) == profile);
    }

    // The array must be tried first: the capture keeps collecting, and a line logged by the second
    // command would break the check that nothing was logged. An array is ignored silently, while
    // an object with a field of the wrong type, here text for a boolean, is logged.
    void unreadableJsonIsLoggedButAnArrayIsNot()
    {
        test::LogCapture log;
        TcpTransportProfile::fromCommand(withProfile(tcpCommand(5000), "[1,2]"), std::nullopt);
        QVERIFY(!log.contains(QStringLiteral("invalid tcpTransportProfile JSON")));
        TcpTransportProfile::fromCommand(withProfile(tcpCommand(5000), R"({"ready":{"require":"yes"}})"), std::nullopt);
        QVERIFY(log.contains(QStringLiteral("TcpTransportProfile: invalid tcpTransportProfile JSON")));
    }

    // A kept reading of an unreadable text is still logged at every command;
    // past the limit the texts are read afresh.
    void keptTexts()
    {
        TcpProfileTexts texts;
        const auto unreadable = withProfile(tcpCommand(5000), R"({"ready":{"require":"yes"}})");
        test::LogCapture log;
        // Two turns must give two identical lines, so the kept reading has to hold the error text
        // as well and not just the absence of a profile.
        for (int turn = 0; turn < 2; ++turn)
            TcpTransportProfile::fromCommand(unreadable, std::nullopt, &texts);
        const QStringList lines = log.lines().filter(QStringLiteral("invalid tcpTransportProfile JSON"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1), lines.at(0));
        // The bound is inclusive, so kLimit + 1 different texts are read, one more than may be
        // kept. Each must still return its own delay, which would fail if dropping texts ever
        // handed back another text's reading.
        for (int i = 0; i <= TcpProfileTexts::kLimit; ++i) {
            const QString text = QStringLiteral(R"({"send":{"interCommandDelayMs":%1}})").arg(i);
            QCOMPARE(texts.read(text).profile->send.interCommandDelayMs, std::optional<qint64>(i));
        }
        QVERIFY(texts.size() <= TcpProfileTexts::kLimit);
        // The error must be reported again whether this text is still kept or has to be read anew.
        QVERIFY(texts.read(unreadable.tcpTransportProfile.value()).error.has_value());
    }

    // Reading tidies the stored JSON, so the first written form may differ from it. From then on,
    // reading and writing must change nothing, or a profile would drift each time it is saved.
    void jsonRoundTrip()
    {
        const Json stored = Json::parse(R"({"version":1,"preset":"rawTcpLine","connection":{"strategy":"tcpOneshot","idleCloseMs":9},
            "telnet":{"handshakePolicy":"optionMap","optionReplies":{"1":251,"x":253,"3":"253"}},
            "send":{"encoding":"latin1","interCommandDelayMs":0},"ready":{"pattern":"","require":false},
            "reauth":{},"response":{"waitAfterSendMs":20,"capturePattern":"","failOnConnectError":true}})");
        const TcpTransportProfile profile = TcpTransportProfile::fromJson(stored);
        // The key "x" is not a number and its entry is dropped, while the text "253" under "3" is
        // accepted as a number.
        QCOMPARE(profile.telnet.optionReplies, (QMap<int, int>{{1, 251}, {3, 253}}));
        const Json written = profile.toJson();
        // An empty prompt pattern is left out when writing, but an empty capturePattern is kept;
        // the two fields do not follow the same rule.
        QVERIFY(!written["ready"].contains("pattern"));
        QCOMPARE(written["response"]["capturePattern"], Json(""));
        QCOMPARE(written["connection"], Json::parse(R"({"strategy":"tcpOneshot","idleCloseMs":9})"));
        // Compares with the first written form and not with the stored text, which still has the
        // dropped entries.
        QCOMPARE(TcpTransportProfile::fromJson(written).toJson(), written);
    }

    // A preset sets the strategy and may fill in a port, but it must not overwrite a port the
    // command already has.
    void presetsApplied()
    {
        auto command = tcpCommand(5000);
        command.appendCrlf = true;
        // Port 5000 and the explicit appendCrlf survive, although telnet on its own would mean
        // port 23 and automatic CR LF.
        const LayoutCommand telnet = applyTcpPresetToCommand(command, TcpPreset::telnetCli);
        QCOMPARE(telnet.port, std::optional<qint64>(5000));
        QCOMPARE(telnet.appendCrlf, std::optional<bool>(true));
        QCOMPARE(telnet.connectionStrategy, std::optional(ConnectionStrategy::telnetPersistent));
        QCOMPARE(telnet.tcpPreset, std::optional(QStringLiteral("telnetCli")));
        const LayoutCommand hex = applyPresetToCommand(tcpCommand(), TcpPreset::binaryHex);
        QCOMPARE(hex.appendCrlf, std::optional<bool>(false));
        QCOMPARE(hex.connectionStrategy, std::optional(ConnectionStrategy::tcpOneshot));
        // With no port to keep, the telnet preset supplies 23.
        QCOMPARE(applyPresetToCommand(tcpCommand(), TcpPreset::telnetCli).port, std::optional<qint64>(23));
    }

    // Covers the CR LF rule, the encodings and hex input. The port selects the mode: 23 resolves
    // to telnet, which ends a line with CR LF, and 5000 to raw TCP, which sends the text
    // unchanged. The last column counts the log lines about dropped characters.
    void payloadBytes_data()
    {
        QTest::addColumn<LayoutCommand>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asciiLogLines");
        // Without an encoding argument tcpEncoding stays unset, so the default applies.
        const auto text = [](QString payload, std::optional<qint64> port, const char *encoding = nullptr) {
            auto c = tcpCommand(port, PayloadFormat::string, payload);
            if (encoding)
                c.tcpEncoding = QLatin1String(encoding);
            return c;
        };
        QTest::newRow("telnet: CR LF added") << text("status", 23) << QByteArray("status\r\n") << 0;
        QTest::newRow("raw TCP: as it is") << text("status", 5000) << QByteArray("status") << 0;
        // A lone final LF is replaced, not extended: the result is "go\r\n" and not "go\n\r\n".
        QTest::newRow("final LF becomes CR LF") << text("go\n", 23) << QByteArray("go\r\n") << 0;
        QTest::newRow("final CR LF stays") << text("go\r\n", 23) << QByteArray("go\r\n") << 0;
        // Nothing is added to an empty payload, not even on telnet.
        QTest::newRow("empty stays empty") << text("", 23) << QByteArray() << 0;
        // Each of the two letters outside ASCII is one UTF-16 unit, hence two log lines, and the
        // rest is still sent.
        QTest::newRow("ascii drops two code units") << text(QStringLiteral("abüßc"), 5000, "ascii") << QByteArray("abc") << 2;
        // The literal is split before the "c" because a hex escape takes as many hex digits as
        // follow, and "c" is one.
        QTest::newRow("latin1 one byte each") << text(QStringLiteral("abüßc"), 5000, "latin1")
                                              << QByteArray("ab\xFC\xDF" "c") << 0;
        QTest::newRow("utf8") << text(QStringLiteral("abüßc"), 5000, "utf8") << QByteArray("ab\xC3\xBC\xC3\x9F" "c") << 0;
        // The 0x prefix and the blank are accepted as notation: 0x41 and 0x42 give "AB". Hex bytes
        // are sent exactly as given, even on port 23.
        QTest::newRow("hex, no CR LF on telnet")
            << tcpCommand(23, PayloadFormat::hex, QStringLiteral("0x41 42")) << QByteArray("AB") << 0;
    }
    void payloadBytes()
    {
        QFETCH(LayoutCommand, command);
        QFETCH(QByteArray, bytes);
        QFETCH(int, asciiLogLines);
        // The capture has to exist before the payload is prepared, since it counts what that call
        // logs.
        test::LogCapture log;
        QCOMPARE(preparePayloadBytes(command, std::nullopt), bytes);
        QCOMPARE(log.lines().filter(QStringLiteral("encodePayload(ascii): stripped non-ASCII code unit")).size(),
                 asciiLogLines);
    }

    // The euro sign is U+20AC, above the U+00FF that one Latin-1 byte can hold. Here the call
    // throws, whereas the ascii encoding drops what it cannot hold and logs it.
    void latin1RefusesWideCharacters()
    {
        QVERIFY_THROWS_EXCEPTION(KelzoException, encodePayload(QStringLiteral("€"), TcpPayloadEncoding::latin1));
    }

    // All rows run against the same reply, "  Power: ON \r\n". Matching ignores case, group 1 is
    // preferred, and the whole match is used when the pattern has no group.
    void capture_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("captured"); // "<none>" for none
        QTest::newRow("no pattern: trimmed reply") << QString() << "Power: ON";
        QTest::newRow("first group") << "power: (\\w+)" << "ON";
        QTest::newRow("whole match keeps the reply's case") << "power" << "Power";
        // A pattern that does not compile must end in no value, not in an exception.
        QTest::newRow("does not compile, not in the text") << "(" << "<none>";
        QTest::newRow("no match") << "volume" << "<none>";
    }
    void capture()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, captured);
        // A null QString in the row stands for "no pattern configured" and becomes nullopt. An
        // empty but non-null string would be passed on as a pattern.
        const auto value = applyTcpCapture(QStringLiteral("  Power: ON \r\n"),
                                           pattern.isNull() ? std::nullopt : std::optional(pattern));
        QCOMPARE(value.value_or(QStringLiteral("<none>")), captured);
    }

    // The two matchers treat line breaks differently, so one cannot stand in for the other.
    void patternTests()
    {
        // "[" is not a valid expression, so a match is only possible by searching for it as plain
        // text.
        QVERIFY(matchesReauthTrigger(QStringLiteral("Enter [password"), QStringLiteral("[")));
        // In a re-authentication trigger the dot does not cross a line break; in matchesPattern
        // just below it does, and case is ignored there too.
        QVERIFY(!matchesReauthTrigger(QStringLiteral("pass\nword"), QStringLiteral("pass.word")));
        QVERIFY(matchesPattern(QStringLiteral("pass\nword"), QStringLiteral("PASS.WORD")));
        // An empty pattern matches nothing, although as a regular expression it would match any
        // text.
        QVERIFY(!matchesPattern(QStringLiteral("anything"), QString()));
        QCOMPARE(stripAnsiEscapes(QStringLiteral("\x1B[1;32mOK\x1B[0m")), QStringLiteral("OK"));
    }

    // The strategy is set explicitly because port 23 would otherwise resolve to telnet. Plain TCP
    // on port 23 is reported; the same command on 2323 is not.
    void misconfiguredTelnet()
    {
        auto raw = tcpCommand(23);
        raw.connectionStrategy = ConnectionStrategy::tcpPersistent;
        QVERIFY(looksLikeMisconfiguredTelnet(raw));
        raw.port = 2323;
        QVERIFY(!looksLikeMisconfiguredTelnet(raw));
    }

    // The pause after a command is the profile's delay if there is one. Otherwise it follows from
    // the protocol and strategy: 150 ms on the persistent connections, 10 or 0 on the others.
    void pauses_data()
    {
        QTest::addColumn<LayoutCommand>("command");
        QTest::addColumn<int>("pauseMs");
        auto http = LayoutCommand::custom(QStringLiteral("h"), QStringLiteral("H"), Protocol::http, QString(),
                                          PayloadFormat::string, QStringLiteral("10.0.0.9"), 80);
        http.connectionStrategy = ConnectionStrategy::httpOneshot;
        auto managed = http;
        managed.connectionStrategy = ConnectionStrategy::httpManaged;
        auto oneshot = tcpCommand(5000);
        oneshot.connectionStrategy = ConnectionStrategy::tcpOneshot;
        auto telnetOneshot = tcpCommand(23);
        telnetOneshot.connectionStrategy = ConnectionStrategy::telnetOneshot;
        auto wol = LayoutCommand::custom(QStringLiteral("w"), QStringLiteral("W"), Protocol::wol, QString(),
                                         PayloadFormat::string, std::nullopt, std::nullopt);
        auto udp = LayoutCommand::custom(QStringLiteral("u"), QStringLiteral("U"), Protocol::udp, QStringLiteral("x"),
                                         PayloadFormat::string, QStringLiteral("10.0.0.9"), 5000);
        QTest::newRow("persistent TCP") << tcpCommand(5000) << 150;
        QTest::newRow("persistent telnet") << tcpCommand(23) << 150;
        // A delay of 0 is a value that was set, not a missing one. Testing it for truth instead of
        // presence would bring back the 150 ms.
        QTest::newRow("profile delay 0 beats persistent")
            << withProfile(tcpCommand(5000), R"({"send":{"interCommandDelayMs":0}})") << 0;
        QTest::newRow("profile delay 7") << withProfile(tcpCommand(5000), R"({"send":{"interCommandDelayMs":7}})") << 7;
        QTest::newRow("one-shot TCP") << oneshot << 10;
        // One-shot telnet gets no pause, unlike one-shot TCP with its 10 ms.
        QTest::newRow("one-shot telnet") << telnetOneshot << 0;
        QTest::newRow("one-shot HTTP") << http << 0;
        QTest::newRow("managed HTTP") << managed << 10;
        QTest::newRow("UDP") << udp << 10;
        QTest::newRow("Wake-on-LAN") << wol << 0;
    }
    void pauses()
    {
        QFETCH(LayoutCommand, command);
        QFETCH(int, pauseMs);
        // No device port is passed, so the port in each command decides between telnet and raw
        // TCP.
        QCOMPARE(CommandExecutor::pauseAfterMs(command, std::nullopt), pauseMs);
    }

    // One object goes through three stages, each overriding the last: the summary with its byte
    // count, then a reply excerpt, then failure.
    void resultText()
    {
        TcpSendResult result;
        result.success = true;
        result.summary = QStringLiteral("TCP command sent (persistent)");
        result.bytesSent = 12;
        QCOMPARE(result.buildSuccessMessage(), QStringLiteral("TCP command sent (persistent): 12 bytes sent"));
        // The message gives the full length, 250, but shows only the first 200 characters and then
        // three dots.
        result.responseExcerpt = QString(250, QLatin1Char('x'));
        QCOMPARE(result.buildSuccessMessage(),
                 QStringLiteral("TCP response (250 chars): ") + QString(200, QLatin1Char('x')) + QStringLiteral("..."));
        // The summary and excerpt are still set from above, so this also shows that failure takes
        // precedence over both.
        result.success = false;
        QCOMPARE(result.buildSuccessMessage(), QStringLiteral("TCP command failed"));
    }
};

QTEST_GUILESS_MAIN(TestTcpTransportProfile)
#include "tst_tcp_transport_profile.moc"
