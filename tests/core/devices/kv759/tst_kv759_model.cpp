/*
 * Checks how the device builds its port map and settings from a stored record, and how a switch's
 * pages, tables and replies are turned into JSON. The device tests start from made(), which does
 * not log in; several then edit device->ports directly and call parseSettings() or updateLists()
 * to carry the edit into the values derived from it. The parsing tests need no device: they hand
 * literal text, or pages rendered by a FakeKv759Switch, to free functions. Tests with a _data()
 * partner run once per row. The sandbox is shared by the tests, while each device is made anew and
 * ends with its test.
 */
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/kv759/device.h"
#include "core/devices/kv759/parser.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "peers/kv759/kv759_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv759;
using kelzo::test::kv759Record;
using kelzo::test::waitTask;

namespace {

// Adds up the comparisons, each true counting as 1. A port without a portType reads as an empty
// text, so it matches none of the types asked for here instead of throwing.
int countOf(const Json &ports, const char *type)
{
    int n = 0;
    for (const auto &[key, port] : ports.items())
        n += port.value("portType", std::string()) == type;
    return n;
}

// Gives a reference into device.settings, not a copy. Take it after parseSettings() has run and do
// not hold it across a later change of the settings. The list is indexed by the port's place on
// its own switch, counted from 0.
const Json &vlanPorts(Device &device, int switchId)
{
    return device.settings[std::to_string(switchId)][kVlanPortKey]["data"]["ports"];
}

// An empty location adds no header at all, so a row can tell a reply without a Location from one
// that redirects.
HttpResponse reply(int status, const QByteArray &body, const QByteArray &location = {})
{
    HttpResponse response;
    response.statusCode = status;
    response.body = body;
    if (!location.isEmpty())
        response.headers.append({"Location", location});
    return response;
}

} // namespace

// Lets a whole HttpResponse be a column of the replies() table. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(kelzo::HttpResponse)

class TestKv759Model : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The record is set before init() because the ports and settings that the tests look at
    // straight afterwards come from it.
    std::unique_ptr<Device> made(const DeviceItem &record)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = record;
        device->init();
        return device;
    }

