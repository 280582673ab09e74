// Taking a KV-652/653 routing setup into the device: the port map over all
// switches with inputs and outputs numbered in port order, default pages
// until the switches are read, and the names and favourites the user gave
// kept when the setup is done again.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/routing_wizard.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::PoeSwitchSetup;

class TestKv652RoutingSetup : public QObject
{
    Q_OBJECT

private slots:
    // The device's port count is the sum of its switches' counts; a stored
    // count no switch has (any size a record may hold) adds nothing.
    void portCountTakesOnlyASwitchsCount_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<int>("portCount");
        QTest::newRow("24 and 48") << qint64(24) << qint64(48) << 72;
        QTest::newRow("one near 2^31") << qint64(2147483647) << qint64(24) << 24;
        QTest::newRow("both near 2^31") << qint64(2147483647) << qint64(2147483640) << 0;
        QTest::newRow("beyond an int") << qint64(4294967344) << qint64(48) << 48;
        QTest::newRow("negative") << qint64(-24) << qint64(48) << 48;
        QTest::newRow("not a switch's count") << qint64(30) << qint64(24) << 24;
    }
    void portCountTakesOnlyASwitchsCount()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        QFETCH(int, portCount);
        test::Sandbox sandbox;
        const QList<PoeSwitchSetup> switches{{"10.0.0.2", "admin", "pw", 24, {1}, {2}}, {"10.0.0.3", "admin", "pw", 24, {}, {3}}};
        Json settings = test::poeSettings(switches, true);
        settings["1"]["settings"]["switchPortCount"] = first;
        settings["2"]["settings"]["switchPortCount"] = second;
        Json map = {{"id", 74}, {"tag", "PoE"}, {"ipaddr", "10.0.0.2"}, {"username", "admin"}, {"password", "pw"},
                    {"modelid", 652}, {"kvId", "652"}, {"kvIdAlt", ""}, {"displayName", "KV-652"},
                    {"modenamelist", settings.dump()}, {"portnamelist", test::poePorts(switches).dump()},
                    {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
        Device device(sandbox.context());
        device.item = DeviceItem::fromMap(map);
        device.init();
        QCOMPARE(device.portCount, portCount);
    }

    // A record brought by an import or a sync may name any number of switches
    // and ports: the loops over them go only as far as a device can have.
    void storedCountsBoundTheLoops()
    {
        test::Sandbox sandbox;
        const QList<PoeSwitchSetup> switches{{"10.0.0.2", "admin", "pw", 24, {1}, {2}}};
        Json settings = test::poeSettings(switches, true);
        settings["settings"]["switchCount"] = 2147483647;
        settings["1"]["settings"]["switchPortCount"] = 2147483647;
        Json map = {{"id", 75}, {"tag", "PoE"}, {"ipaddr", "10.0.0.2"}, {"username", "admin"}, {"password", "pw"},
                    {"modelid", 652}, {"kvId", "652"}, {"kvIdAlt", ""}, {"displayName", "KV-652"},
                    {"modenamelist", settings.dump()}, {"portnamelist", test::poePorts(switches).dump()},
                    {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
        Device device(sandbox.context());
        device.item = DeviceItem::fromMap(map);
        device.init();
        QCOMPARE(device.switchIds(), QStringList{"1"});
        QCOMPARE(device.setLocalPoeOfSwitch(QStringLiteral("1"), true).size(), 48);

        Json working = settings;
        for (const char *list : {"inputs", "outputs"})
            working["settings"][list] = Json::array();
        device.applyRoutingSetup(working);
        QCOMPARE(int(device.ports.size()), 48);

        // The routing wizard opened on such a record.
        settings["1"]["settings"]["inputCount"] = 2147483647;
        device.settings = settings;
        RoutingWizard wizard(device);
        QCOMPARE(wizard.switchCount(), kMaxSwitches);
        QCOMPARE(wizard.countOf(1, WizardPortKind::input), kMaxSwitchPorts);
    }

    void setupOverTwoSwitchesKeepsWhatTheUserGave()
    {
        test::Sandbox sandbox;
        // Before: one switch; port 3 named by the user, port 7 a favourite.
        const QList<PoeSwitchSetup> before{{"10.0.0.2", "admin", "pw", 24, {}, {}}};
        Json ports = test::poePorts(before);
        ports["3"]["name"] = "Camera";
        ports["7"]["isFavorite"] = true;
        Json map = {{"id", 73}, {"tag", "PoE"}, {"ipaddr", "10.0.0.2"}, {"username", "admin"}, {"password", "pw"},
                    {"modelid", 652}, {"kvId", "652"}, {"kvIdAlt", ""}, {"displayName", "KV-652"},
                    {"modenamelist", test::poeSettings(before, false).dump()}, {"portnamelist", ports.dump()},
                    {"savemodelist", ""}, {"data", "{}"}, {"layoutData", ""}, {"listorder", 0}};
        Device device(sandbox.context());
        device.item = DeviceItem::fromMap(map);
        test::waitTask(device.ready());

        // The setup: switch 1 input on 3, outputs on 9 and 7; switch 2 (48 ports) input on 5, output on 1.
        Json working = test::poeSettings({{"10.0.0.2", "admin", "pw", 24, {3}, {9, 7}},
                                          {"10.0.0.3", "tech", "pw2", 48, {5}, {1}}},
                                         false);
        for (const char *list : {"inputs", "outputs"})
            working["settings"][list] = Json::array();
        device.applyRoutingSetup(working);

        QCOMPARE(device.portCount, 72);
        QCOMPARE(int(device.ports.size()), 72);
        QVERIFY(device.routingEnabled());
        struct Expected {
            const char *key;
            const char *name;
            const char *type;
            int position;
            int vid;
            bool favorite;
        };
        for (const Expected &e : {Expected{"3", "Camera", "Tx", 0, 103, false}, Expected{"7", "Output 1", "Rx", 0, 107, true},
                                  Expected{"9", "Output 2", "Rx", 1, 109, false}, Expected{"29", "Input 2", "Tx", 1, 205, false},
                                  Expected{"25", "Output 3", "Rx", 2, 201, false}, Expected{"4", "4", "", -1, 104, false}}) {
            const Json &port = device.ports[e.key];
            QCOMPARE(port["name"].get<QString>(), QString::fromLatin1(e.name));
            QCOMPARE(port["type"].get<QString>(), QString::fromLatin1(e.type));
            QCOMPARE(port["position"].is_null() ? -1 : port["position"].get<int>(), e.position);
            QCOMPARE(port["vid"].get<int>(), e.vid);
            QCOMPARE(port["isFavorite"].get<bool>(), e.favorite);
        }
        QCOMPARE(device.inputPorts.size(), 2);
        QCOMPARE(device.outputPorts.size(), 3);
        QCOMPARE(device.settings["settings"]["inputCount"].get<int>(), 2);
        // Every switch has a page for the VLAN of every input.
        for (const char *id : {"1", "2"})
            for (int vid : {103, 205})
                QCOMPARE(device.settings[id][vlanPath(vid).toStdString()]["PortMask"], Json::array({"0", "0"}));
        QCOMPARE(device.settings["2"][kPoeSummaryPath]["MaxPortNo"].get<int>(), 48);
        // The record carries the setup, without the switches' passwords.
        QVERIFY(device.item.portnamelist.get().contains(QLatin1String("Camera")));
        QVERIFY(!device.item.modenamelist.get().contains(QLatin1String("pw2")));
    }
};

QTEST_GUILESS_MAIN(TestKv652RoutingSetup)
#include "tst_kv652_routing_setup.moc"
