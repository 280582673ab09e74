// Hand-written layout fragments read and written back byte for byte, and
// checked by an outside strict JSON reader for the order of their keys.
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The base that the overrides row is applied to and compared against. Each value in that row
// differs from the one here, or names a key this text lacks: port 80 against 8080, parameters k of
// 1 against 2, no udpFrame at all. Changing a value here to match the row would make that key no
// difference, and the row expects it to come back.
const char *const baseCommand =
    R"({"id":"b","name":"Base","type":"custom","protocol":"http","target":"10.0.0.1","port":80,"payload":"","payloadString":null,"payloadFormat":"string","parameters":{"k":1},"httpMethod":"get","httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"httpManaged","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})";

// What one kind of fragment becomes when read and written again.
QString rewrite(const QString &kind, const QString &text)
{
    // Parsed up front for all kinds, though the envelope branch ignores the result and works from
    // the raw text. So the input has to be valid JSON whichever kind is asked for.
    const Json input = Json::parse(text.toStdString());
    if (kind == "command")
        return toJsonText(LayoutCommand::fromJson(input).toJson());
    // Unlike the other kinds, the result of fromJson is dereferenced here, so a variable row must
    // hold input that really yields a variable.
    if (kind == "variable")
        return toJsonText(LayoutVariable::fromJson(input)->toJson());
    if (kind == "macro")
        return toJsonText(LayoutMacro::fromJson(input).toJson());
    // Overrides have no read and write pair of their own. They are applied to the base command,
    // then worked out again as the differences between the result and the base: requestTimeout 900
    // over 5000 comes back as 900.
    if (kind == "overrides") {
        const LayoutCommand base = LayoutCommand::fromJson(Json::parse(baseCommand));
        return toJsonText(overridesFromBase(base, base.applyOverrides(input)));
    }
    // A bundle needs a layout to land in. This one starts with only the folder and its "f:f1"
    // order entry, takes the import, then exports the same folder. The id and name match those in
    // the bundle row. The layout is local, so a second rewrite meets no commands left from the
    // first.
    if (kind == "bundle") {
        LayoutCommandLibrary layout;
        const CommandFolder folder{"f1", "Lights"};
        layout.commandFolders = {folder};
        layout.commandOrder = {"f:f1"};
        applyFolderBundleImport(layout, folder, input);
        return encodeFolderBundle(layout, folder);
    }
    // The paste parser takes text, not parsed JSON, so this exercises the whole way from pasted
    // text to envelope.
    if (kind == "envelope")
        return encodeCommandEnvelope(parseCommandPasteJson(text));
    // An unknown kind gives an empty string, which is not JSON, so a misspelt kind in a row cannot
    // pass as a match.
    return {};
}

// Removes differences of whitespace only, so an indented writer can be compared with the one-line
// rows. Key order and number forms still count, which is why expected texts must themselves be in
// compact form.
QString compact(const QString &text)
{
    return toJsonText(Json::parse(text.toStdString()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the second test checks what
// the first one collected. Keep sameBytes before outsideReaderSeesKeyOrder.
class TestLayoutRoundTrip : public QObject
{
    Q_OBJECT
private:
    // Holds the texts exactly as written, before compacting, because the outside reader has to see
    // the real bytes, indentation included. It grows by one for each row that passes.
    QStringList m_written;

private Q_SLOTS:
    // Qt finds this by name: the _data suffix ties it to sameBytes, which then runs once per row.
    void sameBytes_data();
    void sameBytes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString written = rewrite(kind, input);
        // An empty expected column means the input must come back unchanged. Only the rows that
        // start from incomplete or odd input spell out a different result.
        QCOMPARE(compact(written), expected.isEmpty() ? input : expected);
        // Written once more, it stays the same.
        QCOMPARE(rewrite(kind, written), written);
        // A failed QCOMPARE returns from the function, so only texts that passed both comparisons
        // get here.
        m_written.append(written);
    }

    // An outside strict reader must see every key where it was written:
    // python's compact and two-blank dumps of what it read give our bytes back.
    void outsideReaderSeesKeyOrder()
    {
        // Gives an empty path when python3 is not on the search path. The test is then skipped,
        // not failed.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // With nothing collected the script would print 0 and match the count, proving nothing.
        // Running this test by itself therefore fails here.
        QVERIFY(!m_written.isEmpty());
        // Python keeps dict keys in the order read, so a dump shows the order in the text. The
        // pairs hook rejects repeated keys, which json.loads would otherwise merge silently, and
        // ensure_ascii=False leaves characters such as "…" unescaped. The first text matching
        // neither dump is printed and ends the script with 1. The Python lines must start at
        // column zero, and a closing bracket directly followed by a double quote would end this
        // raw string.
        const char *script = R"(
import json, sys
def pairs(items):
    keys = [k for k, _ in items]
    if len(keys) != len(set(keys)):
        raise ValueError("duplicate key")
    return dict(items)
texts = json.load(sys.stdin)
for text in texts:
    value = json.loads(text, object_pairs_hook=pairs)
    indented = json.dumps(value, indent=2, ensure_ascii=False)
    compact = json.dumps(value, separators=(",", ":"), ensure_ascii=False)
    if text not in (indented, compact):
        print(text)
        sys.exit(1)
print(len(texts))
)";
        QProcess process;
        process.start(python, {"-c", QString::fromLatin1(script)});
        QVERIFY(process.waitForStarted());
        // Each text goes in as a JSON string, not as nested JSON. Python decodes the outer array
        // first and then gets every text with its own spacing intact.
        Json texts = Json::array();
        for (const QString &text : std::as_const(m_written))
            texts.push_back(text);
        process.write(toJsonBytes(texts));
        // json.load reads until end of input. Without closing the channel the script would wait
        // for more and the finish check below would time out.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        // Covers a mismatch and also an uncaught Python error, such as the duplicate key one,
        // since both end with 1.
        QCOMPARE(process.exitCode(), 0);
        // The script prints the count only after its loop, so this shows that every text was
        // received and checked. With all 15 rows passed it prints 15; trimmed drops the line end.
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray::number(m_written.size()));
    }
};

