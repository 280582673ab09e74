/*
 * Expands kit command templates into layout commands and compares the outcome as JSON text.
 * Template and defaults are written as JSON literals, parsed, and joined by expand() with a new id
 * and the target of the device; the result is then stripped of its fixed fields and compared with
 * a literal. Key order counts in that comparison, since two strings are compared and not two
 * trees. The last test also hashes an expanded command in a separate Python process and expects
 * the digest that LayoutKitProvenance gives for it.
 */
#include "core/layout/kits/layout_kit_command.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "platform/kelzo_exception.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

LayoutKitCommand kitTemplateFrom(const char *json)
{
    return LayoutKitCommand::fromJson(Json::parse(json));
}

LayoutKitCommandDefaults kitDefaultsFrom(const char *json)
{
    return LayoutKitCommandDefaults::fromJson(Json::parse(json));
}

// The expansion's JSON with the fixed fields every kind sets left out, so a
// row names only what its kind decides.
Json kitExpandedFields(const LayoutCommand &command)
{
    Json json = command.toJson();
    // A fixed field that a row did change would go unnoticed because it is erased here;
    // fixedFields() checks several of them by value instead.
    for (const char *fixed : {"id", "name", "type", "followRedirects", "maxRedirects", "responseType", "requestTimeout",
                              "parameters", "httpHeaders", "httpCookies", "httpAdvancedRequest", "reauthCommandId",
                              "reauthTriggerPattern", "folderId"})
        json.erase(fixed);
    // erase() already returns the iterator after the removed member, so the loop header has no
    // increment of its own. Advancing after an erase as well would skip a member. Dropping nulls
    // means an unset port is simply absent from a row's expected text.
    for (auto it = json.begin(); it != json.end();)
        it = it->is_null() ? json.erase(it) : std::next(it);
    return json;
}

} // namespace

class TestLayoutKitExpansion : public QObject
{
    Q_OBJECT

private slots:
    void fixedFields()
    {
        // The {} stands for defaults with nothing set, so what is checked below comes from the
        // template, the id and the expansion itself.
        const LayoutCommand command = kitTemplateFrom(R"({"name": "Power", "hex": " 01 02 "})")
                                          .expand({}, QStringLiteral("cmd_1"), QStringLiteral("10.0.0.5"));
        QCOMPARE(command.id, QString("cmd_1"));
        QCOMPARE(command.name, QString("Power"));
        QCOMPARE(command.type, CommandType::custom);
        QVERIFY(!command.telnetRequireReady);
        QVERIFY(command.followRedirects);
        QCOMPARE(command.maxRedirects, 5);
        QCOMPARE(command.responseType, QString("json"));
        QCOMPARE(command.requestTimeout, 5000);
        // Expansion leaves the kit's provenance fields unset; a caller that wants them on the
        // command has to fill them in afterwards.
        QVERIFY(!command.layoutKitId && !command.layoutKitTemplateId && !command.layoutKitFingerprint);
    }

