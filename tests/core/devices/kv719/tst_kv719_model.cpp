#include "core/common/value_helpers.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/switch_cgi.h"
#include "peers/kv719/kv719_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::kv719Record;

namespace {

const std::string kVlan = kVlanPath.toStdString();
const std::string kPort = kPortPath.toStdString();
const std::string kPanel = kPanelPath.toStdString();

// A switch's replies with the given inputs and outputs; every other port is
// management.
Json switchReplies(int portCount, const Json &inputs, const Json &outputs)
{
    Json portList = Json::array();
    for (int i = 0; i < portCount; ++i)
        portList.push_back({{"descp", ""}, {"modetype", kMgmtRole}});
    for (const Json &in : inputs)
        portList[in.at("inPort").get<int>()]["modetype"] = kInputRole;
    for (const Json &out : outputs)
        portList[out.at("outPort").get<int>()]["modetype"] = kOutputRole;
    Json panel = Json::array();
    for (int i = 0; i < portCount; ++i)
        panel.push_back({{"linkup", i % 2 == 0}});
    return {{kVlan, {{"data", {{"activemode", 1}, {"inputs", inputs}, {"outputs", outputs}}}}},
            {kPort, {{"data", {{"ports", portList}}}}},
            {kPanel, {{"data", {{"ports", panel}}}}}};
}

Json switchEntry(int id, int portCount = 24)
{
    return {{"switchId", id}, {"ipaddr", "10.0.0." + std::to_string(id)}, {"portCount", portCount}};
}

void useSwitches(Device &device, const Json &entries)
{
    device.settings["options"]["switches"] = entries;
    device.settings["options"]["switchCount"] = entries.size();
}

} // namespace

