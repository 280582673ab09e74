// The command editor's form rules without widgets: ports, protocol and
// payload-format switching, the checks and their messages, the remote and
// Wake-on-LAN parameters, loading and saving a form.
#include "core/layout/commands/command_form_rules.h"
#include "support/command_editor_fixtures.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

constexpr qint64 kNone = -1;

CommandForm formFor(Protocol protocol)
{
    CommandForm form;
    form.name = QStringLiteral("Cmd");
    form.protocol = protocol;
    form.target = QStringLiteral("10.0.0.5");
    form.payload = QStringLiteral("PING");
    form.wolMac = QStringLiteral("AA:BB:CC:DD:EE:FF");
    form.remoteHubId = kLivingRoomHub;
    return form;
}

QString jsonText(const std::optional<Json> &value)
{
    return value ? QString::fromStdString(value->dump()) : QStringLiteral("none");
}

} // namespace

class TestCommandEditorRules : public QObject
{
    Q_OBJECT

private slots:
    void savedPort_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("tcp blank") << Protocol::tcp << "" << qint64(23);
        QTest::newRow("udp blank") << Protocol::udp << " " << qint64(5000);
        QTest::newRow("remote blank") << Protocol::remote << "" << qint64(0);
        QTest::newRow("wol blank") << Protocol::wol << "" << qint64(9);
        QTest::newRow("http blank keeps the URL's port") << Protocol::http << "" << kNone;
        QTest::newRow("typed with blanks") << Protocol::tcp << " 4001 " << qint64(4001);
        QTest::newRow("wol typed") << Protocol::wol << "7" << qint64(7);
        QTest::newRow("letters") << Protocol::tcp << "23a" << kNone;
        QTest::newRow("hex digits are not decimal") << Protocol::udp << "0x17" << kNone;
    }
    void savedPort()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, portText);
        QFETCH(qint64, expected);
        CommandForm form = formFor(protocol);
        form.port = portText;
        QVERIFY(!checkCommandFields(form).any());
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("id1"));
        QCOMPARE(saved.port.value_or(kNone), expected);
    }

    void portHint()
    {
        QCOMPARE(defaultPortHint(Protocol::http), QStringLiteral("Default: 80"));
        QCOMPARE(defaultPortHint(Protocol::wol), QStringLiteral("Default: 9"));
        QCOMPARE(defaultPortHint(std::nullopt), QStringLiteral("Default: 80"));
    }

    void protocolSwitch_data()
    {
        QTest::addColumn<Protocol>("from");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Protocol>("to");
        QTest::addColumn<QString>("expectedTarget");
        QTest::addColumn<QString>("expectedStrategy");
        QTest::addColumn<QString>("expectedMethod");
        QTest::newRow("tcp to http") << Protocol::tcp << "10.0.0.5" << Protocol::http << "http://10.0.0.5"
                                     << "httpManaged" << "get";
        QTest::newRow("http to udp") << Protocol::http << "  https://h.local/x  " << Protocol::udp << "h.local/x"
                                     << "none" << "get";
        QTest::newRow("tcp to udp bare host") << Protocol::tcp << "projector" << Protocol::udp << "projector"
                                              << "none" << "none";
        QTest::newRow("udp to tcp") << Protocol::udp << "http://h" << Protocol::tcp << "h" << "telnetPersistent"
                                    << "none";
        QTest::newRow("to remote") << Protocol::tcp << "" << Protocol::remote << "" << "none" << "none";
        QTest::newRow("to wol") << Protocol::http << "http://h" << Protocol::wol << "h" << "none" << "get";
        QTest::newRow("http keeps its scheme") << Protocol::tcp << "https://h" << Protocol::http << "https://h"
                                               << "httpManaged" << "get";
        QTest::newRow("http empty target") << Protocol::tcp << "  " << Protocol::http << "  " << "httpManaged"
                                           << "get";
    }
    void protocolSwitch()
    {
        QFETCH(Protocol, from);
        QFETCH(QString, target);
        QFETCH(Protocol, to);
        QFETCH(QString, expectedTarget);
        QFETCH(QString, expectedStrategy);
        QFETCH(QString, expectedMethod);
        CommandForm form = formFor(from);
        form.target = target;
        if (from == Protocol::http)
            form.httpMethod = HttpMethod::get;
        switchProtocol(form, to);
        QCOMPARE(form.protocol, to);
        QCOMPARE(form.target, expectedTarget);
        QCOMPARE(form.connectionStrategy ? connectionStrategyName(*form.connectionStrategy) : QStringLiteral("none"),
                 expectedStrategy);
        QCOMPARE(form.httpMethod ? httpMethodName(*form.httpMethod) : QStringLiteral("none"), expectedMethod);
    }

    void payloadConversion_data()
    {
        QTest::addColumn<PayloadFormat>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<PayloadFormat>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed escapes to hex") << PayloadFormat::string << "A\\r\\n" << PayloadFormat::hex << "41 0D 0A";
        QTest::newRow("lower-case hex to string") << PayloadFormat::hex << "41 0d 0a" << PayloadFormat::string
                                                  << "A\\r\\n";
        QTest::newRow("accented letter to hex") << PayloadFormat::string << QStringLiteral("é") << PayloadFormat::hex
                                                << "C3 A9";
        QTest::newRow("accented bytes back") << PayloadFormat::hex << "C3 A9" << PayloadFormat::string
                                             << QString::fromLatin1("\xC3\xA9");
        QTest::newRow("odd digit dropped") << PayloadFormat::hex << "414" << PayloadFormat::string << "A";
        QTest::newRow("same format") << PayloadFormat::hex << "41 4" << PayloadFormat::hex << "41 4";
        QTest::newRow("empty only changes the format") << PayloadFormat::hex << "" << PayloadFormat::string << "";
    }
    void payloadConversion()
    {
        QFETCH(PayloadFormat, from);
        QFETCH(QString, text);
        QFETCH(PayloadFormat, to);
        QFETCH(QString, expected);
        CommandForm form = formFor(Protocol::tcp);
        form.payloadFormat = from;
        form.payload = text;
        QCOMPARE(convertPayloadFormat(form, to), std::optional<QString>());
        QCOMPARE(form.payload, expected);
        QCOMPARE(form.payloadFormat, to);
    }

    void failedConversionKeepsTheForm()
    {
        CommandForm form = formFor(Protocol::tcp);
        form.payloadFormat = PayloadFormat::hex;
        form.payload = QStringLiteral("41 4G");
        const CommandForm before = form;
        const std::optional<QString> error = convertPayloadFormat(form, PayloadFormat::string);
        QVERIFY(error);
        QVERIFY2(error->startsWith(QStringLiteral("Error converting format: ")), qPrintable(*error));
        QCOMPARE(form, before);
    }

    void formatHexString()
    {
        QCOMPARE(layout::formatHexString(QStringLiteral(" a1b2 c3d ")), QStringLiteral("A1 B2 C3 D"));
        QCOMPARE(layout::formatHexString(QStringLiteral("zz")), QStringLiteral("ZZ"));
    }

    void hexSaveKeepsTheOddDigit()
    {
        CommandForm form = formFor(Protocol::tcp);
        form.payloadFormat = PayloadFormat::hex;
        form.payload = QStringLiteral("41 424");
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("id1"));
        QCOMPARE(saved.payload, QStringLiteral("41424"));
        QCOMPARE(saved.payloadString, std::optional<QString>(QStringLiteral("AB")));
    }

    void stringSaveAppliesEscapesOnce()
    {
        CommandForm form = formFor(Protocol::tcp);
        // Four typed backslashes read as two; read twice they would be one.
        form.payload = QStringLiteral("a\\\\\\\\b\\r\\n");
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("id1"));
        QCOMPARE(saved.payloadString, std::optional<QString>(QStringLiteral("a\\\\b\r\n")));
        QCOMPARE(saved.payload, LayoutCommand::stringToHex(QStringLiteral("a\\\\b\r\n")));
    }

    void snippet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");
        QTest::newRow("no selection appends") << "http://h/" << -1 << 0 << "http://h/{{v}}" << 14;
        QTest::newRow("at the cursor") << "http://h/x" << 7 << 0 << "http://{{v}}h/x" << 12;
        QTest::newRow("selection replaced") << "http://h/x/y" << 9 << 1 << "http://h/{{v}}/y" << 14;
        QTest::newRow("empty field") << "" << -1 << 0 << "{{v}}" << 5;
    }
    void snippet()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QFETCH(int, cursor);
        const SnippetInsertion inserted = insertSnippet(text, start, length, QStringLiteral("{{v}}"));
        QCOMPARE(inserted.text, expected);
        QCOMPARE(inserted.cursor, cursor);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // "" passes
        QTest::newRow("empty name") << Protocol::tcp << "name" << "" << "Please enter a name";
        QTest::newRow("blank name passes") << Protocol::tcp << "name" << "  " << "";
        QTest::newRow("blank target") << Protocol::tcp << "target" << " " << "Target IP or URL is required";
        QTest::newRow("remote target optional") << Protocol::remote << "target" << "" << "";
        QTest::newRow("wol target optional") << Protocol::wol << "target" << "" << "";
        QTest::newRow("blank payload") << Protocol::udp << "payload" << "  " << "Please enter a payload";
        QTest::newRow("http payload optional") << Protocol::http << "payload" << "" << "";
        QTest::newRow("remote payload optional") << Protocol::remote << "payload" << "" << "";
        QTest::newRow("wol hides the payload") << Protocol::wol << "payload" << "" << "";
        QTest::newRow("blank mac") << Protocol::wol << "mac" << " " << "MAC address is required";
        QTest::newRow("five pairs") << Protocol::wol << "mac" << "AA:BB:CC:DD:EE"
                                    << "Invalid MAC address (use colon, dash, or dot separator)";
        QTest::newRow("dashes lower case") << Protocol::wol << "mac" << "aa-bb-cc-dd-ee-ff" << "";
        QTest::newRow("dotted groups") << Protocol::wol << "mac" << "AABB.CCDD.EEFF" << "";
        QTest::newRow("twelve digits") << Protocol::wol << "mac" << "aabbccddeeff" << "";
        QTest::newRow("mac placeholder") << Protocol::wol << "mac" << "{{var:mac}}" << "";
        QTest::newRow("octet above 255") << Protocol::wol << "bind" << "192.168.1.300"
                                         << "Bind must be a dotted IPv4 address";
        QTest::newRow("bind placeholder") << Protocol::wol << "bind" << "{{var:nic}}" << "";
        QTest::newRow("prefix 33") << Protocol::wol << "prefix" << "33" << "Enter 0–32";
        QTest::newRow("prefix letters") << Protocol::wol << "prefix" << "x" << "Enter 0–32";
        QTest::newRow("prefix 24") << Protocol::wol << "prefix" << " 24 " << "";
        QTest::newRow("remote without hub") << Protocol::remote << "hub" << "" << "Remote Hub is required";
    }
    void fieldChecks()
    {
        QFETCH(Protocol, protocol);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        CommandForm form = formFor(protocol);
        std::optional<QString> CommandFieldErrors::*member = nullptr;
        if (field == "name") {
            form.name = value;
            member = &CommandFieldErrors::name;
        } else if (field == "target") {
            form.target = value;
            member = &CommandFieldErrors::target;
        } else if (field == "payload") {
            form.payload = value;
            member = &CommandFieldErrors::payload;
        } else if (field == "mac") {
            form.wolMac = value;
            member = &CommandFieldErrors::mac;
        } else if (field == "bind") {
            form.wolBind = value;
            member = &CommandFieldErrors::bind;
        } else if (field == "prefix") {
            form.wolSubnetPrefix = value;
            member = &CommandFieldErrors::subnetPrefix;
        } else {
            form.remoteHubId.reset();
            member = &CommandFieldErrors::remoteHub;
        }
        const CommandFieldErrors errors = checkCommandFields(form);
        QCOMPARE((errors.*member).value_or(QString()), expected);
        QCOMPARE(errors.any(), !expected.isEmpty());
    }

    void configurationChecks_data()
    {
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<qint64>("hubId");
        QTest::addColumn<hub::RemoteSendScope>("scope");
        QTest::addColumn<qint64>("memberId");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        const auto one = hub::RemoteSendScope::one;
        const auto all = hub::RemoteSendScope::all;
        QTest::newRow("no hub") << Protocol::remote << kNone << one << kNone << "" << "" << "Select a Remote Hub";
        QTest::newRow("hub gone") << Protocol::remote << kDeletedHub << one << kNone << "" << ""
                                  << "Selected Remote Hub was not found";
        QTest::newRow("hub default member") << Protocol::remote << kLivingRoomHub << one << kNone << "" << "" << "";
        QTest::newRow("no default member") << Protocol::remote << kUntaggedHub << one << kNone << "" << ""
                                           << "Hub has no default member — pick a member or set a hub default";
        QTest::newRow("member chosen") << Protocol::remote << kUntaggedHub << one << qint64(23) << "" << "" << "";
        QTest::newRow("all members") << Protocol::remote << kUntaggedHub << all << kNone << "" << "" << "";
        QTest::newRow("hub gone, all members") << Protocol::remote << kDeletedHub << all << kNone << "" << "" << "";
        QTest::newRow("wol no mac") << Protocol::wol << kNone << one << kNone << " " << ""
                                    << "MAC address is required for Wake-on-LAN";
        QTest::newRow("wol bad mac") << Protocol::wol << kNone << one << kNone << "AA:BB:CC:DD:EE" << ""
                                     << "Invalid MAC address (use AA:BB:CC:DD:EE:FF)";
        QTest::newRow("wol bad prefix") << Protocol::wol << kNone << one << kNone << "AA:BB:CC:DD:EE:FF" << "40"
                                        << "Subnet prefix must be an integer 0–32";
        QTest::newRow("wol placeholder skips the rest") << Protocol::wol << kNone << one << kNone << "{{var:m}}"
                                                        << "40" << "";
        QTest::newRow("tcp checks nothing") << Protocol::tcp << kNone << one << kNone << "" << "" << "";
    }
    void configurationChecks()
    {
        QFETCH(Protocol, protocol);
        QFETCH(qint64, hubId);
        QFETCH(hub::RemoteSendScope, scope);
        QFETCH(qint64, memberId);
        QFETCH(QString, mac);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        CommandForm form = formFor(protocol);
        form.remoteHubId = hubId == kNone ? std::nullopt : std::optional<qint64>(hubId);
        form.remoteScope = scope;
        form.remoteMemberId = memberId == kNone ? std::nullopt : std::optional<qint64>(memberId);
        form.wolMac = mac;
        form.wolSubnetPrefix = prefix;
        QCOMPARE(configurationError(form, commandEditorDevices()).value_or(QString()), expected);
    }

    void noMembersMessage()
    {
        QList<DeviceItem> devices = commandEditorDevices();
        devices[1].data = QStringLiteral(R"({"memberIds":[]})");
        CommandForm form = formFor(Protocol::remote);
        form.remoteHubId = kUntaggedHub;
        QCOMPARE(remoteConfigurationError(form, devices),
                 std::optional<QString>(QStringLiteral("Hub has no members — add a remote or choose All members")));
    }

    void remoteParameters_data()
    {
        QTest::addColumn<hub::RemoteSendScope>("scope");
        QTest::addColumn<qint64>("memberId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one with member") << hub::RemoteSendScope::one << qint64(22)
                                         << R"({"remoteKey":"volUp","scope":"one","memberId":22,"hubId":10})";
        QTest::newRow("one, hub default") << hub::RemoteSendScope::one << kNone
                                          << R"({"remoteKey":"volUp","scope":"one","hubId":10})";
        QTest::newRow("all drops the member") << hub::RemoteSendScope::all << qint64(22)
                                              << R"({"remoteKey":"volUp","scope":"all","hubId":10})";
    }
    void remoteParameters()
    {
        QFETCH(hub::RemoteSendScope, scope);
        QFETCH(qint64, memberId);
        QFETCH(QString, expected);
        CommandForm form = formFor(Protocol::remote);
        form.remoteKey = RemoteKey::volUp;
        form.remoteScope = scope;
        form.remoteMemberId = memberId == kNone ? std::nullopt : std::optional<qint64>(memberId);
        QCOMPARE(jsonText(commandFromForm(form, QStringLiteral("id1")).parameters), expected);
    }

    void otherProtocolsWriteNoParameters()
    {
        CommandForm form = formFor(Protocol::remote);
        switchProtocol(form, Protocol::tcp);
        QCOMPARE(commandFromForm(form, QStringLiteral("id1")).parameters, std::optional<Json>());
    }

    void wolParameters_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("bind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "" << " aa:bb:cc:dd:ee:ff " << "192.168.1.2" << "24"
                             << R"({"mac":"aa:bb:cc:dd:ee:ff","bindAddress":"192.168.1.2","subnetPrefix":24})";
        QTest::newRow("removed to none") << R"({"mac":"m","bindAddress":"b","subnetPrefix":16})" << "" << "" << ""
                                         << "none";
        QTest::newRow("unreadable prefix left") << R"({"subnetPrefix":16})" << "m" << "" << "x"
                                                << R"({"subnetPrefix":16,"mac":"m"})";
        QTest::newRow("other keys kept") << R"({"hubId":3})" << "m" << " " << "" << R"({"hubId":3,"mac":"m"})";
    }
    void wolParameters()
    {
        QFETCH(QString, base);
        QFETCH(QString, mac);
        QFETCH(QString, bind);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        CommandForm form = formFor(Protocol::wol);
        form.wolMac = mac;
        form.wolBind = bind;
        form.wolSubnetPrefix = prefix;
        const std::optional<Json> baseMap =
            base.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(base.toStdString()));
        QCOMPARE(jsonText(wolParametersOrNull(form, baseMap)), expected);
        form.protocol = Protocol::udp;
        QCOMPARE(wolParametersOrNull(form, baseMap), baseMap);
    }

    void wolSave()
    {
        CommandForm form = formFor(Protocol::wol);
        form.target.clear();
        form.wolSubnetPrefix = QStringLiteral("24");
        const LayoutCommand saved = commandFromForm(form, QStringLiteral("id1"));
        QCOMPARE(saved.payload, QString());
        QCOMPARE(saved.payloadString, std::optional<QString>(QString()));
        QCOMPARE(saved.port, std::optional<qint64>(9));
        QCOMPARE(saved.target, std::optional<QString>());
        QCOMPARE(saved.wolSubnetPrefix(), std::optional<qint64>(24));
    }

    void loadRemoteFields_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<qint64>("hubId");
        QTest::addColumn<QString>("key");
        QTest::addColumn<hub::RemoteSendScope>("scope");
        QTest::addColumn<qint64>("memberId");
        QTest::newRow("all fields") << R"({"remoteKey":"mute","scope":"all","memberId":"22","hubId":"10"})"
                                    << kLivingRoomHub << "mute" << hub::RemoteSendScope::all << qint64(22);
        QTest::newRow("unknown key") << R"({"remoteKey":"volumeUp","hubId":11})" << kUntaggedHub << "powerOff"
                                     << hub::RemoteSendScope::one << kNone;
        QTest::newRow("deleted hub") << R"({"remoteKey":"home","hubId":99,"memberId":21})" << kNone << "home"
                                     << hub::RemoteSendScope::one << kNone;
        QTest::newRow("foreign member") << R"({"hubId":11,"memberId":21})" << kUntaggedHub << "powerOff"
                                        << hub::RemoteSendScope::one << kNone;
        QTest::newRow("layout hub as fallback") << R"({"remoteKey":"up"})" << kLivingRoomHub << "up"
                                                << hub::RemoteSendScope::one << kNone;
        QTest::newRow("no parameters") << "" << kLivingRoomHub << "powerOff" << hub::RemoteSendScope::one << kNone;
    }
    void loadRemoteFields()
    {
        QFETCH(QString, parameters);
        QFETCH(qint64, hubId);
        QFETCH(QString, key);
        QFETCH(hub::RemoteSendScope, scope);
        QFETCH(qint64, memberId);
        LayoutCommand command = LayoutCommand::custom("c", "Remote", Protocol::remote, QString(),
                                                      PayloadFormat::string, std::nullopt, 0);
        if (!parameters.isEmpty())
            command.parameters = Json::parse(parameters.toStdString());
        CommandForm form;
        loadRemoteFieldsFromCommand(form, command, kLivingRoomHub, commandEditorDevices());
        QCOMPARE(form.remoteHubId.value_or(kNone), hubId);
        QCOMPARE(remoteKeyName(form.remoteKey), key);
        QCOMPARE(form.remoteScope, scope);
        QCOMPARE(form.remoteMemberId.value_or(kNone), memberId);
    }

    void hubChangeDropsForeignMember()
    {
        CommandForm form = formFor(Protocol::remote);
        form.remoteMemberId = 22;
        sanitizeRemoteMemberSelection(form, commandEditorDevices());
        QCOMPARE(form.remoteMemberId, std::optional<qint64>(22));
        form.remoteHubId = kUntaggedHub;
        sanitizeRemoteMemberSelection(form, commandEditorDevices());
        QCOMPARE(form.remoteMemberId, std::optional<qint64>());
    }

    void newFormStartsWithTheLayoutHub()
    {
        CommandFormSource source;
        source.devices = commandEditorDevices();
        source.layoutHubId = kLivingRoomHub;
        QCOMPARE(loadCommandForm(source).remoteHubId, std::optional<qint64>(kLivingRoomHub));
        source.layoutHubId = kDeletedHub;
        const CommandForm form = loadCommandForm(source);
        QCOMPARE(form.remoteHubId, std::optional<qint64>());
        QCOMPARE(form.connectionStrategy, std::optional(ConnectionStrategy::telnetPersistent));
        QCOMPARE(form.requestTimeout, QStringLiteral("5000"));
    }

    void loadShowsTheGroupTemplate_data()
    {
        QTest::addColumn<bool>("syncGroup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group template") << true << "IN {{selectedValue}}\\r\\n";
        QTest::newRow("sync off keeps the command's") << false << "IN 1\\r\\n";
    }
    void loadShowsTheGroupTemplate()
    {
        QFETCH(bool, syncGroup);
        QFETCH(QString, expected);
        const LayoutModel layout = commandEditorLayout();
        const LayoutCommand command = sharedTcpCommand();
        CommandFormSource source;
        source.command = &command;
        source.layout = &layout;
        source.syncGroupTemplate = syncGroup;
        const CommandForm form = loadCommandForm(source);
        QCOMPARE(form.payload, expected);
        QCOMPARE(form.port, QStringLiteral("23"));
        QCOMPARE(form.target, QStringLiteral("10.0.0.5"));
    }

    void editedCommandSavesItsFields()
    {
        LayoutCommand command = sharedTcpCommand();
        command.telnetReadyPattern = QStringLiteral("login:");
        command.reauthCommandId = QStringLiteral("cmd-login");
        command.requestTimeout = 2500;
        command.appendCrlf = true;
        command.folderId = QStringLiteral("folder");
        command.parameters = Json{{"stale", 1}};
        CommandFormSource source;
        source.command = &command;
        CommandForm form = loadCommandForm(source);
        form.name = QStringLiteral(" Renamed ");
        const LayoutCommand saved = commandFromForm(form, command.id);
        QCOMPARE(saved.name, QStringLiteral(" Renamed "));
        QCOMPARE(saved.payloadString, command.payloadString);
        QCOMPARE(saved.payload, command.payload);
        QCOMPARE(saved.telnetReadyPattern, command.telnetReadyPattern);
        QCOMPARE(saved.reauthCommandId, command.reauthCommandId);
        QCOMPARE(saved.requestTimeout, qint64(2500));
        QCOMPARE(saved.appendCrlf, std::optional<bool>(true));
        QCOMPARE(saved.tcpPreset, std::optional<QString>(QStringLiteral("telnetCli")));
        QCOMPARE(saved.tcpEncoding, std::optional<QString>(QStringLiteral("utf8")));
        QCOMPARE(saved.parameters, std::optional<Json>());
        QCOMPARE(saved.folderId, std::optional<QString>());
    }

    void groupTemplateOnSave()
    {
        const LayoutModel layout = commandEditorLayout();
        LayoutCommand saved = sharedTcpCommand();
        saved.payloadString = QStringLiteral("IN 2\r\n");
        const std::optional<ButtonGroup> group = groupWithSavedTemplate(layout, saved);
        QVERIFY(group);
        QCOMPARE(group->id, QStringLiteral("group-inputs"));
        QCOMPARE(group->commandTemplate, QStringLiteral("IN 2\r\n"));
        QCOMPARE(group->target, layout.buttonGroups.first().target);
        saved.payloadFormat = PayloadFormat::hex;
        QVERIFY(!groupWithSavedTemplate(layout, saved));
        saved.payloadFormat = PayloadFormat::string;
        saved.id = QStringLiteral("cmd-login");
        QVERIFY(!groupWithSavedTemplate(layout, saved));
    }
};

QTEST_GUILESS_MAIN(TestCommandEditorRules)
#include "tst_command_editor_rules.moc"
