/*
 * Checks how layout commands and macros are read from JSON, changed and written back. Reading is
 * lenient with unknown names, which fall back to a default or to none, but throws a
 * LayoutTypeError for values of the wrong JSON type. A command keeps its payload in two forms,
 * hexadecimal and text, which must agree and must not change when read again. Overrides are laid
 * over a base command, and the reverse function finds the difference between two commands. The
 * last tests cover macro conditions and the reading of macros with their steps and variables.
 */
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_macro.h"
#include "support/log_capture.h"
#include "support/quoted_json.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::j;

namespace {

// Goes through the same fromJson as real layouts and lets its exceptions through, which typeErrors
// relies on.
LayoutCommand read(const QString &text)
{
    return LayoutCommand::fromJson(Json::parse(text.toStdString()));
}

} // namespace

class TestLayoutCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readingDefaults_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // %1 is the protocol and %2 takes further fields, each bringing its own leading comma. The
        // type "x" is not a known one; the row "type custom" shows what becomes of it.
        const QString base = R"({"id":"c","name":"C","type":"x","protocol":"%1"%2})";
        // "ssh" is unknown and read as tcp. With no port given, tcp gets the telnet strategy, just
        // as with port 23; port 2323 in the next row gets plain tcpPersistent.
        QTest::newRow("minimal tcp") << base.arg("ssh", "") << "connectionStrategy" << "telnetPersistent";
        QTest::newRow("tcp port 2323") << base.arg("tcp", R"(,"port":2323)") << "connectionStrategy" << "tcpPersistent";
        QTest::newRow("tcp port 23") << base.arg("tcp", R"(,"port":23)") << "connectionStrategy" << "telnetPersistent";
        QTest::newRow("udp has none") << base.arg("udp", "") << "connectionStrategy" << "null";
        QTest::newRow("http managed") << base.arg("http", "") << "connectionStrategy" << "httpManaged";
        QTest::newRow("earlier name") << base.arg("http", R"(,"connectionStrategy":"HTTPWithCookies")") << "connectionStrategy" << "httpManaged";
        QTest::newRow("camel case back") << base.arg("tcp", R"(,"connectionStrategy":"TelnetPersistent")") << "connectionStrategy" << "telnetPersistent";
        // A strategy that is present but unknown becomes none. The default by protocol and port
        // applies only when the key is missing, otherwise this row would give telnetPersistent.
        QTest::newRow("unknown strategy stays none") << base.arg("tcp", R"(,"connectionStrategy":"fast")") << "connectionStrategy" << "null";
        QTest::newRow("method POST") << base.arg("http", R"(,"httpMethod":"POST")") << "httpMethod" << "post";
        QTest::newRow("method unknown") << base.arg("http", R"(,"httpMethod":"FETCH")") << "httpMethod" << "null";
        // Capitals matter for the payload format and, in the next row, the protocol: "HEX" and
        // "HTTP" are unknown names and fall back to string and tcp. Strategy and method names are
        // taken in any case. A button group does read "HTTP" as http.
        QTest::newRow("HEX is string") << base.arg("tcp", R"(,"payloadFormat":"HEX")") << "payloadFormat" << "string";
        QTest::newRow("HTTP is tcp") << base.arg("HTTP", "") << "protocol" << "tcp";
        QTest::newRow("type custom") << base.arg("tcp", "") << "type" << "custom";
        QTest::newRow("udp frame trimmed") << base.arg("udp", R"(,"udpFrame":" ZUZE ")") << "udpFrame" << "zuze";
        QTest::newRow("udp frame None") << base.arg("udp", R"(,"udpFrame":"None")") << "udpFrame" << "absent";
        QTest::newRow("udp frame number") << base.arg("udp", R"(,"udpFrame":5)") << "udpFrame" << "5";
        // Header values are turned into text, null included, which becomes the word "null".
        QTest::newRow("headers as texts") << base.arg("http", R"(,"httpHeaders":{"a":5,"b":null})") << "httpHeaders" << R"({"a":"5","b":"null"})";
        QTest::newRow("defaults") << base.arg("tcp", "") << "requestTimeout" << "5000";
    }
    void readingDefaults()
    {
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Json written = read(input).toJson();
        const std::string key = field.toStdString();
        // Keeps a missing key apart from one written as null: the first gives "absent", the second
        // "null". Texts are compared without their quotes, other values in their JSON form.
        const QString got = !written.contains(key) ? QStringLiteral("absent")
                            : written[key].is_string() ? textOf(written[key])
                                                       : toJsonText(written[key]);
        QCOMPARE(got, expected);
    }

    void typeErrors_data()
    {
        QTest::addColumn<QString>("input");
        // A missing protocol is an error, while an unknown name such as "ssh" falls back to tcp.
        QTest::newRow("no protocol") << R"({"id":"c","name":"C","type":"custom"})";
        QTest::newRow("null name") << R"({"id":"c","name":null,"type":"custom","protocol":"tcp"})";
        // 23.0 is refused although it is whole. A button group cuts a real port to an integer, a
        // command does not.
        QTest::newRow("real port") << R"({"id":"c","name":"C","type":"custom","protocol":"tcp","port":23.0})";
        QTest::newRow("text port") << R"({"id":"c","name":"C","type":"custom","protocol":"tcp","port":"23"})";
        QTest::newRow("text appendCrlf") << R"({"id":"c","name":"C","type":"custom","protocol":"tcp","appendCrlf":"true"})";
        QTest::newRow("text maxRedirects") << R"({"id":"c","name":"C","type":"custom","protocol":"tcp","maxRedirects":"5"})";
        QTest::newRow("number method") << R"({"id":"c","name":"C","type":"custom","protocol":"http","httpMethod":1})";
        QTest::newRow("object profile") << R"({"id":"c","name":"C","type":"custom","protocol":"tcp","tcpTransportProfile":{}})";
    }
    void typeErrors()
    {
        QFETCH(QString, input);
        // Passes only for LayoutTypeError or a type derived from it; another exception fails the
        // row.
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, read(input));
    }

    void payloads_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("payloadString"); // "<none>" for none
        // With no payloadString, the payload is taken as old plain text: it moves to
        // payloadString, and payload gets its bytes, P as 50, W as 57, R as 52.
        QTest::newRow("legacy text") << R"("payload":"PWR ON")" << "50 57 52 20 4F 4E" << "PWR ON";
        // The JSON value is a followed by typed backslash sequences. They become a real CR and LF,
        // giving the three bytes 61 0D 0A.
        QTest::newRow("legacy escapes applied once") << R"("payload":"a\\r\\n")" << "61 0D 0A" << "a\r\n";
        // Text that could itself be hexadecimal is ambiguous and left alone: the payload stays and
        // no text form is made up.
        QTest::newRow("hex-looking legacy kept") << R"("payload":"BEEF")" << "BEEF" << "<none>";
        // When both forms are present in string format, the text wins and the payload is worked
        // out anew, so the stored 00 is replaced.
        QTest::newRow("hex from text") << R"("payload":"00","payloadString":"a\r\n")" << "61 0D 0A" << "a\r\n";
        // The stored text already had its escapes applied: a typed backslash
        // sequence in it is data and stays in the hexadecimal form.
        QTest::newRow("literal backslash kept") << R"("payload":"","payloadString":"C:\\temp\\new")"
                                                << "43 3A 5C 74 65 6D 70 5C 6E 65 77" << "C:\\temp\\new";
        // In hex format the direction is reversed: the payload keeps its spelling, prefixes
        // included, and the text form is decoded from it.
        QTest::newRow("hex format") << R"("payload":"0x01 0x02","payloadFormat":"hex")" << "0x01 0x02" << "\x01\x02";
        // ZZ cannot be decoded, so neither form is touched and the stored text is not lost.
        QTest::newRow("bad hex keeps text") << R"("payload":"ZZ","payloadFormat":"hex","payloadString":"keep")" << "ZZ" << "keep";
        // The bytes are UTF-8, so one character can give two.
        QTest::newRow("utf-8") << R"("payloadString":"é")" << "C3 A9" << "é";
    }
    void payloads()
    {
        QFETCH(QString, fields);
        QFETCH(QString, payload);
        QFETCH(QString, payloadString);
        const LayoutCommand command = read(QStringLiteral(R"({"id":"c","name":"C","type":"custom","protocol":"tcp",%1})").arg(fields));
        QCOMPARE(command.payload, payload);
        QCOMPARE(command.payloadString.value_or("<none>"), payloadString);
        // A second reload changes nothing, so the kit fingerprint stays.
        const LayoutCommand again = LayoutCommand::fromJson(command.toJson());
        QCOMPARE(again.payload, command.payload);
        QCOMPARE(again.payloadString, command.payloadString);
        // The fingerprint is compared as well as the two payload forms, so it has to come out the
        // same for the command and its reread copy.
        QCOMPARE(LayoutKitProvenance::fingerprintCommand(again), LayoutKitProvenance::fingerprintCommand(command));
    }

    void legacyPayloadIsNotLogged()
    {
        // The capture has to exist before the command is read, as the message is logged during the
        // reading.
        test::LogCapture log;
        const LayoutCommand command = read(R"({"id":"c","name":"C","type":"custom","protocol":"tcp","payload":"login admin s3cretPass\\r\\n"})");
        QCOMPARE(command.payloadString, QStringLiteral("login admin s3cretPass\r\n"));
        QVERIFY(log.contains("Converted legacy string format"));
        QVERIFY(!log.contains("s3cretPass"));
        // The log gives the length instead of the content: 22 characters plus CR and LF make 24,
        // counted after the escapes were applied. As typed it would be 26.
        QVERIFY(log.contains("24"));
    }

    void textFunctions()
    {
        QCOMPARE(LayoutCommand::stringToHex("AB"), QStringLiteral("41 42"));
        QCOMPARE(LayoutCommand::stringToHex(""), QString());
        // Digits are read in pairs: 41 gives A and the single 4 left over is dropped without an
        // error.
        QCOMPARE(LayoutCommand::hexToString("414"), QStringLiteral("A"));
        // Each byte becomes one character, so these two bytes give two characters and not the é
        // that they spell in UTF-8. The "utf-8" payload row goes the other way and gets the same
        // two bytes from one é.
        QCOMPARE(LayoutCommand::hexToString("C3 A9"), QString::fromLatin1("\xc3\xa9"));
        // The prefix is removed in either case and also in the middle of the text, with no space
        // needed between the bytes.
        QCOMPARE(LayoutCommand::hexStringToBytes("0x0A0X0b"), QByteArray("\x0a\x0b"));
        // A sign is no hexadecimal digit and is refused, although a number parser might take "+1".
        QVERIFY_THROWS_EXCEPTION(LayoutFormatError, LayoutCommand::hexStringToBytes("+1"));
        QCOMPARE(LayoutCommand::parseEscapeSequences("a\\r\\nb\\tc\\\\d"), QStringLiteral("a\r\nb\tc\\d"));
        // Real control characters are shown as escapes and the lone backslash before b is doubled.
        // In the next line a backslash and n already typed out are not escaped a second time.
        QCOMPARE(LayoutCommand::toDisplayString(QStringLiteral("\r\na\\b")), QStringLiteral("\\r\\na\\\\b"));
        QCOMPARE(LayoutCommand::toDisplayString(QStringLiteral("x\\ny")), QStringLiteral("x\\ny"));
        // A control character without a short escape is passed through as it is.
        QCOMPARE(LayoutCommand::toDisplayString(QStringLiteral("\x01")), QStringLiteral("\x01"));
    }

    void constructorsAndTargets()
    {
        // The constructor applies typed escapes, so the backslash and r become one CR byte, 0D.
        const auto custom = LayoutCommand::custom("c", "C", Protocol::tcp, "PWR\\r", PayloadFormat::string, std::nullopt, 23);
        QCOMPARE(custom.payload, QStringLiteral("50 57 52 0D"));
        QCOMPARE(custom.payloadString, QStringLiteral("PWR\r"));
        // The constructor leaves the strategy open even for port 23. Only reading from JSON works
        // out a default, which would be telnetPersistent here.
        QVERIFY(!custom.connectionStrategy);
        const auto hex = LayoutCommand::custom("h", "H", Protocol::udp, "0a 0b", PayloadFormat::hex, "1.2.3.4", std::nullopt);
        // Hex input is normalised to capitals without spaces, unlike the spaced form made from
        // text.
        QCOMPARE(hex.payload, QStringLiteral("0A0B"));
        const auto device = LayoutCommand::device("tcp_POWER", "POWER", "POWER");
        // A device command keeps its payload as plain text; it is not turned into hexadecimal.
        QCOMPARE(device.payload, QStringLiteral("POWER"));
        QCOMPARE(device.type, CommandType::device);

        LayoutCommand tcp = custom;
        // An empty target is set, only blank, and it blocks the fallback to the default passed in.
        // Once reset to none, the default is used, and then it must not be empty itself.
        tcp.target = QString();
        QVERIFY(!tcp.hasExecutionTarget("10.0.0.1"));
        tcp.target.reset();
        QVERIFY(tcp.hasExecutionTarget("10.0.0.1"));
        QVERIFY(!tcp.hasExecutionTarget(""));
        const auto wol = read(R"({"id":"w","name":"W","type":"custom","protocol":"wol","parameters":{"mac":"  ","subnetPrefix":" 24 "}})");
        // Wake-on-LAN needs no target, so even an empty default will do. The MAC of blanks reads
        // as none and the prefix " 24 " is trimmed and read as a number; a fraction such as 24.5
        // gives none.
        QVERIFY(wol.hasExecutionTarget(""));
        QVERIFY(!wol.wolMac());
        QCOMPARE(wol.wolSubnetPrefix(), 24);
        QVERIFY(!read(R"({"id":"w","name":"W","type":"custom","protocol":"wol","parameters":{"subnetPrefix":24.5}})").wolSubnetPrefix());

        CommandChanges changes;
        // Only fields set in the changes are replaced: the target, absent in the source, stays
        // absent. With no changes the copy equals its source.
        changes.port = 80;
        const LayoutCommand copy = custom.copyWith(changes);
        QVERIFY(!copy.target);
        QCOMPARE(copy.port, 80);
        QCOMPARE(custom.copyWith(), custom);
    }

    void applyOverrides_data()
    {
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Null means something different for each kind of field: target and headers keep the base
        // value, a boolean becomes false and parameters are cleared.
        QTest::newRow("target null keeps base") << R"({"target":null})" << "target" << R"("10.0.0.9")";
        // Ports are read more freely than in a command itself: text is parsed and 80.9 is cut to
        // 80. Text that is no number keeps the base port.
        QTest::newRow("port from text") << R"({"port":"8080"})" << "port" << "8080";
        QTest::newRow("port truncated") << R"({"port":80.9})" << "port" << "80";
        QTest::newRow("port bad text keeps base") << R"({"port":"abc"})" << "port" << "4000";
        // Only a real JSON true counts as true; the text "true" gives false and raises no error.
        QTest::newRow("text boolean is false") << R"({"followRedirects":"true"})" << "followRedirects" << "false";
        QTest::newRow("null boolean is false") << R"({"appendCrlf":null})" << "appendCrlf" << "false";
        // The earlier name, which fromJson still translates, is not accepted as an override, so
        // the base strategy stays. Current names are taken in any case.
        QTest::newRow("earlier strategy name refused") << R"({"connectionStrategy":"httpwithcookies"})" << "connectionStrategy" << R"("tcpPersistent")";
        QTest::newRow("strategy any case") << R"({"connectionStrategy":"TCPONESHOT"})" << "connectionStrategy" << R"("tcpOneshot")";
        QTest::newRow("header number as text") << R"({"httpHeaders":{"X":1}})" << "httpHeaders" << R"({"X":"1"})";
        QTest::newRow("headers null keep base") << R"({"httpHeaders":null})" << "httpHeaders" << R"({"A":"b"})";
        QTest::newRow("parameters null clear") << R"({"parameters":null})" << "parameters" << "null";
        // Parameters have to be an object or null; a list is ignored and the base kept.
        QTest::newRow("parameters list keep base") << R"({"parameters":[1]})" << "parameters" << R"({"k":1})";
        QTest::newRow("text from number") << R"({"payloadString":12})" << "payloadString" << R"("12")";
        // Id and name are not among the fields an override can reach, so the keys are ignored.
        QTest::newRow("name cannot change") << R"({"name":"other","id":"x"})" << "name" << R"("Base")";
    }
    void applyOverrides()
    {
        QFETCH(QString, overrides);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const LayoutCommand base = read(R"({"id":"b","name":"Base","type":"custom","protocol":"tcp","target":"10.0.0.9","port":4000,
            "parameters":{"k":1},"httpHeaders":{"A":"b"},"appendCrlf":true,"connectionStrategy":"tcpPersistent"})");
        const Json written = base.applyOverrides(Json::parse(overrides.toStdString())).toJson();
        QCOMPARE(toJsonText(written[field.toStdString()]), expected);
        // The overrides go into a copy; the base may serve for others afterwards.
        QCOMPARE(base.target, QStringLiteral("10.0.0.9"));
    }

    void overridesFromBaseDiffs()
    {
        const LayoutCommand base = read(R"({"id":"b","name":"Base","type":"custom","protocol":"http","target":"h","appendCrlf":false,
            "parameters":{"a":1,"b":[1,2]},"httpHeaders":{"X":"1","Y":"2"}})");
        QVERIFY(overridesFromBase(base, base.copyWith()).empty());
        QVERIFY(base.applyOverrides(Json::object()) == base);
        QVERIFY(base.applyOverrides(j(R"({"unknown":1})")) == base);

        LayoutCommand edited = base;
        // None of these edits may show up: name and folder are not overridable, and the two maps
        // hold the same entries in another order.
        edited.name = "Renamed";
        edited.folderId = "f";
        edited.httpHeaders = j(R"({"Y":"2","X":"1"})");
        edited.parameters = j(R"({"b":[1,2],"a":1})");
        QVERIFY(overridesFromBase(base, edited).empty());

        // A field cleared in the edited command is written as null in the map, so that the
        // difference is not lost.
        edited.target.reset();
        edited.appendCrlf.reset();
        edited.port = 81;
        edited.parameters = j(R"({"a":2,"b":[1,2]})");
        edited.connectionStrategy = ConnectionStrategy::httpOneshot;
        const Json map = overridesFromBase(base, edited);
        // The keys follow a fixed order, not the order of the edits. Parameters are written whole,
        // b included, though only a changed; the headers are equal and left out.
        QCOMPARE(toJsonText(map), QStringLiteral(R"({"target":null,"port":81,"appendCrlf":null,"connectionStrategy":"httpOneshot","parameters":{"a":2,"b":[1,2]}})"));
        const LayoutCommand applied = base.applyOverrides(map);
        // Applying the map does not give back the edited command in full: a null target keeps the
        // base "h", and a null appendCrlf becomes false instead of unset.
        QCOMPARE(applied.target, QStringLiteral("h"));
        QCOMPARE(applied.appendCrlf, false);
        QCOMPARE(applied.port, 81);

        // A null value on the left matches a key that is missing on the right, so a does not count
        // as a difference here, and neither does the extra c on the other side.
        QVERIFY(_parametersMapsEqual(j(R"({"a":null,"b":1})"), j(R"({"c":3,"b":1})")));
        // No map at all differs from a map, but two absent ones are equal.
        QVERIFY(!_parametersMapsEqual(j(R"({"a":1})"), std::nullopt));
        QVERIFY(_parametersMapsEqual(std::nullopt, std::nullopt));
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("holds");
        // For equals, a number and a text that reads as a number are compared by value, so 5
        // equals "5.0" whichever side the text is on. Booleans are left out of this: true does not
        // equal "true".
        QTest::newRow("5 equals text 5.0") << R"({"variableId":"v","operator":"equals","value":"5.0"})" << "5" << true;
        QTest::newRow("text 5 equals 5") << R"({"variableId":"v","operator":"equals","value":5})" << R"("5")" << true;
        QTest::newRow("texts") << R"({"variableId":"v","operator":"equals","value":"abc"})" << R"("abc")" << true;
        QTest::newRow("boolean not coerced") << R"({"variableId":"v","operator":"equals","value":"true"})" << "true" << false;
        // A condition without a value compares with null, so it holds for a variable that has
        // none.
        QTest::newRow("absent equals absent") << R"({"variableId":"v","operator":"equals"})" << "null" << true;
        QTest::newRow("Equals in capitals") << R"({"variableId":"v","operator":"Equals","value":1})" << "1" << true;
        // An unknown operator is read as equals. 2 lies in no range here; it is simply compared
        // with 1 and fails.
        QTest::newRow("between is equals") << R"({"variableId":"v","operator":"between","value":1})" << "2" << false;
        QTest::newRow("notEquals") << R"({"variableId":"v","operator":"notEquals","value":1})" << "2" << true;
        QTest::newRow("4 > 3") << R"({"variableId":"v","operator":"greaterThan","value":3})" << "4" << true;
        QTest::newRow("4.5 > 3") << R"({"variableId":"v","operator":"greaterThan","value":3})" << "4.5" << true;
        // The order operators want real numbers on both sides. Text is not converted as it is for
        // equals, so "4" > 3 does not hold.
        QTest::newRow("text 4 > 3") << R"({"variableId":"v","operator":"greaterThan","value":3})" << R"("4")" << false;
        QTest::newRow("4 > text 3") << R"({"variableId":"v","operator":"greaterThan","value":"3"})" << "4" << false;
        QTest::newRow("<=") << R"({"variableId":"v","operator":"lessThanOrEqual","value":3})" << "3" << true;
        // The empty text is part of any text, but the current value has to be text: for the number
        // 5 in the next row even the empty search fails.
        QTest::newRow("contains empty") << R"({"variableId":"v","operator":"contains","value":""})" << R"("any")" << true;
        QTest::newRow("contains number") << R"({"variableId":"v","operator":"contains","value":""})" << "5" << false;
        QTest::newRow("contains case") << R"({"variableId":"v","operator":"contains","value":"On"})" << R"("power on")" << false;
    }
    void conditions()
    {
        QFETCH(QString, condition);
        QFETCH(QString, current);
        QFETCH(bool, holds);
        QCOMPARE(MacroCondition::fromJson(Json::parse(condition.toStdString())).evaluate(Json::parse(current.toStdString())), holds);
    }

    void macroReading()
    {
        const LayoutMacro macro = LayoutMacro::fromJson(j(R"({"id":"m","name":"M","trigger":"Timer","steps":[1,{"stepType":"tcpsend"}],
            "variables":[1,{"id":"a","name":"A"}]})"));
        // "Timer" with a capital is not a known trigger and falls back to manual, without an
        // error.
        QCOMPARE(macro.trigger, MacroTrigger::manual);
        // A step that is no object becomes a default step, so the steps after it keep their
        // positions. In the variables such an entry is dropped, leaving 1 of 2.
        QCOMPARE(macro.steps.size(), 2);
        QVERIFY(macro.steps.first() == MacroStep());
        QVERIFY(!macro.steps.last().isTcpDialogStep());
        QCOMPARE(macro.variables.size(), 1);
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutMacro::fromJson(j(R"({"id":"m","name":"M","enabled":"yes"})")));
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutMacro::fromJson(j(R"({"id":"m","name":"M","steps":[{"delayMs":1.5}]})")));
        // Skipping holds only for entries that are no objects: a variable object without a name is
        // an error.
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, LayoutMacro::fromJson(j(R"({"id":"m","name":"M","variables":[{"id":"a"}]})")));
        // A missing operator throws, while an unknown one is read as equals.
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError, MacroCondition::fromJson(j(R"({"variableId":"v"})")));
        QVERIFY_THROWS_EXCEPTION(LayoutTypeError,
                                 MacroStep::fromJson(j(R"({"placeholderOverrides":{"p":{"type":1}}})")));
        const MacroStep step = MacroStep::fromJson(j(R"({"placeholderOverrides":{"p":{},"q":3}})"));
        // The empty object p counts and gets the type "literal" by default; q is a number and is
        // skipped.
        QCOMPARE(step.placeholderOverrides->size(), 1);
        QCOMPARE(step.placeholderOverrides->first().second.type, QStringLiteral("literal"));
    }
};

QTEST_GUILESS_MAIN(TestLayoutCommands)
#include "tst_layout_commands.moc"