class TestKv719Model : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
private Q_SLOTS:
    void newDeviceDefaults_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::newRow("24 ports") << "719" << "192.168.1.9" << 11 << 11;
        QTest::newRow("48 ports") << "720" << "192.168.1.9" << 23 << 23;
        QTest::newRow("demo") << "719" << kDemoAddress << 11 << 11;
    }
    void newDeviceDefaults()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, address);
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        Device device(m_sandbox.context());
        device.item = kv719Record(address, kvId);
        device.init();

        QCOMPARE(device.inputList.size(), inputs);
        QCOMPARE(device.outputList.size(), outputs);
        QCOMPARE(device.ports.size(), size_t(inputs + outputs + 2));
        QCOMPARE(device.getPortName(device.inputList.first()), QStringLiteral("P1"));
        QCOMPARE(device.getPortName(device.outputList.first()), QStringLiteral("P%1").arg(inputs + 2 - 1));
        QCOMPARE(Device::parsePortMode(device.ports[std::to_string(inputs + outputs + 1)]), QStringLiteral("Mgmt"));
        const Json primary = device.getPrimarySwitchData();
        QCOMPARE(primary.at(kVlan).at("data").at("activemode").get<int>(), 9);
        QCOMPARE(device.settings.at("options").at("modeNames").back().get<std::string>(), "Current");
        QCOMPARE(primary.at(kAccountPath.toStdString()).at("data").at("users").dump(),
                 R"([{"user":"admin","priv":15},{"user":"user","priv":1}])");
        QCOMPARE(device.switches().at(0).at("ipaddr").get<QString>(), address);

        // Link states are unknown until a switch says them; the demo's switch
        // says them on the first read: up where a route runs, so none yet.
        const Json &links = primary.at(kPanel).at("data").at("ports");
        const bool demo = address == kDemoAddress;
        for (const Json &link : links)
            QVERIFY(link.at("linkup").is_null());
        QCOMPARE(device.setLinkupGraphic(), QList<bool>(device.portCount, false));
        QCOMPARE(device.settings.at("options").at("privilege").get<std::string>(), "admin");
        if (demo) {
            kelzo::test::waitTask(device.getAllSettings());
            const Json read = device.getPrimarySwitchData();
            const Json &readLinks = read.at(kPanel).at("data").at("ports");
            QVERIFY(!readLinks.empty());
            for (const Json &link : readLinks)
                QCOMPARE(link.at("linkup"), Json(false));
        }
    }

    void storedFormats_data()
    {
        QTest::addColumn<QString>("portnamelist");
        QTest::addColumn<QString>("switchAddress");
        const Json single = switchReplies(24, Json::array({{{"inPort", 0}, {"outmap", 2}}}),
                                          Json::array({{{"outPort", 1}, {"descp", "Wall"}}}));
        QTest::newRow("single switch at the top") << QString::fromStdString(single.dump()) << "192.168.1.9";
        Json multi = {{"1", single}, {"options", {{"switches", Json::array({switchEntry(1)})}}}};
        QTest::newRow("already keyed by switch") << QString::fromStdString(multi.dump()) << "10.0.0.1";
    }
    void storedFormats()
    {
        QFETCH(QString, portnamelist);
        QFETCH(QString, switchAddress);
        Device device(m_sandbox.context());
        device.item = kv719Record(QStringLiteral("192.168.1.9"));
        device.item.portnamelist = portnamelist;
        device.init();

        QVERIFY(device.settings.at("1").contains(kVlan));
        QCOMPARE(device.switches().size(), size_t(1));
        QCOMPARE(device.switches().at(0).at("ipaddr").get<QString>(), switchAddress);
        QCOMPARE(device.item.portnamelist.get(), QString());
        QVERIFY(jsonDecode(device.item.savemodelist.get()).contains("1"));
        QCOMPARE(device.ports.at("1").at("input").get<int>(), 0);
        QCOMPARE(device.getPortName(device.ports.at("1")), QStringLiteral("Wall"));
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("switchCount");
        QTest::addColumn<QString>("name");
        QTest::newRow("two switches") << R"({"outPort":4,"descp":"","switchId":2})" << 2 << "S2|P5";
        QTest::newRow("one switch") << R"({"outPort":4,"descp":"","switchId":2})" << 1 << "P5";
        QTest::newRow("named") << R"({"outPort":4,"descp":"Projector","switchId":2})" << 2 << "Projector";
        QTest::newRow("input") << R"({"inPort":0})" << 2 << "P1";
        QTest::newRow("management") << R"({"descp":""})" << 1 << "P1";
    }
    void portNames()
    {
        QFETCH(QString, record);
        QFETCH(int, switchCount);
        QFETCH(QString, name);
        Device device(m_sandbox.context());
        Json entries = Json::array();
        for (int id = 1; id <= switchCount; ++id)
            entries.push_back(switchEntry(id));
        useSwitches(device, entries);
        QCOMPARE(device.getPortName(Json::parse(record.toStdString())), name);
    }

    void portMapFromReplies()
    {
        Device device(m_sandbox.context());
        device.item = kv719Record(QStringLiteral("10.0.0.1"));
        useSwitches(device, Json::array({switchEntry(1), switchEntry(3), switchEntry(2, 48)}));
        // Switch 1: input 0 feeds outputs 11 and 12 (mask 6144).
        device.settings["1"] = switchReplies(
            24, Json::array({{{"inPort", 0}, {"outmap", "6144"}}}),
            Json::array({{{"outPort", 11}, {"input", nullptr}}, {{"outPort", 12}}, {{"outPort", 13}}}));
        // Switch 3 has no replies and takes no numbers; switch 2 has 48 ports
        // and its input 3 feeds output 32 through the second mask.
        device.settings["2"] = switchReplies(48, Json::array({{{"inPort", 3}, {"outmap", 0}, {"outmap2", 1}}}),
                                             Json::array({{{"outPort", 32}}, {{"outPort", 40}}}));
        device.settings["streams"] = {{"input_0", "rtsp://cam"}};
        device.ports = {{"12", {{"show", false}}}};

        device.parsePorts(device.settings);
        device.updateLists();
        QCOMPARE(device.ports.size(), size_t(72));
        QCOMPARE(device.ports.at("11").at("input").get<int>(), 0);
        QCOMPARE(device.ports.at("12").at("input").get<int>(), 0);
        QVERIFY(!device.ports.at("13").contains("input") || device.ports.at("13").at("input").is_null());
        QCOMPARE(device.ports.at("12").at("show").get<bool>(), false);
        QCOMPARE(device.ports.at("0").at("streamUrl").get<std::string>(), "rtsp://cam");
        QCOMPARE(device.ports.at("24").at("streamUrl").get<std::string>(), "rtsp://cam");
        const Json &wideOut = device.ports.at("56");
        QCOMPARE(wideOut.at("outPort").get<int>(), 32);
        QCOMPARE(wideOut.at("switchId").get<int>(), 2);
        QCOMPARE(wideOut.at("input").get<int>(), 3);
        QCOMPARE(device.ports.at("27").at("inPort").get<int>(), 3);
        QCOMPARE(device.inputList.size(), 2);
        QCOMPARE(device.inputList.first().at("switchId").get<int>(), 1);
        QCOMPARE(device.outputList.size(), 5);

        QCOMPARE(device.parseConnectedPorts(device.ports.at("0")), QStringList{QStringLiteral("S1|P12")});
        QCOMPARE(device.parseConnectedPorts(device.ports.at("56")), QStringList{QStringLiteral("S2|P4")});
        QCOMPARE(device.getPortOffsetForSwitch(2), 48);
        QCOMPARE(device.getPortOffsetForSwitch(9), 0);
        QCOMPARE(device.switchPortCount(2), 48);
        QCOMPARE(device.setLinkupGraphic().size(), 72);
    }

    void statusFilter()
    {
        Device device(m_sandbox.context());
        device.item = kv719Record(QStringLiteral("10.0.0.1"));
        device.init();
        Json &panel = device.settings["1"][kPanel]["data"]["ports"];
        for (Json &link : panel)
            link["linkup"] = false;
        panel[23]["linkup"] = true;
        device.parsePorts(device.settings);
        device.ports["3"]["show"] = false;

        QCOMPARE(device.filterDevice(QStringLiteral("Mgmt")), QList<int>{23});
        device.settings["options"]["showAll"] = true;
        QCOMPARE(device.filterDevice(QStringLiteral("Mgmt")), (QList<int>{22, 23}));
        QCOMPARE(device.filterDevice(QStringLiteral("Input")).size(), 10);
        QCOMPARE(device.filterDevice(QStringLiteral("All")).size(), 23);
        QCOMPARE(device.filterDevice(QStringLiteral("Other")), QList<int>());
    }

    void demoPresetRecall()
    {
        Device device(m_sandbox.context());
        device.item = kv719Record(kDemoAddress);
        device.init();
        Json preset = device.settings["1"][kVlan];
        preset["data"]["inputs"][0]["outmap"] = 2048;
        device.settings["1"][presetPath(3).toStdString()] = preset;
        device.ports["12"]["show"] = false;

        kelzo::test::waitTask(device.loadModeOnPressed(2, kDemoAddress));
        QCOMPARE(device.ports.at("11").at("input").get<int>(), 0);
        QCOMPARE(device.ports.at("12").at("show").get<bool>(), false);
        QCOMPARE(device.settings.at("1").at(kVlan).at("data").at("activemode").get<int>(), 3);
    }

    void outmaps_data()
    {
        QTest::addColumn<int>("switchPorts");
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<qint64>("outmap");
        QTest::addColumn<qint64>("outmap2");
        QTest::newRow("port 11") << 24 << QList<int>{11} << qint64(2048) << qint64(0);
        QTest::newRow("48 ports, port 40") << 48 << QList<int>{40} << qint64(0) << qint64(256);
        QTest::newRow("24 ports, port 40") << 24 << QList<int>{40} << qint64(0) << qint64(0);
        QTest::newRow("bit 31 and 32") << 48 << QList<int>{31, 32} << qint64(2147483648) << qint64(1);
    }
    void outmaps()
    {
        QFETCH(int, switchPorts);
        QFETCH(QList<int>, outputs);
        QFETCH(qint64, outmap);
        QFETCH(qint64, outmap2);
        Device device(m_sandbox.context());
        const Device::Outmaps masks = device.generateOutmaps(2, outputs, switchPorts);
        QCOMPARE(masks.outmap, outmap);
        QCOMPARE(masks.outmap2, outmap2);
    }

    void privilege_data()
    {
        QTest::addColumn<QString>("users");
        QTest::addColumn<QString>("recordUser");
        QTest::addColumn<QString>("level");
        QTest::newRow("multi admin suffix")
            << R"([{"user":"adminMultiAccount","priv":1},{"user":"admin","priv":15},{"user":"ops_admin","priv":1}])"
            << "ops_admin" << "admin";
        QTest::newRow("custom user") << R"([{"user":"userCustomAccount"},{"user":"tech","priv":1}])" << "tech" << "user";
        QTest::newRow("custom unlisted") << R"([{"user":"userCustomAccount"},{"user":"tech","priv":1}])" << "guest"
                                         << "user";
        QTest::newRow("no marker, admin") << R"([{"user":"admin","priv":15}])" << "admin" << "admin";
        QTest::newRow("single account") << R"([{"user":"adminSingleAccount"},{"user":"boss","priv":15}])" << "boss"
                                        << "user";
    }
    void privilege()
    {
        QFETCH(QString, users);
        QFETCH(QString, recordUser);
        QFETCH(QString, level);
        Device device(m_sandbox.context());
        device.item = kv719Record(QStringLiteral("10.0.0.1"), QStringLiteral("719"), recordUser);
        device.settings["options"]["privilege"] = level == QLatin1String("admin") ? "user" : "admin";
        device.settings["1"][kAccountPath.toStdString()] = {{"data", {{"users", Json::parse(users.toStdString())}}}};
        int stored = 0;
        device.storeRecord = [&stored](const DeviceItem &) -> QCoro::Task<void> {
            ++stored;
            co_return;
        };
        kelzo::test::waitTask(device.updateUserOperationMode(device.settings));
        QCOMPARE(device.settings.at("options").at("privilege").get<QString>(), level);
        kelzo::test::waitTask(device.updateUserOperationMode(device.settings));
        QCOMPARE(stored, 1);
    }
};

QTEST_GUILESS_MAIN(TestKv719Model)
#include "tst_kv719_model.moc"
