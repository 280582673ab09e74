// Batch editing of commands without widgets: the no-change text, the patch's
// labels, what the patch does to a command, the HTTP target merge, the switch
// to Wake-on-LAN check and the result message.
#include "core/layout/commands/batch_command_form.h"
#include "core/layout/commands/batch_command_patch.h"
#include "core/layout/model/layout_model.h"

#include "support/command_editor_fixtures.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// Builds a command with a fixed payload, target and port, so that a test sets just the fields it
// is about. The id also goes into the name: id "a" gives "Cmd a".
LayoutCommand batchCommand(const QString &id, Protocol protocol, const Json &parameters = Json())
{
    LayoutCommand command = LayoutCommand::custom(id, QStringLiteral("Cmd ") + id, protocol, QStringLiteral("PING"),
                                                  PayloadFormat::string, QStringLiteral("10.0.0.5"), 23);
    // A null Json stands for "not given" and leaves the parameters as custom() made them. An empty
    // object would be assigned, because it is not null.
    if (!parameters.is_null())
        command.parameters = parameters;
    return command;
}

// Turns optional JSON into text for QCOMPARE. The comparison therefore covers key order as well as
// content, so the expected strings must list the keys in the order the patch leaves them. A
// missing value reads "none", which cannot be mistaken for an empty object, "{}".
QString batchJson(const std::optional<Json> &value)
{
    return value ? QString::fromStdString(value->dump()) : QStringLiteral("none");
}

} // namespace