private Q_SLOTS:
    // A demo record is one 24-port switch: P1-P11 inputs in VLANs 10 to 110,
    // P12-P22 unrouted outputs, two switch ports, no link up; its reading
    // and writing go to the demo's switch.
    void demo()
    {
        DeviceItem record = kv759Record({kv758::kTestAddress});
        // Without a stored settings text, the layout checked below cannot have been read from the
        // record.
        record.portnamelist = QString();
        auto device = made(record);
        QCOMPARE(device->ports.size(), size_t(24));
        QCOMPARE(countOf(device->ports, "Input"), 11);
        QCOMPARE(countOf(device->ports, "Output"), 11);
        QCOMPARE(countOf(device->ports, "Switch"), 2);
        // Map keys count from 0 while port names count from 1: key "0" is P1 in VLAN 10 and key
        // "10" is P11 in VLAN 110, so the VLAN is (key + 1) * 10.
        QCOMPARE(device->ports["0"]["vlanId"], Json(10));
        QCOMPARE(device->ports["10"]["vlanId"], Json(110));
        // Key "11" is P12, the first output. Unrouted means that the key is absent, not that it
        // holds 0, because 0 is a valid input: P1.
        QVERIFY(!device->ports["11"].contains("input"));
        QVERIFY(device->linkedPorts.isEmpty());
        QCOMPARE(device->settings["options"]["privilege"], Json("admin"));
        QCOMPARE(device->switchEntries().value(0).portCount, 24);
        // No login() comes before this read; it has to end with the settings loaded all the same,
        // and the two writes follow on from it.
        waitTask(device->getAllSettings());
        QVERIFY(device->settingsLoaded);
        QVERIFY(waitTask(device->saveConfig()));
        QVERIFY(waitTask(device->updatePortVlanCfg(12, 0, 10)));
    }

    void unreadableStoredSettings()
    {
        DeviceItem record = kv759Record({kv758::kTestAddress});
        // The text breaks off after a bare name, so it cannot be parsed. init() must neither throw
        // nor leave the options empty: the privilege and the switch list are filled in as for a
        // record that stores nothing.
        record.portnamelist = QStringLiteral("{not json");
        auto device = made(record);
        QCOMPARE(device->settings["options"]["privilege"], Json("admin"));
        QCOMPARE(device->settings["options"]["switches"][0]["model"], Json("KV-759"));
    }

    // The first switch without a port count has 24: the second numbers from 24.
    void twoSwitchesNumbering()
    {
        auto device = made(kv759Record({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
        QCOMPARE(device->ports.size(), size_t(48));
        QCOMPARE(device->ports["24"]["switchId"], Json(2));
        QCOMPARE(device->getPortName(device->ports["24"]), QStringLiteral("P1"));
        // Device port 27 less the 24 ports of the first switch is local port 3, again counted from
        // 0. The name above starts over at P1 for the same reason.
        QCOMPARE(device->_getSwitchPortInfo(27).localPort, 3);
        QCOMPARE(device->_getSwitchPortInfo(27).switchIp, QStringLiteral("10.0.0.2"));
    }

    // A stored port count no switch of the line has (from an imported or
    // synced record) sizes nothing: the switch has its 24 ports.
    void storedPortCountBeyondASwitch_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::newRow("two billion") << qint64(2000000000);
        // The smallest count that is too large, so that a check which is off by one shows up here.
        QTest::newRow("one more than a switch has") << qint64(kMaxSwitchPorts + 1);
        QTest::newRow("none") << qint64(0);
        QTest::newRow("below none") << qint64(-5);
    }

    void storedPortCountBeyondASwitch()
    {
        QFETCH(qint64, count);
        // The stored list names two switches and only the first has the odd count. If that count
        // were used, the second switch would not start at port 24, which is what the checks below
        // look at.
        const Json stored = {{"options",
                              {{"switches", Json::array({{{"switchId", 1}, {"ipaddr", "10.0.0.1"}, {"portCount", count}},
                                                         {{"switchId", 2}, {"ipaddr", "10.0.0.2"}, {"portCount", 24}}})}}}};
        DeviceItem record = kv759Record({QStringLiteral("10.0.0.1")});
        record.portnamelist = QString::fromStdString(stored.dump());
        auto device = made(record);
        // 24 ports put in place of the stored count, plus the 24 of the second switch. The record
        // itself names one address, so the second half can only come from the stored list.
        QCOMPARE(device->ports.size(), size_t(48));
        QCOMPARE(device->ports["24"]["switchId"], Json(2));
        QCOMPARE(device->switchEntries().value(0).portCount, 24);
        QCOMPARE(device->_getSwitchPortInfo(27).localPort, 3);
    }

    // An output without an input is in VLAN 1; one fed by an input of its
    // switch takes the input's VLAN, and so does the input's own entry.
    void routesIntoVlanSettings()
    {
        auto device = made(kv759Record({QStringLiteral("10.0.0.1")}));
        device->ports["14"].erase("input");
        // Input 2 moves to VLAN 60 and feeds output 13, while output 14 loses its input.
        // parseSettings() then has to give 60 to ports 2 and 13 and VLAN 1 to port 14.
        device->ports["2"]["vlanId"] = 60;
        device->ports["13"]["input"] = 2;
        device->parseSettings();
        const Json &V = vlanPorts(*device, 1);
        QCOMPARE(V[14]["pvid"], Json(1));
        QCOMPARE(V[14]["untaggedVlans"], Json::array({1}));
        QCOMPARE(V[14]["adminVlans"], Json("1UP"));
        for (const int i : {2, 13}) {
            QCOMPARE(V[i]["pvid"], Json(60));
            QCOMPARE(V[i]["untaggedVlans"], Json::array({60}));
            QCOMPARE(V[i]["adminVlans"], Json("60UP"));
        }
        // Both ports now carry the same VLAN, so the mode is what still tells the output from the
        // input that feeds it.
        QCOMPARE(V[13]["mode"], Json(kOutputMode));
        QCOMPARE(V[2]["mode"], Json(kInputMode));
    }

    void connectedPortsAndLinks()
    {
        auto device = made(kv759Record({QStringLiteral("10.0.0.1")}));
        device->ports["12"]["input"] = 1;
        device->ports["12"]["descp"] = "Wall";
        // Two outputs share a name on purpose: the list of what input 1 feeds must name both and
        // not merge them.
        device->ports["13"]["input"] = 1;
        device->ports["13"]["descp"] = "Wall";
        device->ports["5"]["linkup"] = true;
        // linkedPorts is a list kept beside the port map, so the linkup set by hand above reaches
        // it through this call.
        device->updateLists();
        QCOMPARE(device->parseConnectedPorts(1), (QStringList{"Wall", "Wall"}));
        // Asked about an output, the same function answers with its source: port 12 shows input 1,
        // whose name is P2. Port 23 is neither input nor output and gets an empty list.
        QCOMPARE(device->parseConnectedPorts(12), (QStringList{"P2"}));
        QCOMPARE(device->parseConnectedPorts(23), QStringList());
        QCOMPARE(device->linkedPorts, QList<int>{5});
        // The index is a position in the list of outputs, not a port number; port 1 itself is an
        // input here.
        QCOMPARE(device->outputPorts().value(1).name, QStringLiteral("Wall"));
    }

    void relaxedJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The apostrophe inside a double-quoted text must not be taken for the start of a
        // single-quoted one.
        QTest::newRow("strict JSON stays as it is, quotes in texts too")
            << R"({"name": "it's", "n": 1})" << R"({"name":"it's","n":1})";
        // The masks have to stay texts: read as numbers they would lose their leading zeros, and
        // with them the position of each port.
        QTest::newRow("bare names and single-quoted texts")
            << "{vid: 10, M: '011', U: '01'}" << R"({"vid":10,"M":"011","U":"01"})";
        QTest::newRow("missing closing braces") << "{data: [{vid: 1, M: '01'}]" << R"({"data":[{"vid":1,"M":"01"}]})";
        // The braces in the page would pass for relaxed JSON by themselves, yet a page must give
        // an empty object and not {"a":1}.
        QTest::newRow("an HTML page") << "<!DOCTYPE html><html>{a: 1}</html>" << "{}";
        // Unreadable text also ends as an empty object, not as an exception, so a caller has to
        // check that the data it wants is there.
        QTest::newRow("not readable") << "{[}" << "{}";
        QTest::newRow("a refusal") << "{reason: 'notAuth'}" << R"({"reason":"notAuth"})";
    }

    void relaxedJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Compared as text, so key order counts too: the first row has "name" before "n", which a
        // dump with sorted keys would turn round.
        QCOMPARE(QString::fromStdString(decodeSwitchReply(text).dump()), expected);
    }

    // A second reader of relaxed JSON reads the switch's VLAN table and the
    // literals above as this one does.
    void relaxedJsonAgreesWithJson5()
    {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import json5")});
        // Covers both a missing interpreter, where the process never finishes a run, and a missing
        // json5 module, where the import ends with a non-zero exit code.
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("python3-json5 is not installed");
        test::FakeKv759Switch fake;
        // Gives the rendered table a tagged member as well, so that the comparison covers masks in
        // which M and U differ.
        fake.ports[0].tagged = {20};
        const QList<QByteArray> fixtures = {fake.vlanTable(), "{vid: 10, M: '011', U: '01'}",
                                            "{ success: true, data: [ {vid: 1, name: 'default', M: '0111', U: '0101'} ] }"};
        for (const QByteArray &fixture : fixtures) {
            QTemporaryFile file;
            QVERIFY(file.open());
            file.write(fixture);
            // The other process opens the file by name, so buffered bytes must be on disk before
            // it starts. The file is removed when it goes out of scope, after the process has
            // finished.
            file.flush();
            QProcess oracle;
            oracle.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import json, json5, sys; print(json.dumps(json5.loads(open(sys.argv[1]).read())))"),
                          file.fileName()});
            QVERIFY(oracle.waitForFinished(30000));
            QCOMPARE(oracle.exitCode(), 0);
            // The script prints strict JSON, and the parsed values are compared, so its spacing
            // does not matter.
            const Json expected = parseJson(oracle.readAllStandardOutput());
            QCOMPARE(decodeSwitchReply(QString::fromUtf8(fixture)), expected);
        }
    }

    void vlanTexts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("texts");
        // M marks the members of a VLAN and U the untagged ones. Position 0 of a mask belongs to
        // no port; port i is at position i + 1. With M '0110' and U '0100', port 0 has 1 and 1 and
        // reads 10UP, port 1 has 1 and 0 and reads 10T, and port 2 has 0 and stays empty.
        QTest::newRow("untagged and tagged member of VLAN 10")
            << "{data: [{vid: 10, M: '0110', U: '0100'}]}" << QStringList{"10UP", "10T", ""};
        // The masks end after port 0; ports past the end of a mask count as no members.
        QTest::newRow("VLAN 1 untagged, VLAN 20 tagged") << "{data: [{vid: 1, M: '01', U: '01'}, {vid: 20, M: '01', U: '00'}]}"
                                                         << QStringList{"1UP 20T", "", ""};
        // The same text as in the row above: the order of the table does not decide the order
        // within a port's text.
        QTest::newRow("tagged VLAN listed first") << "{data: [{vid: 20, M: '01', U: '00'}, {vid: 1, M: '01', U: '01'}]}"
                                                  << QStringList{"1UP 20T", "", ""};
        // The mask marks five ports but three are asked for, so the rest is dropped. An empty U
        // means untagged nowhere, which makes each member tagged.
        QTest::newRow("bits beyond the ports") << "{data: [{vid: 5, M: '011111', U: ''}]}" << QStringList{"5T", "5T", "5T"};
    }

    void vlanTexts()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, texts);
        QCOMPARE(kv759::vlanTexts(decodeSwitchReply(table), 3), texts);
    }

    void malformedVlanTableThrows()
    {
        // The reply can be decoded; it is the VLAN number that is no number. Raising an error
        // keeps such a table from passing for ports without VLANs.
        QVERIFY_THROWS_EXCEPTION(KelzoException, kv759::vlanTexts(decodeSwitchReply("{data: [{vid: 'x', M: '01', U: '01'}]}"), 3));
    }

    void vlanPortPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("firstMode");
        QTest::newRow("no port statements") << "<html><title>Vlan Port Configuration</title></html>" << 24 << kSwitchMode;
        // The list is as long as the highest port number in the statements, here 26. The missing
        // spaces around the second "=" must not matter.
        QTest::newRow("highest port 26") << "portVlan[0] = new portVlanItem(1, 30, 2, 0);\nportVlan[25]=new portVlanItem(26,1,0,0);"
                                         << 26 << kInputMode;
        // A port no switch of the line has sizes nothing.
        QTest::newRow("a port far beyond the switch") << "portVlan[0] = new portVlanItem(1, 30, 2, 0);\n"
                                                         "portVlan[2] = new portVlanItem(3, 1, 1, 0);\n"
                                                         "portVlan[3] = new portVlanItem(2000000000, 1, 0, 0);"
                                                      << 3 << kInputMode;
        // Port 64 is the highest accepted and 65 is left out, so this row marks both sides of the
        // limit.
        QTest::newRow("the last port and one beyond") << "portVlan[0] = new portVlanItem(1, 30, 2, 0);\n"
                                                         "portVlan[63] = new portVlanItem(64, 1, 1, 0);\n"
                                                         "portVlan[64] = new portVlanItem(65, 1, 0, 0);"
                                                      << kMaxSwitchPorts << kInputMode;
    }

    void vlanPortPage()
    {
        QFETCH(QString, page);
        QFETCH(int, entries);
        QFETCH(int, firstMode);
        const Json list = vlanPortList(scrapePortVlans(page));
        QCOMPARE(int(list.size()), entries);
        QCOMPARE(list[0]["mode"], Json(firstMode));
        // None of the rows has a statement for port 2, so entry 1 shows what a gap is filled with:
        // an untagged member of VLAN 1.
        QCOMPARE(list[1], Json({{"mode", 1}, {"pvid", 1}, {"tagAll", false}, {"taggedVlans", Json::array()}, {"untaggedVlans", {1}}}));
    }

    void portConfigPage()
    {
        // A page with a status call but no configuration call gets 28 entries, not the 24 of the
        // VLAN page, with default settings. The status call names port 3, which is entry 2; the
        // others stay without a link.
        const Json none = portConfigList(QStringLiteral("portStatus[2] = new portStatusItem(3, 0, 1, 3, 1);"));
        QCOMPARE(int(none.size()), 28);
        QCOMPARE(none[0]["descp"], Json(""));
        QCOMPARE(none[0]["adminStatus"], Json("on"));
        QCOMPARE(none[0]["adminFlowCtrl"], Json("disable"));
        QCOMPARE(none[2]["linkup"], Json(true));
        QCOMPARE(none[2]["operSpeed"], Json(3));
        QCOMPARE(none[1]["linkup"], Json(false));
        test::FakeKv759Switch fake;
        fake.ports[4].enabled = false;
        fake.ports[4].flowControl = true;
        fake.ports[4].descp = QStringLiteral("Lobby TV");
        const Json read = portConfigList(QString::fromUtf8(fake.portConfigPage()));
        QCOMPARE(int(read.size()), 24);
        QCOMPARE(read[4]["descp"], Json("Lobby TV"));
        QCOMPARE(read[4]["adminStatus"], Json("off"));
        QCOMPARE(read[4]["adminFlowCtrl"], Json("enable"));
        // Calls for ports no switch of the line has are not read.
        const Json beyond = portConfigList(QStringLiteral("new portConfigItem(2, 0, 0, 1, 2, 1, 0, 0, 'Stage');\n"
                                                          "new portConfigItem(2000000000, 0, 0, 1, 2, 1, 0, 0, 'x');\n"
                                                          "new portStatusItem(1000000, 0, 1, 3, 1);"));
        // Port 2 is the highest that is left, so the list has two entries: a default one for port
        // 1 and "Stage" at index 1.
        QCOMPARE(int(beyond.size()), 2);
        QCOMPARE(beyond[1]["descp"], Json("Stage"));
    }

    void replies_data()
    {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<bool>("authed");
        QTest::addColumn<bool>("expired");
        QTest::newRow("redirect to the login page") << reply(302, {}, "/login.asp") << false << true;
        // The target decides, not the status: a 302 to another page does not mean that the session
        // has lapsed.
        QTest::newRow("redirect elsewhere") << reply(302, {}, "/save/head.asp") << false << false;
        QTest::newRow("404") << reply(404, "Not Found") << false << false;
        QTest::newRow("404 naming the login page") << reply(404, "<a href=login.asp>") << false << true;
        QTest::newRow("401 whatever the body") << reply(401, "fine") << false << true;
        QTest::newRow("403") << reply(403, {}) << false << true;
        // A read looks for the login page in the letter case it has, the expiry test in any.
        QTest::newRow("200 naming the login page") << reply(200, "top.location='/LOGIN.asp'") << true << true;
        // The form has no data to read, but it does not name the login page either, so it does not
        // count as an expired session.
        QTest::newRow("200 login form") << reply(200, "<!DOCTYPE html><form>userName</form>") << false << false;
        // The word "password" alone must not make a page that was asked for look like a login
        // form.
        QTest::newRow("VLAN port page mentioning a password")
            << reply(200, "<title>Vlan Port Configuration</title> password") << true << false;
        QTest::newRow("notAuth") << reply(200, "{reason: 'notAuth'}") << false << true;
        QTest::newRow("data") << reply(200, "{data: []}") << true << false;
        // A read is refused on signs of a missing login; a body that is not JSON is no such sign.
        QTest::newRow("not JSON") << reply(200, "ok") << true << false;
    }

    void replies()
    {
        QFETCH(HttpResponse, response);
        QFETCH(bool, authed);
        QFETCH(bool, expired);
        // The two answers are not opposites: a redirect elsewhere is false for both, and a 200
        // naming /LOGIN.asp is true for both. Changing one function must not be done by negating
        // the other.
        QCOMPARE(_checkAuth(response), authed);
        QCOMPARE(_isSessionExpiredResponse(response), expired);
    }

    void sessionIds_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("id");
        QTest::newRow("an id") << QByteArray("/index.asp?SESSIONID=ab12") << QStringLiteral("ab12");
        // The id is found behind another parameter and is percent-decoded: a%2Bb becomes a+b.
        QTest::newRow("an encoded id") << QByteArray("http://10.0.0.1/index.asp?x=1&SESSIONID=a%2Bb") << QStringLiteral("a+b");
        QTest::newRow("nothing after it") << QByteArray("/index.asp?SESSIONID=") << QString();
        QTest::newRow("none") << QByteArray("/login.asp") << QString();
    }

    void sessionIds()
    {
        QFETCH(QByteArray, location);
        QFETCH(QString, id);
        // The function returns an optional; an absent id is compared as an empty text, which is
        // what the last two rows expect.
        QCOMPARE(sessionIdOf(location).value_or(QString()), id);
    }

    void formEncoding()
    {
        // Fields keep the order given. The & and = inside a value are escaped, as they would
        // otherwise split the field, and a space becomes %20, not +.
        QCOMPARE(formEncode({{"JUMP", "save/ethernet_vlan_portCfg.asp"}, {"untagVlanList", "40,50"}, {"description", "a&b=c d"}}),
                 QByteArray("JUMP=save%2Fethernet_vlan_portCfg.asp&untagVlanList=40%2C50&description=a%26b%3Dc%20d"));
    }
};

// Runs the tests with a QCoreApplication, so they have an event loop but need no display.
QTEST_GUILESS_MAIN(TestKv759Model)
#include "tst_kv759_model.moc"