    // Qt Test runs kinds() once for each row added here. A key missing from the expected text was
    // null or is one of the fields kitExpandedFields() removes.
    void kinds_data()
    {
        QTest::addColumn<QString>("templateJson");
        QTest::addColumn<QString>("defaultsJson");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no kind: tcp hex") << R"({"hex": " 0A 0B "})" << "{}" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","payload":"0A 0B","payloadFormat":"hex","connectionStrategy":"tcpPersistent"})";
        // A kind that is not recognised is no error: it expands just as if no kind had been given.
        QTest::newRow("unknown kind: tcp hex") << R"({"kind": "serial", "hex": "0A"})" << "{}" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","payload":"0A","payloadFormat":"hex","connectionStrategy":"tcpPersistent"})";
        // The kind is matched without regard to case or surrounding blanks. The UDP defaults
        // supply port and frame, but their appendCrlf does not reach a hex command, so the key is
        // absent from the result.
        QTest::newRow("UDP_HEX with blank") << R"({"kind": "UDP_HEX ", "hex": "FF"})" << R"({"udp": {"port": 9000, "frame": "zuze", "appendCrlf": true}})" << "10.0.0.5"
            << R"({"protocol":"udp","target":"10.0.0.5","port":9000,"payload":"FF","payloadFormat":"hex","udpFrame":"zuze"})";
        // This kind differs from plain TCP hex by its one-shot connection. A missing hex member
        // gives an empty payload and does not fail.
        QTest::newRow("rs232 hex") << R"({"kind": "rs232_hex"})" << "{}" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","payload":"","payloadFormat":"hex","connectionStrategy":"tcpOneshot"})";
        // For a GET the path travels in the payload and the target stays a bare host. " /status "
        // is trimmed and loses its leading slash, and the payload is the hex of what is left:
        // "status" is 73 74 61 74 75 73.
        QTest::newRow("http get path") << R"({"kind": "http_get", "path": " /status "})" << "{}" << "10.0.0.5"
            << R"({"protocol":"http","target":"10.0.0.5","payload":"73 74 61 74 75 73","payloadString":"status","payloadFormat":"string","httpMethod":"get","connectionStrategy":"httpManaged"})";
        QTest::newRow("http get root") << R"({"kind": "http_get", "path": "/"})" << "{}" << "10.0.0.5"
            << R"({"protocol":"http","target":"10.0.0.5","payload":"","payloadString":"","payloadFormat":"string","httpMethod":"get","connectionStrategy":"httpManaged"})";
        QTest::newRow("http get no path") << R"({"kind": "http_get"})" << "{}" << "10.0.0.5"
            << R"({"protocol":"http","target":"10.0.0.5","payload":"","payloadString":"","payloadFormat":"string","httpMethod":"get","connectionStrategy":"httpManaged"})";
        QTest::newRow("http post relative path") << R"({"kind": "http_post_json", "path": "api/x", "body": "{}"})" << "{}" << "10.0.0.5"
            << R"({"protocol":"http","target":"http://10.0.0.5/api/x","payload":"7B 7D","payloadString":"{}","payloadFormat":"string","httpMethod":"post","connectionStrategy":"httpManaged"})";
        // With no host there is nothing to build a URL from, so the target stays empty and the
        // path is dropped.
        QTest::newRow("http post empty target") << R"({"kind": "http_post_json", "path": "/api"})" << "{}" << ""
            << R"({"protocol":"http","target":"","payload":"","payloadString":"","payloadFormat":"string","httpMethod":"post","connectionStrategy":"httpManaged"})";
        // The template's path replaces the one in the target and is not appended: "/a/old" gives
        // way to "/b", while scheme, host and port stay.
        QTest::newRow("http post target with scheme and path") << R"({"kind": "http_post_json", "path": "/b"})" << "{}" << "https://host:8443/a/old"
            << R"({"protocol":"http","target":"https://host:8443/b","payload":"","payloadString":"","payloadFormat":"string","httpMethod":"post","connectionStrategy":"httpManaged"})";
        // The method member changes the verb alone. The kind still decides where the path goes, so
        // "/x" ends up as payload 78 even for a PUT.
        QTest::newRow("method PUT on http get") << R"({"kind": "http_get", "path": "/x", "method": "PUT"})" << "{}" << "h"
            << R"({"protocol":"http","target":"h","payload":"78","payloadString":"x","payloadFormat":"string","httpMethod":"put","connectionStrategy":"httpManaged"})";
        // A telnet target of blanks counts as absent and falls back to the target handed to
        // expand(). The line ending is carried as a flag: the payload holds the three bytes of
        // "PWR" and no 0D 0A.
        QTest::newRow("telnet blank target") << R"({"kind": "telnet_line", "line": "PWR"})" << R"({"telnet": {"target": "  ", "port": 23, "appendCrlf": true, "readyPattern": ">"}})" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","port":23,"payload":"50 57 52","payloadString":"PWR","payloadFormat":"string","connectionStrategy":"telnetPersistent","telnetReadyPattern":">","appendCrlf":true})";
        QTest::newRow("telnet own target") << R"({"kind": "telnet_line", "line": "A"})" << R"({"telnet": {"target": "gw.local", "connectionStrategy": "oneshot"}})" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"gw.local","payload":"41","payloadString":"A","payloadFormat":"string","connectionStrategy":"telnetOneshot","appendCrlf":false})";
        // The preset supplies port 23 when none is given and keeps the connection persistent,
        // although the defaults ask for one-shot.
        QTest::newRow("telnetCli without port") << R"({"kind": "telnet_line", "line": "A"})" << R"({"telnet": {"preset": "telnetCli", "connectionStrategy": "one-shot"}})" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","port":23,"payload":"41","payloadString":"A","payloadFormat":"string","connectionStrategy":"telnetPersistent","appendCrlf":false,"tcpPreset":"telnetCli"})";
        // A port given in the defaults wins over the 23 that comes with the preset.
        QTest::newRow("telnetCli with port") << R"({"kind": "telnet_line", "line": "A"})" << R"({"telnet": {"preset": "telnetCli", "port": 2323}})" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","port":2323,"payload":"41","payloadString":"A","payloadFormat":"string","connectionStrategy":"telnetPersistent","appendCrlf":false,"tcpPreset":"telnetCli"})";
        // Unlike the kind, the preset word is case-sensitive. As it is not recognised, neither
        // port 23 nor the persistent connection is forced and the one-shot wish holds.
        QTest::newRow("TelnetCli is no preset") << R"({"kind": "telnet_line", "line": "A"})" << R"({"telnet": {"preset": "TelnetCli", "connectionStrategy": "oneshot"}})" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","payload":"41","payloadString":"A","payloadFormat":"string","connectionStrategy":"telnetOneshot","appendCrlf":false})";
        QTest::newRow("udp line takes the udp crlf") << R"({"kind": "udp_line", "line": "hi"})" << R"({"telnet": {"appendCrlf": true}, "udp": {"port": 7000}})" << "10.0.0.5"
            << R"({"protocol":"udp","target":"10.0.0.5","port":7000,"payload":"68 69","payloadString":"hi","payloadFormat":"string","appendCrlf":false})";
        // The override is laid over the expanded command, and members it does not name keep their
        // values. Here payloadString also appears, the text of byte 01, which the hex rows without
        // an override lack.
        QTest::newRow("override port") << R"({"hex": "01", "layoutCommand": {"port": 8080}})" << "{}" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.0.0.5","port":8080,"payload":"01","payloadString":"\u0001","payloadFormat":"hex","connectionStrategy":"tcpPersistent"})";
        // An empty target in the override does not displace the real one, and its id is ignored,
        // which the id check in kinds() relies on. Switching the protocol to UDP leaves the
        // connection strategy as the TCP expansion set it.
        QTest::newRow("override empty target") << R"({"hex": "01", "layoutCommand": {"target": "", "protocol": "udp", "id": "other"}})" << "{}" << "10.0.0.5"
            << R"({"protocol":"udp","target":"10.0.0.5","payload":"01","payloadString":"\u0001","payloadFormat":"hex","connectionStrategy":"tcpPersistent"})";
        // "full" is another name for the same override, and a target that is not empty does win.
        QTest::newRow("override own target") << R"({"hex": "01", "full": {"target": "10.9.9.9"}})" << "{}" << "10.0.0.5"
            << R"({"protocol":"tcp","target":"10.9.9.9","payload":"01","payloadString":"\u0001","payloadFormat":"hex","connectionStrategy":"tcpPersistent"})";
    }
    void kinds()
    {
        QFETCH(QString, templateJson);
        QFETCH(QString, defaultsJson);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // The bytes from toUtf8() live until the end of this statement, so the pointer is valid
        // while the text is parsed. Storing the pointer first would leave it dangling.
        const LayoutKitCommand kitCommand = kitTemplateFrom(templateJson.toUtf8().constData());
        const LayoutCommand command =
            kitCommand.expand(kitDefaultsFrom(defaultsJson.toUtf8().constData()), QStringLiteral("new_id"), target);
        QCOMPARE(toJsonText(kitExpandedFields(command)), expected);
        QCOMPARE(command.id, QString("new_id"));
    }

    void overrideThatDoesNotReadFails()
    {
        // Reading the template accepts the wrong type, as this line stands outside the check; the
        // error arises when expand() applies the override.
        const LayoutKitCommand kitCommand = kitTemplateFrom(R"({"hex": "01", "layoutCommand": {"protocol": 5}})");
        QVERIFY_THROWS_EXCEPTION(KelzoException, kitCommand.expand({}, QStringLiteral("x"), QStringLiteral("h")));
    }

    // Fingerprints compare a command with what its template gives now: two
    // expansions agree, and the digest is that of the 15 fields as a strict
    // outside reader writes them.
    void fingerprintsOfTwoExpansionsAgree()
    {
        // The accented letter, the unsorted keys b and a, and the nested null are there to expose
        // differences in encoding, member order and null handling between the two writers.
        const LayoutKitCommand kitCommand = kitTemplateFrom(R"({"name": "Vol", "kind": "telnet_line", "line": "VOL é+",
                                                             "layoutCommand": {"parameters": {"b": 1, "a": [true, null]}}})");
        const LayoutKitCommandDefaults defaults = kitDefaultsFrom(R"({"telnet": {"port": 23, "appendCrlf": true}})");
        const LayoutCommand first = kitCommand.expand(defaults, QStringLiteral("fp"), QStringLiteral("10.0.0.5"));
        const LayoutCommand second = kitCommand.expand(defaults, QStringLiteral("fp"), QStringLiteral("10.0.0.5"));
        QCOMPARE(toJsonText(first.toJson()), toJsonText(second.toJson()));
        const QString fingerprint = LayoutKitProvenance::fingerprintCommand(first);
        QCOMPARE(LayoutKitProvenance::fingerprintCommand(second), fingerprint);

        // The comparison of the two fingerprints has already run by now, so a machine without
        // Python loses just the check against the outside digest.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // The order of the key list fixes the order of the hashed text. get() yields None for an
        // absent key, so absent and null hash alike, and ensure_ascii=False keeps the accented
        // letter as UTF-8 bytes. Id, name and target are not in the list and do not affect the
        // digest.
        const char *script = R"(
import hashlib, json, sys
c = json.loads(sys.stdin.read())
fields = {}
for key in ["protocol", "port", "payload", "payloadString", "payloadFormat", "httpMethod", "httpAdvancedRequest",
            "httpHeaders", "connectionStrategy", "appendCrlf", "udpFrame", "tcpPreset", "tcpTransportProfile",
            "tcpEncoding", "parameters"]:
    fields[key] = c.get(key)
text = json.dumps(fields, separators=(',', ':'), ensure_ascii=False)
print(hashlib.sha1(text.encode('utf-8')).hexdigest())
)";
        QProcess process;
        process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
        QVERIFY(process.waitForStarted());
        process.write(toJsonBytes(first.toJson()));
        // The script reads standard input to its end, so without closing the channel it would wait
        // on and waitForFinished() would time out.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), fingerprint);
    }
};

QTEST_GUILESS_MAIN(TestLayoutKitExpansion)
#include "tst_layout_kit_expansion.moc"