// Kept out of the class: moc reads raw strings holding "//" as comments.
void TestLayoutRoundTrip::sameBytes_data()
{
    // Each row streams its values in this column order: kind, input, expected.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // empty: the input itself
    // Holds optional keys that other rows leave out, such as tcpEncoding and the layoutKit ones.
    // appendCrlf is false here and absent in the http row, and both must survive, so unset and
    // false have to stay distinct. The payload is the hex of payloadString: P, W, R, CR, LF give
    // 50 57 52 0D 0A.
    QTest::newRow("tcp telnet, every field") << "command"
        << R"({"id":"c1","name":"Power","type":"custom","protocol":"tcp","target":"10.0.0.5","port":23,"payload":"50 57 52 0D 0A","payloadString":"PWR\r\n","payloadFormat":"string","parameters":{"tcpPreset":"telnetCli"},"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"telnetPersistent","reauthCommandId":"login","reauthTriggerPattern":"Login:","telnetReadyPattern":">","appendCrlf":false,"telnetRequireReady":true,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":2000,"folderId":"f1","tcpPreset":"telnetCli","tcpTransportProfile":"{\"version\":1}","tcpEncoding":"latin1","layoutKitId":"kit","layoutKitTemplateId":"t","layoutKitFingerprint":"abc"})" << "";
    // Redirects off, a limit of 2 and a text response differ from what the legacy rows get for
    // missing keys (true, 5, json), so a reader that ignored these keys would be caught.
    QTest::newRow("http") << "command"
        << R"({"id":"h1","name":"Get","type":"custom","protocol":"http","target":"http://10.0.0.6/api","port":8080,"payload":"","payloadString":null,"payloadFormat":"string","parameters":null,"httpMethod":"post","httpHeaders":{"Content-Type":"application/json"},"httpCookies":"sid=1","httpAdvancedRequest":"curl http://10.0.0.6/api","connectionStrategy":"httpOneshot","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":false,"maxRedirects":2,"responseType":"text","requestTimeout":5000,"folderId":null})" << "";
    QTest::newRow("udp hex framed") << "command"
        << R"({"id":"u1","name":"Frame","type":"custom","protocol":"udp","target":"10.0.0.7","port":5000,"payload":"0x01 0x02","payloadString":"\u0001\u0002","payloadFormat":"hex","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":null,"reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"appendCrlf":true,"udpFrame":"zuze","followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})" << "";
    // The null hubId inside parameters must be kept, not dropped as if it were unset.
    QTest::newRow("remote key") << "command"
        << R"({"id":"r1","name":"Home","type":"custom","protocol":"remote","target":null,"port":null,"payload":"","payloadString":null,"payloadFormat":"string","parameters":{"remoteKey":"home","scope":"member","memberId":"m1","hubId":null},"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":null,"reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})" << "";
    // The parameters keys are not in alphabetical order, so a container that sorts its keys would
    // fail here.
    QTest::newRow("wake-on-lan") << "command"
        << R"({"id":"w1","name":"Wake","type":"custom","protocol":"wol","target":"10.0.0.255","port":9,"payload":"","payloadString":null,"payloadFormat":"string","parameters":{"mac":"AA:BB:CC:DD:EE:FF","bindAddress":"10.0.0.2","subnetPrefix":24},"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":null,"reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})" << "";
    // The payload stays BEEF with a null payloadString, while the custom command in the next row
    // has its payload converted.
    QTest::newRow("device command") << "command"
        << R"({"id":"tcp_BEEF","name":"BEEF","type":"device","protocol":"tcp","target":null,"port":null,"payload":"BEEF","payloadString":null,"payloadFormat":"string","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"telnetPersistent","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})" << "";
    // The payload holds a backslash and an r as two characters. Reading turns them into one
    // carriage return, so payloadString ends in CR and the payload becomes its hex, ending in 0D.
    // Missing keys are filled in, with tcpPersistent as the strategy for tcp. The second rewrite
    // shows that the converted form is not converted again.
    QTest::newRow("legacy string payload") << "command"
        << R"({"id":"l1","name":"Legacy","type":"custom","protocol":"tcp","port":4998,"payload":"PWR ON\\r"})"
        << R"({"id":"l1","name":"Legacy","type":"custom","protocol":"tcp","target":null,"port":4998,"payload":"50 57 52 20 4F 4E 0D","payloadString":"PWR ON\r","payloadFormat":"string","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"tcpPersistent","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})";
    QTest::newRow("legacy hex payload") << "command"
        << R"({"id":"l2","name":"Hex","type":"custom","protocol":"udp","payload":"0A 0B","payloadFormat":"hex"})"
        << R"({"id":"l2","name":"Hex","type":"custom","protocol":"udp","target":null,"port":null,"payload":"0A 0B","payloadString":"\n\u000b","payloadFormat":"hex","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":null,"reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null})";
    // The value 2.0 must not shrink to 2, so a floating point number has to stay one through
    // reading and writing.
    QTest::newRow("variables") << "variable"
        << R"({"id":"v1","name":"Volume","type":"number","value":2.0,"pageId":"p1","componentId":"s1"})" << "";
    // List items keep their own types, null included. With no pageId or componentId in the input,
    // those keys stay absent and are not written as null.
    QTest::newRow("list variable") << "variable" << R"({"id":"v2","name":"Inputs","type":"list","value":["a",2,null]})" << "";
    // The key order is not that of a full command: connectionStrategy comes after requestTimeout,
    // and parameters comes last.
    QTest::newRow("overrides, all keys") << "overrides"
        << R"({"target":"10.0.0.9","port":8080,"payload":"41","payloadString":"A","httpMethod":"put","httpHeaders":{"X-Key":"1"},"httpCookies":"c=1","httpAdvancedRequest":"curl x","reauthCommandId":"r","reauthTriggerPattern":"401","telnetReadyPattern":"#","appendCrlf":true,"udpFrame":"zuze","telnetRequireReady":true,"followRedirects":false,"maxRedirects":1,"responseType":"text","requestTimeout":900,"connectionStrategy":"httpOneshot","tcpPreset":"custom","tcpTransportProfile":"{}","tcpEncoding":"ascii","parameters":{"k":2}})" << "";
    // Adjacent raw strings join into one text. Keys such as stepType, bodySteps, targetPageId and
    // setVariableSourceId appear only on steps that use them, while the common keys are written
    // even when null, as the last step shows. jsonPath is null in one parsing rule and absent in
    // another, and both must survive. A pattern ending in a closing bracket right before its quote
    // would end the raw string early.
    QTest::newRow("macro, every step kind") << "macro"
        << R"({"id":"m1","name":"Start","steps":[)"
           R"({"commandId":"c1","macroId":null,"delayMs":100,"condition":{"variableId":"v1","operator":"greaterThan","value":3},"parameters":{"port":24},"responseParsingRules":{"v1":{"pattern":"VOL (\\d+) dB","jsonPath":null}},"placeholderOverrides":{"level":{"type":"macroVar","variableId":"mv1"},"name":{"type":"literal","value":"x"}},"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"commandId":null,"macroId":null,"delayMs":null,"condition":null,"parameters":null,"responseParsingRules":null,"loopType":"for","loopVariableId":"i","loopCount":3,"loopStart":0,"loopStep":1,"bodySteps":[{"commandId":null,"macroId":"m2","delayMs":null,"condition":{"variableId":"i","operator":"notEquals","value":"1"},"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null}],"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"commandId":null,"macroId":null,"delayMs":null,"condition":{"variableId":"v2","operator":"contains","value":"on"},"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":"v1","setVariableOperation":"copy","setVariableValue":null,"setVariableSourceId":"v3"},)"
           R"({"commandId":null,"macroId":null,"delayMs":null,"condition":{"variableId":"v1","operator":"lessThanOrEqual","value":2.5},"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":"v1","setVariableOperation":"increment","setVariableValue":2},)"
           R"({"stepType":"pageJump","commandId":null,"macroId":null,"delayMs":null,"condition":{"variableId":"v1","operator":"equals","value":null},"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null,"targetPageId":"p2"},)"
           R"({"stepType":"tcpWaitFor","commandId":"c1","macroId":null,"delayMs":null,"condition":{"variableId":"v1","operator":"lessThan","value":1},"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"stepType":"tcpSend","commandId":"c1","macroId":null,"delayMs":null,"condition":{"variableId":"v1","operator":"greaterThanOrEqual","value":1},"parameters":{"payloadString":"GO"},"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"stepType":"tcpCapture","commandId":"c1","macroId":null,"delayMs":null,"condition":null,"parameters":null,"responseParsingRules":{"v2":{"pattern":"(.*)$"}},"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"stepType":"tcpDelay","commandId":null,"macroId":null,"delayMs":250,"condition":null,"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null},)"
           R"({"commandId":null,"macroId":null,"delayMs":null,"condition":null,"parameters":null,"responseParsingRules":null,"loopType":null,"loopVariableId":null,"loopCount":null,"loopStart":null,"loopStep":null,"setVariableId":null,"setVariableOperation":null,"setVariableValue":null})"
           R"(],"variables":[{"id":"mv1","name":"Level","initialValue":5,"placeholderName":"level"},{"id":"mv2","name":"Other","initialValue":null}],)"
           R"("trigger":"timer","intervalSeconds":30,"enabled":false,"showOverlay":true,"overlayTimeoutMs":2000,"overlayMessage":"Starting…","disableIfInProgress":true})" << "";
    // Wrong types are tolerated: steps given as a string and variables given as null both become
    // empty arrays, and the missing keys get their defaults.
    QTest::newRow("macro defaults") << "macro" << R"({"id":"m2","name":"Empty","steps":"x","variables":null})"
        << R"({"id":"m2","name":"Empty","steps":[],"variables":[],"trigger":"manual","intervalSeconds":null,"enabled":true,"showOverlay":false,"overlayTimeoutMs":null,"overlayMessage":null,"disableIfInProgress":false})";
    // Both commands carry folderId f1, and commandOrder lists them with a "c:" prefix. The
    // folder's own "f:f1" entry belongs to the layout and must not show up in the exported order.
    const QString bundle = QStringLiteral(
        R"({"kelzoCommandFolderBundle":1,"layoutVersion":"1.0.0","folder":{"id":"f1","name":"Lights"},"commands":[)"
        R"({"id":"a","name":"On","type":"custom","protocol":"tcp","target":null,"port":2323,"payload":"4F 4E","payloadString":"ON","payloadFormat":"string","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"tcpPersistent","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":"f1"},)"
        R"({"id":"b","name":"Off","type":"custom","protocol":"udp","target":null,"port":null,"payload":"","payloadString":null,"payloadFormat":"hex","parameters":null,"httpMethod":null,"httpHeaders":null,"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":null,"reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":"f1"}],)"
        R"("commandOrder":["c:a","c:b"]})");
    QTest::newRow("folder bundle") << "bundle" << bundle << "";
    // Empty objects in parameters and httpHeaders must stay {} and not turn into null, which other
    // rows use for the same keys.
    QTest::newRow("single-command envelope") << "envelope"
        << R"({"kelzoCommand":1,"command":{"id":"e","name":"Env","type":"custom","protocol":"http","target":"https://x/y","port":null,"payload":"","payloadString":null,"payloadFormat":"string","parameters":{},"httpMethod":"delete","httpHeaders":{},"httpCookies":null,"httpAdvancedRequest":null,"connectionStrategy":"httpManaged","reauthCommandId":null,"reauthTriggerPattern":null,"telnetReadyPattern":null,"followRedirects":true,"maxRedirects":5,"responseType":"json","requestTimeout":5000,"folderId":null}})" << "";
}

// Sets up a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLayoutRoundTrip)
#include "tst_layout_round_trip.moc"