// Qt Test runs the private slots as test functions and calls a slot with the suffix _data first to
// supply the rows of its partner. The class has no fields; each test builds its own commands and
// patches, so the tests do not depend on their order.
class TestCommandEditorBatchPatch : public QObject
{
    Q_OBJECT

private slots:
    void noChangeText_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("noChange");
        QTest::newRow("none") << std::optional<QString>() << true;
        // Blanks around the marker are ignored, so a marker with stray spaces still leaves the
        // field alone.
        QTest::newRow("marker with blanks") << std::optional<QString>(QStringLiteral("  -- no change -- ")) << true;
        // An emptied field has to differ from an unset one: emptying is how a user asks for a
        // value to be cleared.
        QTest::newRow("empty text is a change") << std::optional<QString>(QString()) << false;
        // The marker must match in full. Without its closing dashes the text is an ordinary new
        // value.
        QTest::newRow("other text") << std::optional<QString>(QStringLiteral("-- no change")) << false;
    }
    void noChangeText()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, noChange);
        QCOMPARE(isBatchNoChangeText(text), noChange);
    }

    // Checks the short texts that tell the user what a patch will change. Where a change flag
    // comes with a clear flag, the label says "(clear)"; for some fields the new value stands in
    // the brackets.
    void labels()
    {
        BatchCommandPatch patch;
        QVERIFY(!patch.hasAnyChange());
        QCOMPARE(patch.summarizeLabels(), QStringList());
        patch.changePort = patch.clearPort = true;
        patch.changeTcpPreset = true;
        patch.tcpPreset = TcpPreset::rawTcpLine;
        patch.changeReauthCommandId = patch.clearReauthCommandId = true;
        patch.changeAppendCrlf = true;
        patch.appendCrlf = true;
        // The change flag is set but no frame is given, which means "remove the frame", hence the
        // label "UDP Frame (None)".
        patch.changeUdpFrame = true;
        patch.changeWol = patch.changeWolMac = patch.changeWolSubnetPrefix = true;
        QVERIFY(patch.hasAnyChange());
        QCOMPARE(patch.summarizeLabels(),
                 QStringList({"Port (clear)", "TCP preset (rawTcpLine)", "Reauth command (clear)", "Append CRLF (on)",
                              "UDP Frame (None)", "WoL (MAC, prefix)"}));
        // Covers the fallback texts: WoL chosen without a single key flag gives the general "WoL
        // parameters", and a preset change without a preset reads "custom". WoL is set first here
        // yet listed last, as the order of labels is fixed by the patch and not by the caller.
        BatchCommandPatch wolOnly;
        wolOnly.changeWol = true;
        wolOnly.changeTcpPreset = true;
        QCOMPARE(wolOnly.summarizeLabels(), QStringList({"TCP preset (custom)", "WoL parameters"}));
    }

    // The rows separate a colon that introduces a port from the other colons in an address. The
    // merge of HTTP targets needs this difference to know whether the old port is to be kept.
    void rawInputPort_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("port");
        QTest::newRow("host:port") << QStringLiteral("host:8080") << true;
        QTest::newRow("URL with port and path") << QStringLiteral("http://host:8080/x") << true;
        QTest::newRow("bare host") << QStringLiteral("host") << false;
        QTest::newRow("empty") << QStringLiteral("  ") << false;
        // The colon here belongs to the scheme and there is no host, so no port is found.
        QTest::newRow("scheme only") << QStringLiteral("http:///x") << false;
        QTest::newRow("IPv6 with port") << QStringLiteral("[fe80::1]:8080") << true;
        // The colons inside the brackets are part of the IPv6 address. A port can start only after
        // the closing bracket.
        QTest::newRow("IPv6 alone") << QStringLiteral("[fe80::1]") << false;
        QTest::newRow("IPv6 then a letter") << QStringLiteral("[fe80::1]x") << false;
        // A colon by itself is not a port; at least one digit has to follow. The row "host:" holds
        // the same rule for a plain host.
        QTest::newRow("IPv6 colon without digits") << QStringLiteral("[fe80::1]:") << false;
        QTest::newRow("colon without digits") << QStringLiteral("host:") << false;
    }
    void rawInputPort()
    {
        QFETCH(QString, input);
        QFETCH(bool, port);
        QCOMPARE(rawHttpInputSpecifiesPort(input), port);
    }

    // The rows fix which parts come from the old URL and which from the input. An input that names
    // only a server keeps the old resource path, so that many commands with different paths can be
    // moved to one new host.
    void mergeTarget_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("merged");
        const QString keypress = QStringLiteral("http://10.0.0.5:8080/keypress/Home");
        // The input is trimmed and has no port, so just the host is exchanged: port 8080 and
        // /keypress/Home stay.
        QTest::newRow("host keeps port and path") << keypress << QStringLiteral(" 10.0.0.9 ")
                                                  << QStringLiteral("http://10.0.0.9:8080/keypress/Home");
        QTest::newRow("host with port") << keypress << QStringLiteral("10.0.0.9:81")
                                        << QStringLiteral("http://10.0.0.9:81/keypress/Home");
        // The input brings its own path, so nothing of the old URL is kept, not even port 8080.
        QTest::newRow("full URL replaces") << keypress << QStringLiteral("http://10.0.0.9/other")
                                           << QStringLiteral("http://10.0.0.9/other");
        // A query counts as a resource of its own even without a path. The input is then taken as
        // typed, with no scheme added.
        QTest::newRow("query replaces") << keypress << QStringLiteral("host?x=1") << QStringLiteral("host?x=1");
        QTest::newRow("scheme of the existing URL kept")
            << QStringLiteral("https://10.0.0.5/api/on") << QStringLiteral("10.0.0.9")
            << QStringLiteral("https://10.0.0.9/api/on");
        // The typed port 80 takes the place of 8080, and is then left out of the text because it
        // is the default for http.
        QTest::newRow("default port not written")
            << keypress << QStringLiteral("10.0.0.9:80") << QStringLiteral("http://10.0.0.9/keypress/Home");
        // The path "/" counts as no path, so /x, the query and the fragment of the old URL stay,
        // while scheme, user and host come from the input. The old http URL has no written port
        // and so stands for 80; that port is carried over and written out, since the default for
        // https is 443.
        QTest::newRow("given scheme and user taken")
            << QStringLiteral("http://a@10.0.0.5/x?q=1#f") << QStringLiteral("https://u:p@h.local/")
            << QStringLiteral("https://u:p@h.local:80/x?q=1#f");
        QTest::newRow("IPv6 literal") << keypress << QStringLiteral("[fe80::1]:8080")
                                      << QStringLiteral("http://[fe80::1]:8080/keypress/Home");
        // Without a scheme the old target is not treated as a URL to merge into, so the trimmed
        // input replaces it and the old /x is lost.
        QTest::newRow("existing without scheme") << QStringLiteral("10.0.0.5/x") << QStringLiteral(" 10.0.0.9 ")
                                                 << QStringLiteral("10.0.0.9");
    }
    void mergeTarget()
    {
        QFETCH(QString, existing);
        QFETCH(QString, input);
        QFETCH(QString, merged);
        QCOMPARE(mergeHttpBatchTargetPreserveResourcePath(existing, input), merged);
    }

    // Each row is applied to two commands, an HTTP one with the method in httpBefore and a remote
    // one without a method. The methods column lists both results in that order. Enum values
    // travel as int and are cast back in the test.
    void protocolSwitch_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("method"); // -1: none
        QTest::addColumn<QString>("httpBefore"); // the HTTP command's method before
        QTest::addColumn<QString>("methods");    // methods after, per command
        QTest::addColumn<QString>("parameters"); // of the remote command after
        // The remote command starts with remoteKey, hubId, mac and other. Leaving the remote
        // protocol removes the first two, not being WoL removes mac, and the unrelated key
        // survives.
        QTest::newRow("UDP drops method, remote and WoL keys")
            << int(Protocol::udp) << -1 << QStringLiteral("post") << QStringLiteral("none,none")
            << QStringLiteral(R"({"other":1})");
        QTest::newRow("HTTP with POST sets POST everywhere")
            << int(Protocol::http) << int(HttpMethod::post) << QStringLiteral("put") << QStringLiteral("post,post")
            << QStringLiteral(R"({"other":1})");
        // No method in the patch means that an existing one is respected: PUT stays PUT. The
        // former remote command has none and gets GET, so an HTTP command does not end up without
        // a method.
        QTest::newRow("HTTP alone keeps each method, GET where none")
            << int(Protocol::http) << -1 << QStringLiteral("put") << QStringLiteral("put,get")
            << QStringLiteral(R"({"other":1})");
        // Here just mac goes, because the remote keys still belong to the protocol. The HTTP
        // command loses its PUT.
        QTest::newRow("remote keeps remote keys only")
            << int(Protocol::remote) << -1 << QStringLiteral("put") << QStringLiteral("none,none")
            << QStringLiteral(R"({"remoteKey":"home","hubId":3,"other":1})");
    }
    void protocolSwitch()
    {
        QFETCH(int, protocol);
        QFETCH(int, method);
        QFETCH(QString, httpBefore);
        QFETCH(QString, methods);
        QFETCH(QString, parameters);
        LayoutCommand http = batchCommand(QStringLiteral("a"), Protocol::http);
        http.httpMethod = httpMethodFromName(httpBefore);
        const LayoutCommand remote = batchCommand(
            QStringLiteral("b"), Protocol::remote, Json{{"remoteKey", "home"}, {"hubId", 3}, {"mac", "AA"}, {"other", 1}});
        BatchCommandPatch patch;
        patch.changeProtocol = true;
        patch.protocol = Protocol(protocol);
        // A negative number leaves the change flag off, which is not the same as choosing some
        // default method.
        if (method >= 0) {
            patch.changeHttpMethod = true;
            patch.httpMethod = HttpMethod(method);
        }
        // One patch is used for both commands, which shows that the outcome depends on the state
        // of each command and not on the patch alone.
        const LayoutCommand first = applyBatchPatch(http, patch);
        const LayoutCommand second = applyBatchPatch(remote, patch);
        const auto name = [](const LayoutCommand &c) {
            return c.httpMethod ? httpMethodName(*c.httpMethod) : QStringLiteral("none");
        };
        QCOMPARE(name(first) + QLatin1Char(',') + name(second), methods);
        QCOMPARE(batchJson(second.parameters), parameters);
        QCOMPARE(first.protocol, Protocol(protocol));
        QCOMPARE(http.protocol, Protocol::http); // the given command is not changed
    }

    // Puts fields that influence each other into one patch and checks which one wins, then checks
    // that fields outside the patch are carried over.
    void fieldsApplied()
    {
        LayoutCommand command = batchCommand(QStringLiteral("a"), Protocol::tcp);
        command.reauthCommandId = QStringLiteral("r1");
        command.folderId = QStringLiteral("f1");
        command.layoutKitId = QStringLiteral("kit");
        BatchCommandPatch patch;
        patch.changeTcpPreset = true;
        patch.tcpPreset = TcpPreset::rawTcpLine;
        // This choice conflicts with the preset on purpose. The preset rawTcpLine brings its own
        // settings and wins: the result is tcpPersistent with CRLF on, not telnetOneshot.
        patch.changeConnectionStrategy = true;
        patch.connectionStrategy = ConnectionStrategy::telnetOneshot;
        patch.changeReauthCommandId = patch.clearReauthCommandId = true;
        patch.changePort = patch.clearPort = true;
        patch.changeTarget = true;
        // A target of blanks alone removes the target; it is not stored as blank text.
        patch.target = QStringLiteral("  ");
        patch.changeMaxRedirects = true;
        patch.maxRedirects = 2;
        const LayoutCommand out = applyBatchPatch(command, patch);
        QCOMPARE(out.connectionStrategy, ConnectionStrategy::tcpPersistent);
        QCOMPARE(out.appendCrlf, true);
        QCOMPARE(out.tcpPreset, QStringLiteral("rawTcpLine"));
        QCOMPARE(out.reauthCommandId, std::nullopt);
        QCOMPARE(out.target, std::nullopt);
        // The redirect limit is stored although the command is TCP, so this field is not filtered
        // by protocol.
        QCOMPARE(out.maxRedirects, 2);
        QCOMPARE(out.folderId, command.folderId);
        QCOMPARE(out.layoutKitId, command.layoutKitId);
        QCOMPARE(out.name, command.name);
    }

    // For HTTP commands the new target is merged into the old URL. What counts is the protocol
    // after the patch, so the protocol has to be settled before the target is worked out.
    void httpTargetMerged()
    {
        LayoutCommand command = batchCommand(QStringLiteral("a"), Protocol::http);
        command.target = QStringLiteral("http://10.0.0.5:8080/keypress/Home");
        BatchCommandPatch patch;
        patch.changeTarget = true;
        patch.target = QStringLiteral("10.0.0.9");
        QCOMPARE(applyBatchPatch(command, patch).target, QStringLiteral("http://10.0.0.9:8080/keypress/Home"));
        // A TCP command switched to HTTP in the same patch merges too.
        LayoutCommand tcp = batchCommand(QStringLiteral("b"), Protocol::tcp);
        tcp.target = QStringLiteral("http://10.0.0.5/x");
        // The patch still holds the target from above. Adding the switch to HTTP is what makes the
        // TCP command's target merge and keep /x.
        patch.changeProtocol = true;
        patch.protocol = Protocol::http;
        QCOMPARE(applyBatchPatch(tcp, patch).target, QStringLiteral("http://10.0.0.9/x"));
    }

    // The payload field holds hex text in both formats, while payloadString holds the readable
    // form. A change to one without the other would leave the two out of step.
    void payloadByFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<std::optional<QString>>("payloadString");
        // In string format the input is plain characters even if it looks like hex: '4' is 34, '1'
        // is 31 and the blank is 20, which gives "34 31 20 34 32".
        QTest::newRow("string: escapes applied, hex stored")
            << int(PayloadFormat::string) << false << QStringLiteral("41 42") << QStringLiteral("34 31 20 34 32")
            << std::optional<QString>(QStringLiteral("41 42"));
        // The input is the three characters A, backslash and r. The escape becomes one carriage
        // return, byte 0D, and payloadString holds that real character.
        QTest::newRow("string with an escape")
            << int(PayloadFormat::string) << false << QStringLiteral("A\\r") << QStringLiteral("41 0D")
            << std::optional<QString>(QStringLiteral("A\r"));
        // In hex format the digits are the payload itself: "41 4a" loses its blank and becomes
        // "414A", and the bytes 41 and 4A decode to "AJ".
        QTest::newRow("hex: blanks removed, upper case")
            << int(PayloadFormat::hex) << false << QStringLiteral("41 4a") << QStringLiteral("414A")
            << std::optional<QString>(QStringLiteral("AJ"));
        // G is not a hex digit. The text is still stored as payload, but payloadString is absent,
        // so a stale readable form does not stay behind.
        QTest::newRow("hex that does not decode has no string")
            << int(PayloadFormat::hex) << false << QStringLiteral("4G") << QStringLiteral("4G") << std::optional<QString>();
        // With advanced HTTP the typed payload "x" is ignored. Here payloadString is present and
        // empty, unlike the absent value in the row above.
        QTest::newRow("advanced HTTP empties the payload")
            << int(PayloadFormat::string) << true << QStringLiteral("x") << QString() << std::optional<QString>(QString());
    }
    void payloadByFormat()
    {
        QFETCH(int, format);
        QFETCH(bool, advanced);
        QFETCH(QString, text);
        QFETCH(QString, payload);
        QFETCH(std::optional<QString>, payloadString);
        LayoutCommand command = batchCommand(QStringLiteral("a"), Protocol::tcp);
        command.payloadFormat = PayloadFormat(format);
        BatchCommandPatch patch;
        patch.changePayload = true;
        patch.payload = text;
        patch.useAdvancedHttp = advanced;
        const LayoutCommand out = applyBatchPatch(command, patch);
        QCOMPARE(out.payload.toUpper(), payload);
        QCOMPARE(out.payloadString, payloadString);
    }

    // Checks setting and clearing the advanced request. Setting it empties the simple payload even
    // though the patch has no payload change, because the request text takes its place.
    void advancedRequest()
    {
        LayoutCommand command = batchCommand(QStringLiteral("a"), Protocol::http);
        BatchCommandPatch patch;
        patch.changeHttpAdvancedRequest = patch.useAdvancedHttp = true;
        patch.httpAdvancedRequest = QStringLiteral("curl http://h/");
        LayoutCommand out = applyBatchPatch(command, patch);
        QCOMPARE(out.httpAdvancedRequest, QStringLiteral("curl http://h/"));
        QCOMPARE(out.payload, QString());
        QCOMPARE(out.payloadString, QString());
        // useAdvancedHttp is still true from the first step, yet a clear must not empty the
        // payload. The command itself was not touched by the first call, so its original payload
        // is what has to come through.
        patch.clearHttpAdvancedRequest = true;
        patch.httpAdvancedRequest.reset();
        command.httpAdvancedRequest = QStringLiteral("old");
        out = applyBatchPatch(command, patch);
        QCOMPARE(out.httpAdvancedRequest, std::nullopt);
        QCOMPARE(out.payloadString, command.payloadString);
    }

    // The WoL keys are patched one by one; the untouched bindAddress has to survive in every row.
    // The dash is needed as "unchanged" because an empty text already means "remove this key".
    void wolKeys_data()
    {
        QTest::addColumn<QString>("mac");         // "-" : unchanged
        QTest::addColumn<QString>("prefix");      // "-" : unchanged, "" : clear
        QTest::addColumn<QString>("parameters");
        // The MAC is trimmed before it is stored. Clearing the prefix removes the key instead of
        // leaving a null or zero.
        QTest::newRow("MAC set, prefix cleared") << QStringLiteral(" AA:BB:CC:DD:EE:FF ") << QString()
                                                 << QStringLiteral(R"({"mac":"AA:BB:CC:DD:EE:FF","bindAddress":"10.0.0.1"})");
        QTest::newRow("MAC emptied") << QString() << QStringLiteral("-")
                                     << QStringLiteral(R"({"bindAddress":"10.0.0.1","subnetPrefix":24})");
        // The existing key is overwritten in place, so the order of the keys stays the same.
        QTest::newRow("prefix set") << QStringLiteral("-") << QStringLiteral("16")
                                    << QStringLiteral(R"({"mac":"11:22:33:44:55:66","bindAddress":"10.0.0.1","subnetPrefix":16})");
    }
    void wolKeys()
    {
        QFETCH(QString, mac);
        QFETCH(QString, prefix);
        QFETCH(QString, parameters);
        const LayoutCommand command = batchCommand(
            QStringLiteral("a"), Protocol::wol,
            Json{{"mac", "11:22:33:44:55:66"}, {"bindAddress", "10.0.0.1"}, {"subnetPrefix", 24}});
        BatchCommandPatch patch;
        patch.changeWol = true;
        if (mac != QLatin1String("-")) {
            patch.changeWolMac = true;
            patch.wolMac = mac;
        }
        // Three cases come out of one column: "-" sets no flag, "" sets the clear flag, and "16"
        // is stored as the number 16. The clear flag and a value are not given together.
        if (prefix != QLatin1String("-")) {
            patch.changeWolSubnetPrefix = true;
            patch.clearWolSubnetPrefix = prefix.isEmpty();
            if (!prefix.isEmpty())
                patch.wolSubnetPrefix = prefix.toLongLong();
        }
        const LayoutCommand out = applyBatchPatch(command, patch);
        QCOMPARE(batchJson(out.parameters), parameters);
        // A WoL patch also empties the payload. The command was built with "PING", so this checks
        // a real change.
        QCOMPARE(out.payload, QString());
        QCOMPARE(out.payloadString, QString());
        // A command of another protocol keeps its parameters.
        const LayoutCommand tcp = batchCommand(QStringLiteral("b"), Protocol::tcp, Json{{"mac", "x"}});
        // The same patch has no effect on a TCP command, not even on a key that happens to be
        // named mac. This matters in a mixed selection.
        QCOMPARE(applyBatchPatch(tcp, patch), tcp);
    }

    // A command that switches to Wake-on-LAN needs a usable MAC. A missing and a blank one give
    // the same message; an unusable one gives another, so the user knows that a value exists and
    // has to be replaced.
    void switchToWolMac_data()
    {
        QTest::addColumn<QString>("mac"); // "<none>": no mac key
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("missing") << QStringLiteral("<none>")
                                 << std::optional<QString>(QStringLiteral("MAC address is required when switching to Wake-on-LAN"));
        QTest::newRow("blank") << QStringLiteral("  ")
                               << std::optional<QString>(QStringLiteral("MAC address is required when switching to Wake-on-LAN"));
        QTest::newRow("two letters") << QStringLiteral("zz")
                                     << std::optional<QString>(QStringLiteral("Existing MAC is invalid — set a valid MAC for Wake-on-LAN"));
        // A placeholder cannot be checked as a MAC here, since its value is not in the command, so
        // it is let through.
        QTest::newRow("placeholder passes") << QStringLiteral("{{var:mac}}") << std::optional<QString>();
        QTest::newRow("dotted MAC passes") << QStringLiteral("aabb.ccdd.eeff") << std::optional<QString>();
    }
    void switchToWolMac()
    {
        QFETCH(QString, mac);
        QFETCH(std::optional<QString>, error);
        // The valid command comes first, so the check has to look past it: one bad command is
        // enough to give an error for the whole list.
        const LayoutCommand good =
            batchCommand(QStringLiteral("a"), Protocol::wol, Json{{"mac", "AA:BB:CC:DD:EE:FF"}});
        const LayoutCommand tested = mac == QLatin1String("<none>")
                                         ? batchCommand(QStringLiteral("b"), Protocol::tcp, Json{{"x", 1}})
                                         : batchCommand(QStringLiteral("b"), Protocol::tcp, Json{{"mac", mac}});
        QCOMPARE(batchSwitchToWolMacError({good, tested}), error);
    }

    void countsChangedAndUnchanged()
    {
        // This command already has the value that the patch sets. It is counted as unchanged
        // because the result equals the input, although the patch does name the field.
        LayoutCommand already = batchCommand(QStringLiteral("c"), Protocol::http);
        already.requestTimeout = 9000;
        const QList<LayoutCommand> commands{batchCommand(QStringLiteral("a"), Protocol::http),
                                            batchCommand(QStringLiteral("b"), Protocol::http), already};
        BatchCommandPatch patch;
        patch.changeRequestTimeout = true;
        patch.requestTimeout = 9000;
        const BatchApplyResult result = applyBatchPatchToAll(commands, patch);
        // Unchanged commands stay in the result at their old position, so the list can replace the
        // original as a whole. The two counts add up to its size: 2 + 1 = 3.
        QCOMPARE(result.commands.size(), 3);
        QCOMPARE(result.commands.at(2), already);
        QCOMPARE(result.changed, 2);
        QCOMPARE(result.unchanged, 1);
        QCOMPARE(batchResultMessage(result.changed, result.unchanged),
                 QStringLiteral("Batch apply: 2 changed, 1 unchanged (no effective change for some commands)."));
        // With nothing unchanged the shorter message is used, without the remark about commands
        // where the patch had no effect.
        QCOMPARE(batchResultMessage(3, 0), QStringLiteral("Updated 3 command(s)."));
    }

    // A button group is tied to a command by sharedCommandId. The function returns an updated copy
    // of the group; the one in the layout still has the template "old" for the second call below.
    void groupSync()
    {
        LayoutModel layout;
        ButtonGroup group;
        group.id = QStringLiteral("g1");
        group.sharedCommandId = QStringLiteral("a");
        group.commandTemplate = QStringLiteral("old");
        group.target = QStringLiteral("keep");
        group.appendCrlf = true;
        group.udpFrame = QStringLiteral("zuze");
        layout.buttonGroups << group;
        LayoutCommand command = batchCommand(QStringLiteral("a"), Protocol::udp);
        // A command without a target must not wipe the group's own, hence "keep" in the result.
        command.target.reset();
        command.port = 5000;
        const std::optional<ButtonGroup> synced = groupSyncedToCommand(layout, command, QStringLiteral("VOL {{v}}"));
        QVERIFY(synced);
        QCOMPARE(synced->commandTemplate, QStringLiteral("VOL {{v}}"));
        QCOMPARE(synced->protocol, Protocol::udp);
        QCOMPARE(synced->target, QStringLiteral("keep"));
        QCOMPARE(synced->port, 5000);
        // CRLF and frame are treated differently from the target: the group's earlier values do
        // not survive the sync.
        QCOMPARE(synced->appendCrlf, std::nullopt);
        QCOMPARE(synced->udpFrame, std::nullopt);
        command.payloadFormat = PayloadFormat::hex;
        // A hex command leaves the group's template alone, so the text passed in is ignored and
        // "old" remains.
        QCOMPARE(groupSyncedToCommand(layout, command, QStringLiteral("x"))->commandTemplate, QStringLiteral("old"));
        command.id = QStringLiteral("zz");
        // No group refers to the id "zz", so the result is empty. Callers have to test it before
        // they use it.
        QVERIFY(!groupSyncedToCommand(layout, command, QStringLiteral("x")));
    }
    // The basic promise of the batch form: opened and applied untouched, it changes nothing and
    // reports no error. The third argument is the text of the headers field, which follows the
    // same marker rule.
    void startFormGivesNoChange()
    {
        const CommandForm form = batchStartForm();
        const BatchFormChoices choices;
        QVERIFY(!batchPatchFromForm(form, choices, QStringLiteral("-- no change --")).hasAnyChange());
        QVERIFY(!checkBatchFields(form, choices).any());
        QCOMPARE(batchConfigurationError(form, choices, {}, {}), std::nullopt);
    }

    void formToPatch()
    {
        CommandForm form = batchStartForm();
        BatchFormChoices choices;
        choices.protocol = Protocol::http;
        form.httpMethod = HttpMethod::post;
        form.name = QStringLiteral(" Keys ");
        // A blank text box asks for a clear, as the label "Port (clear)" below shows. The empty
        // cookies on the next line work the same way.
        form.port = QStringLiteral(" ");
        form.httpCookies = QString();
        form.httpAdvanced = QStringLiteral(" curl http://h/ ");
        form.useAdvancedHttp = true;
        // Not a number. The patch falls back to 5 instead of dropping the change, as checked
        // below.
        form.maxRedirects = QStringLiteral("x");
        form.requestTimeout = QStringLiteral("800");
        form.responseType = QStringLiteral("bytes");
        // "No reauth command" is a choice of its own with a reserved text, which lets the form
        // tell it from a list that was left alone.
        choices.reauth = QString::fromLatin1(kBatchReauthNone);
        choices.connectionStrategy = QStringLiteral("httpOneshot");
        choices.udpFrame = QString();
        // Switching redirects off is a change too: false differs from a choice that was not made.
        choices.followRedirects = false;
        // Neither line is a usable header: "bad" has no colon and ":x" has no name. With nothing
        // left, the headers are cleared, not skipped.
        const BatchCommandPatch patch = batchPatchFromForm(form, choices, QStringLiteral("bad\n:x"));
        QCOMPARE(patch.summarizeLabels(),
                 QStringList({"Name", "Protocol", "Port (clear)", "HTTP method", "Connection strategy",
                              "HTTP headers (clear)", "Cookies (clear)", "Advanced HTTP / simple HTTP mode",
                              "Reauth command (clear)", "UDP Frame (None)", "Follow redirects", "Max redirects",
                              "Response type", "Request timeout"}));
        QCOMPARE(patch.name, QStringLiteral("Keys"));
        QCOMPARE(patch.httpAdvancedRequest, QStringLiteral("curl http://h/"));
        QVERIFY(patch.useAdvancedHttp);
        QCOMPARE(patch.maxRedirects, 5);
        QCOMPARE(patch.requestTimeout, 800);
        QCOMPARE(patch.connectionStrategy, ConnectionStrategy::httpOneshot);
        QCOMPARE(patch.udpFrame, std::nullopt);
        // A method counts only with HTTP chosen.
        choices.protocol.reset();
        // The form still holds POST, but with no protocol chosen it is ignored; otherwise a method
        // could be set on commands that are not HTTP.
        QVERIFY(!batchPatchFromForm(form, choices, QString()).changeHttpMethod);
    }

    // The errors column lists the fields expected to fail, and an empty text means none. Fields
    // left at their marker must not be reported, as the last row shows for the MAC.
    void batchChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errors");
        QTest::newRow("empty name") << "name" << "" << "name";
        QTest::newRow("blank payload without protocol") << "payload" << " " << "payload";
        QTest::newRow("blank target") << "target" << "" << "target";
        QTest::newRow("bad MAC with WoL update") << "wolMac" << "zz" << "mac";
        QTest::newRow("MAC left alone with WoL update") << "wolBind" << "10.0.0.1" << "";
    }
    void batchChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, errors);
        CommandForm form = batchStartForm();
        BatchFormChoices choices;
        if (field == QLatin1String("name"))
            form.name = text;
        else if (field == QLatin1String("payload"))
            form.payload = text;
        else if (field == QLatin1String("target"))
            form.target = text;
        else {
            // The remaining rows are WoL fields. The conditional expression picks the member
            // itself, so the text is assigned to either wolMac or wolBind.
            choices.updateWol = true;
            (field == QLatin1String("wolMac") ? form.wolMac : form.wolBind) = text;
        }
        const CommandFieldErrors found = checkBatchFields(form, choices);
        // All four kinds of error are collected, so a row also fails if one of the others is
        // reported in addition.
        QStringList names;
        if (found.name)
            names << "name";
        if (found.target)
            names << "target";
        if (found.payload)
            names << "payload";
        if (found.mac)
            names << "mac";
        QCOMPARE(names.join(','), errors);
    }

    // Follows the check through its stages: first the missing MAC, then, once a MAC is typed, the
    // prefix 40, which lies outside 0–32. The typed MAC makes up for the one that the TCP command
    // lacks.
    void switchToWolChecksTheCommands()
    {
        CommandForm form = batchStartForm();
        BatchFormChoices choices;
        choices.protocol = Protocol::wol;
        const QList<LayoutCommand> commands{batchCommand(QStringLiteral("a"), Protocol::tcp)};
        QCOMPARE(batchConfigurationError(form, choices, commands, {}),
                 QStringLiteral("MAC address is required when switching to Wake-on-LAN"));
        form.wolMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
        form.wolSubnetPrefix = QStringLiteral("40");
        QCOMPARE(batchConfigurationError(form, choices, commands, {}),
                 QStringLiteral("Subnet prefix must be an integer 0–32"));
        // Building the patch does not report the prefix error, so a caller has to ask
        // batchConfigurationError first. Choosing the WoL protocol is enough to bring in the WoL
        // fields; updateWol is not set here.
        const BatchCommandPatch patch = batchPatchFromForm(form, choices, QString::fromLatin1(kBatchNoChangeText));
        QCOMPARE(patch.summarizeLabels(), QStringList({"Protocol", "WoL (MAC, prefix)"}));
    }

    // Fields are filled in from the selected commands where the WoL ones agree. The TCP command
    // "b" has a different mac and must be left out, or the MAC would not count as shared.
    void wolPrefill()
    {
        const Json shared{{"mac", "AA:BB:CC:DD:EE:FF"}, {"bindAddress", "10.0.0.1"}, {"subnetPrefix", 24}};
        Json other = shared;
        other["bindAddress"] = "10.0.0.2";
        // A key that one WoL command lacks counts as a difference, so the prefix keeps the marker
        // just like the two different bind addresses.
        other.erase("subnetPrefix");
        const QList<LayoutCommand> commands{batchCommand(QStringLiteral("a"), Protocol::wol, shared),
                                            batchCommand(QStringLiteral("b"), Protocol::tcp, Json{{"mac", "x"}}),
                                            batchCommand(QStringLiteral("c"), Protocol::wol, other)};
        CommandForm form = batchStartForm();
        prefillBatchWolFields(form, commands);
        QCOMPARE(form.wolMac, QStringLiteral("AA:BB:CC:DD:EE:FF"));
        QCOMPARE(form.wolBind, QStringLiteral("-- no change --"));
        QCOMPARE(form.wolSubnetPrefix, QStringLiteral("-- no change --"));
        // A MAC already typed is kept.
        form = batchStartForm();
        form.wolMac = QStringLiteral("11:22:33:44:55:66");
        prefillBatchWolFields(form, commands);
        QCOMPARE(form.wolMac, QStringLiteral("11:22:33:44:55:66"));
        QCOMPARE(form.wolBind, QStringLiteral("-- no change --"));
    }

    // Without a hub the remote update is reported as an error and also stays out of the patch, so
    // no remote parameters without a hub can be written.
    void remotePatchNeedsAHub()
    {
        CommandForm form = batchStartForm();
        BatchFormChoices choices;
        choices.updateRemote = true;
        QCOMPARE(batchConfigurationError(form, choices, {}, test::commandEditorDevices()),
                 QStringLiteral("Select a Remote Hub"));
        QVERIFY(!batchPatchFromForm(form, choices, QString::fromLatin1(kBatchNoChangeText)).changeRemote);
        form.remoteHubId = test::kLivingRoomHub;
        const BatchCommandPatch patch = batchPatchFromForm(form, choices, QString::fromLatin1(kBatchNoChangeText));
        QVERIFY(patch.changeRemote);
        // The test sets nothing but the hub; the key "powerOff" and the scope "one" are what the
        // start form yields by default.
        QCOMPARE(batchJson(patch.remoteParameters), QStringLiteral(R"({"remoteKey":"powerOff","scope":"one","hubId":10})"));
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc include after it is needed because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandEditorBatchPatch)
#include "tst_command_editor_batch_patch.moc"
