#include "core/devices/kv758/device.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv758;
using kelzo::test::kv758Record;
using kelzo::test::waitTask;

namespace {

const std::string kMembership = kMembershipPath.toStdString();
const std::string kVlanPort = kVlanPortPath.toStdString();

int countOf(const Json &ports, const char *type)
{
    int n = 0;
    for (const auto &[key, port] : ports.items())
        n += port.value("portType", std::string()) == type;
    return n;
}

} // namespace

class TestKv758Model : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> made(const DeviceItem &record)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = record;
        device->init();
        return device;
    }

private Q_SLOTS:
    // A demo record is one 48-port switch: 23 inputs in VLANs 10 to 230, 23
    // unrouted outputs, two switch ports; reading and routing go to the
    // demo's switch in the process, and its login takes the record's account.
    void demo()
    {
        auto device = made(kv758Record({}, QStringLiteral("admin"), kTestAddress));
        QCOMPARE(device->ports.size(), size_t(48));
        QCOMPARE(countOf(device->ports, "Input"), 23);
        QCOMPARE(countOf(device->ports, "Output"), 23);
        QCOMPARE(countOf(device->ports, "Switch"), 2);
        QCOMPARE(device->ports["22"]["vlanId"], Json(230));
        QVERIFY(!device->ports["23"].contains("input"));
        QCOMPARE(device->settings["options"]["modeNames"][0], Json("Custom"));
        QCOMPARE(device->linkedPorts.size(), 48);
        QCOMPARE(device->inputPorts().size(), 23);

        QSignalSpy changes(device.get(), &DeviceObject::changed);
        waitTask(device->getAllSettings());
        QVERIFY(device->settingsLoaded);
        // The demo's switch answers what the pages already show: nothing to tell.
        QCOMPARE(changes.size(), 0);
        // Input 3 has no VLAN of its own yet: the demo's switch holds (3 + 1) * 10.
        device->ports["3"].erase("vlanId");
        QVERIFY(waitTask(device->sendRouting({{30, 3}})));
        QCOMPARE(device->ports["3"]["vlanId"], Json(40));
        QCOMPARE(device->ports["30"]["input"], Json(3));
        QCOMPARE(device->commandQueue()->isProcessing(), false);
        QCOMPARE(device->outputPorts().at(7).connected, QStringList{QStringLiteral("P4")});
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
    }

    // Ports are numbered switch after switch; names are local to their switch.
    void numberingAndNames()
    {
        auto device = made(kv758Record({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
        QCOMPARE(device->ports.size(), size_t(96));
        QCOMPARE(device->ports["48"]["switchId"], Json(2));
        QCOMPARE(device->getPortName(device->ports["48"]), QStringLiteral("P1"));
        device->ports["50"]["descp"] = "Stage";
        device->settings["options"]["showSwitchId"] = true;
        QCOMPARE(device->getPortName(device->ports["48"]), QStringLiteral("S2|P1"));
        QCOMPARE(device->getPortName(device->ports["50"]), QStringLiteral("S2|Stage"));
        QCOMPARE(device->getPortName(Json::object()), QStringLiteral("P0"));
        QCOMPARE(device->_getSwitchPortInfo(50).localPort, 2);
        QCOMPARE(device->_getSwitchPortInfo(50).switchIp, QStringLiteral("10.0.0.2"));
        // A switch id that names no switch: the device's own address, the global number.
        device->ports["50"]["switchId"] = 7;
        QCOMPARE(device->_getSwitchPortInfo(50).switchId, 7);
        QCOMPARE(device->_getSwitchPortInfo(50).localPort, 50);
        QCOMPARE(device->_getSwitchPortInfo(50).switchIp, QStringLiteral("10.0.0.1"));
    }

    void storedState_data()
    {
        QTest::addColumn<QString>("portnamelist");
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("switchCount");
        QTest::newRow("no switches") << R"({"options":{"switches":[],"switchCount":3}})" << 1 << 1;
        QTest::newRow("switch count kept") << R"({"options":{"switches":[{"switchId":1,"ipaddr":"10.0.0.1"},{"switchId":4,"ipaddr":"10.0.0.4"}],"switchCount":5}})" << 2 << 5;
        QTest::newRow("unreadable") << "{not json" << 1 << 1;
        QTest::newRow("not a map") << "[1,2]" << 1 << 1;
        QTest::newRow("switch without id") << R"({"options":{"switches":[{"ipaddr":"10.0.0.1"}]}})" << 1 << 1;
        // A port count no switch of the line has sizes nothing: the switch has its 48.
        QTest::newRow("port count of two billion")
            << R"({"options":{"switches":[{"switchId":1,"ipaddr":"10.0.0.1","portCount":2000000000}],"switchCount":1}})" << 1 << 1;
    }
    // What the record stored comes back; what cannot be read leaves a
    // one-switch device at the record's address.
    void storedState()
    {
        QFETCH(QString, portnamelist);
        QFETCH(int, switches);
        QFETCH(int, switchCount);
        DeviceItem record = kv758Record({QStringLiteral("10.0.0.1")});
        record.portnamelist = portnamelist;
        auto device = made(record);
        QCOMPARE(int(device->switches().size()), switches);
        QCOMPARE(device->settings["options"]["switchCount"], Json(switchCount));
        QCOMPARE(device->switches()[0]["ipaddr"], Json("10.0.0.1"));
        QCOMPARE(device->settings["options"]["privilege"], Json("admin"));
        QCOMPARE(device->ports.size(), size_t(48 * switches));
    }

    // A switch whose pages were stored keeps them; one without gets all five.
    void storedPagesKept()
    {
        DeviceItem record = kv758Record({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
        Json stored = Json::parse(record.portnamelist.get().toStdString());
        stored["1"][kMembership] = {{"data", {{"ports", Json::array({{{"mode", 2}, {"adminVlans", "70UP"}}})}}}};
        stored["1"][kVlanPort] = {{"data", {{"ports", Json::array({{{"mode", 0}}})}}}};
        stored["2"] = {{"note", "kept"}};
        record.portnamelist = QString::fromStdString(stored.dump());
        auto device = made(record);
        QCOMPARE(device->ports["0"]["vlanId"], Json(70));
        QCOMPARE(device->switches()[0]["portCount"], Json(1));
        QCOMPARE(device->ports["1"]["switchId"], Json(2));
        QCOMPARE(device->settings["2"]["note"], Json("kept"));
        QCOMPARE(device->settings["2"][kMembership]["data"]["ports"].size(), size_t(48));
    }

    void vlanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("vlan");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<bool>("pvid");
        QTest::newRow("empty") << "" << 1 << false << false;
        QTest::newRow("untagged pvid") << "10UP" << 10 << false << true;
        QTest::newRow("tagged") << "20T" << 20 << true << false;
        QTest::newRow("no number") << "UP" << 1 << false << true;
    }
    void vlanText()
    {
        QFETCH(QString, text);
        QFETCH(int, vlan);
        QFETCH(bool, tagged);
        QFETCH(bool, pvid);
        const VlanText read = parseVlanString(text);
        QCOMPARE(read.vlanId, vlan);
        QCOMPARE(read.tagged, tagged);
        QCOMPARE(read.pvid, pvid);
        QCOMPARE(parseVlanString(formatVlanString(vlan)).vlanId, vlan);
    }

    // Routing lives in the membership pages: an output and its input share
    // the input's VLAN, an unrouted output is in VLAN 1.
    void parseSettingsWritesRoutes()
    {
        auto device = made(kv758Record({QStringLiteral("10.0.0.1")}));
        device->ports["5"]["vlanId"] = 60;
        device->ports["30"]["input"] = 5;
        device->ports["31"].erase("input");
        device->settings["1"][kMembership]["data"]["ports"][31]["operVlans"] = "40UP";
        device->parseSettings();
        const Json &membership = device->settings["1"][kMembership]["data"]["ports"];
        const Json &vlanPort = device->settings["1"][kVlanPort]["data"]["ports"];
        for (int port : {5, 30}) {
            QCOMPARE(membership[port]["adminVlans"], Json("60UP"));
            QCOMPARE(membership[port]["operVlans"], Json("60UP"));
            QCOMPARE(vlanPort[port]["pvid"], Json(60));
        }
        QCOMPARE(membership[31]["adminVlans"], Json("1UP"));
        QCOMPARE(membership[31]["operVlans"], Json("40UP"));
        QCOMPARE(vlanPort[31]["pvid"], Json(1));
        QCOMPARE(device->parseConnectedPorts(5), QStringList{QStringLiteral("P31")});
        QCOMPARE(device->parseConnectedPorts(46), QStringList{});
        QCOMPARE(device->parseConnectedPorts(400), QStringList{});
    }

    // A membership list longer than a switch has ports (as a switch that is
    // none of the line may send) makes no more ports than a switch has.
    void membershipListBeyondASwitch()
    {
        auto device = made(kv758Record({QStringLiteral("10.0.0.1")}));
        Json &list = device->settings["1"][kMembership]["data"]["ports"];
        list = Json::array();
        for (int i = 0; i < 10000; ++i)
            list.push_back({{"adminVlans", "1UP"}});
        device->parsePorts(device->settings);
        QCOMPARE(device->ports.size(), size_t(vlanswitch::kMostSwitchPorts));
    }

    // Outputs show the first input of their VLAN; mode codes may come as text.
    void parsePortsReadsRoutes()
    {
        auto device = made(kv758Record({QStringLiteral("10.0.0.1")}));
        Json &pages = device->settings["1"];
        pages[kMembership]["data"]["ports"][30]["adminVlans"] = "30UP";
        pages[kVlanPort]["data"]["ports"][40]["mode"] = "1";
        pages[kVlanPort]["data"]["ports"][41]["mode"] = "x";
        device->ports = Json::object();
        device->parsePorts(device->settings);
        QCOMPARE(device->ports["30"]["input"], Json(2));
        QVERIFY(!device->ports["31"].contains("input"));
        QCOMPARE(device->ports["40"]["portType"], Json("Output"));
        QCOMPARE(device->ports["41"]["portType"], Json("Switch"));
    }

    void safeDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("one brace short") << QByteArray(R"({"data":{"a":1})") << QByteArray(R"({"data":{"a":1}})");
        QTest::newRow("two braces short") << QByteArray(R"({"data":{"a":{"b":1})") << QByteArray("{}");
        QTest::newRow("html") << QByteArray(R"(<html><body>{"a":1}</body></html>)") << QByteArray("{}");
        QTest::newRow("empty") << QByteArray() << QByteArray("{}");
    }
    void safeDecode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, decoded);
        QCOMPARE(QByteArray::fromStdString(decodeSwitchReply(body).dump()), decoded);
    }

    // Patches past the end of a stored list fill it with default entries.
    void patchesFillLists()
    {
        auto device = made(kv758Record({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
        device->settings["2"][kMembership]["data"]["ports"] = Json::array({Json::object()});
        device->patchInputVlanInSettings(48 + 4, 70, 2);
        const Json &list = device->settings["2"][kMembership]["data"]["ports"];
        QCOMPARE(list.size(), size_t(5));
        QCOMPARE(list[3]["adminVlans"], Json("1UP"));
        QCOMPARE(list[4]["adminVlans"], Json("70UP"));
        QCOMPARE(device->ports["52"]["vlanId"], Json(70));
        // A switch id that names no switch patches only the port map.
        device->patchPortDescpInSettings(3, QStringLiteral("Lobby"), 9);
        QCOMPARE(device->ports["3"]["descp"], Json("Lobby"));
    }
};

QTEST_GUILESS_MAIN(TestKv758Model)
#include "tst_kv758_model.moc"
