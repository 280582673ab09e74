// KV-652/653 routing against two fake switches joined by link port 24: the
// VLAN masks of the form, a route across switches that also takes the output
// out of the VLAN it showed before, and an unlink that rewrites every
// affected switch while keeping inputs and link ports.
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <initializer_list>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::FakePoeSwitch;
using kelzo::test::kVlanModifyPath;
using kelzo::test::PoeSwitchSetup;
using kelzo::test::waitTask;

namespace {

DeviceItem kv652RoutingRecord(const QString &address, const Json &settings, const Json &ports)
{
    Json map = {{"id", 71},          {"tag", "PoE routing"},   {"ipaddr", address},    {"username", "admin"},
                {"password", "admin"}, {"modelid", 652},       {"kvId", "652"},         {"kvIdAlt", ""},
                {"displayName", "KV-652"}, {"modenamelist", settings.dump()}, {"portnamelist", ports.dump()},
                {"savemodelist", ""}, {"data", "{}"},          {"layoutData", ""},      {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// Masks as decimal text, the way the switches' VLAN pages write them.
Json kv652Page(quint32 low, quint32 high = 0)
{
    return {{"PortMask", Json::array({QString::number(low), QString::number(high)})}};
}

// Selects the outputs at `positions` on a device with none selected.
void kv652Select(kelzo::kv652::Device &device, std::initializer_list<int> positions)
{
    for (int position : positions)
        device.toggleOutput(position);
}

} // namespace

class TestKv652RoutingPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<FakePoeSwitch> m_one;
    std::unique_ptr<FakePoeSwitch> m_two;

    // Switch 1: input on port 2 (VLAN 102, position 0), outputs on ports 5
    // and 6 (positions 0, 1). Switch 2: input on port 3 (VLAN 203, position
    // 1), output on port 7 (position 2). Port 24 links them.
    // `pages` holds each switch's VLAN pages by VLAN id.
    std::unique_ptr<Device> device(const QHash<QString, QHash<int, Json>> &pages)
    {
        const QList<PoeSwitchSetup> setup{{m_one->address(), "admin", "admin", 24, {2}, {5, 6}},
                                          {m_two->address(), "admin", "admin", 24, {3}, {7}}};
        Json settings = test::poeSettings(setup, true);
        for (const char *id : {"1", "2"}) {
            settings[id]["settings"]["linkPorts"] = Json::array({{{"portNumber", 24}, {"switchId", id}, {"type", "Link"}}});
            settings[id]["settings"]["linkPortCount"] = 1;
            for (int vid : {102, 203})
                settings[id][vlanPath(vid).toStdString()] = pages.value(QString::fromLatin1(id)).value(vid, kv652Page(0));
        }
        auto made = std::make_unique<Device>(m_sandbox->context());
        made->item = kv652RoutingRecord(m_one->address(), settings, test::poePorts(setup));
        waitTask(made->ready());
        return made;
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_one = std::make_unique<FakePoeSwitch>(24);
        m_two = std::make_unique<FakePoeSwitch>(24);
        QVERIFY(m_one->listen());
        QVERIFY(m_two->listen());
    }
    void cleanup()
    {
        m_one.reset();
        m_two.reset();
        m_sandbox.reset();
    }

    // Expected words worked out with Python integers: sum(1 << (p - 1)).
    void createMask_data()
    {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::newRow("port 1") << QList<int>{1} << "00000001" << "00000000";
        QTest::newRow("5 and 33") << QList<int>{5, 33} << "00000010" << "00000001";
        QTest::newRow("port 32") << QList<int>{32} << "80000000" << "00000000";
        QList<int> all;
        for (int p = 1; p <= 32; ++p)
            all << p;
        QTest::newRow("1 to 32") << all << "ffffffff" << "00000000";
        QTest::newRow("none") << QList<int>{} << "00000000" << "00000000";
        QTest::newRow("repeats, both ends") << QList<int>{64, 33, 1, 1} << "00000001" << "80000001";
        QTest::newRow("outside 1..64") << QList<int>{0, 65, 24} << "00800000" << "00000000";
    }
    void createMask()
    {
        QFETCH(QList<int>, ports);
        QFETCH(QString, low);
        QFETCH(QString, high);
        const PortMasks m = Device::createMask(ports);
        QCOMPARE(m.mskLo, low);
        QCOMPARE(m.mskHi, high);
    }

    // Outputs 5 and 6 of switch 1 showed the input on switch 1 port 2; they go
    // to the input on switch 2 port 3. Switch 1 gets VLAN 203 with 5, 6 and
    // the link port, and VLAN 102 without port 5; switch 2 is sent nothing.
    void routeAcrossSwitchesLeavesTheOldVlan()
    {
        auto d = device({{"1", {{102, kv652Page((1u << 1) | (1u << 4))}, {203, kv652Page(1u << 23)}}}});
        QCOMPARE(d->ports["5"]["inputs"], Json::array({0}));
        kv652Select(*d, {0, 1});
        waitTask(d->routeSelectedTo(1));

        QStringList bodies = m_one->bodiesTo(kVlanModifyPath);
        bodies.sort();
        QCOMPARE(bodies, (QStringList{"VID=102&MskLow=0x00000002&MskHi=0x00000000&is_desc=255&ok=Apply",
                                      "VID=203&MskLow=0x00800030&MskHi=0x00000000&is_desc=255&ok=Apply"}));
        QVERIFY(m_two->bodiesTo(kVlanModifyPath).isEmpty());
        QCOMPARE(m_one->vlanMasks.value(203), (QPair<QString, QString>("8388656", "0")));
        QCOMPARE(d->settings["1"][vlanPath(203).toStdString()]["PortMask"], Json::array({"8388656", "0"}));
        QCOMPARE(d->settings["1"][vlanPath(102).toStdString()]["PortMask"], Json::array({"2", "0"}));
        // The local picture, and the selections emptied.
        QCOMPARE(d->ports["5"]["inputs"], Json::array({1}));
        QCOMPARE(d->ports["6"]["inputs"], Json::array({1}));
        QCOMPARE(d->ports["27"]["outputs"], Json::array({0, 1}));
        QCOMPARE(d->ports["2"]["outputs"], Json::array());
        QVERIFY(d->selectedOutputs().isEmpty() && d->selectedInputs().isEmpty());
        QVERIFY(d->item.portnamelist.get().contains(QLatin1String("\"inputs\":[1]")));

        // What the switches now hold reads back as the same routing.
        d->pauseTimer = false;
        QTRY_VERIFY(!d->pollingHeld());
        waitTask(d->getAllSettings());
        QCOMPARE(d->ports["5"]["inputs"], Json::array({1}));
        QCOMPARE(d->ports["27"]["outputs"], Json::array({0, 1}));
    }

    // Routing on the input's own switch adds the input's port and the link port.
    void routeOnTheInputsSwitch()
    {
        auto d = device({});
        kv652Select(*d, {1});
        waitTask(d->routeSelectedTo(0));
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath),
                 QStringList{"VID=102&MskLow=0x00800022&MskHi=0x00000000&is_desc=255&ok=Apply"});
        QVERIFY(m_two->peer().requests().isEmpty());
    }

    // The input on switch 2 feeds port 5 and 6 of switch 1 and port 7 of its
    // own switch; unlinking 5 and 7 rewrites VLAN 203 on both switches.
    void unlinkChangesEveryAffectedSwitch()
    {
        auto d = device({{"1", {{203, kv652Page((1u << 4) | (1u << 5) | (1u << 23))}}},
                         {"2", {{203, kv652Page((1u << 2) | (1u << 6) | (1u << 23))}}}});
        QCOMPARE(d->ports["27"]["outputs"], Json::array({0, 1, 2}));
        kv652Select(*d, {0, 2});
        waitTask(d->unlinkSelected());
        QCOMPARE(m_one->bodiesTo(kVlanModifyPath),
                 QStringList{"VID=203&MskLow=0x00800020&MskHi=0x00000000&is_desc=255&ok=Apply"});
        QCOMPARE(m_two->bodiesTo(kVlanModifyPath),
                 QStringList{"VID=203&MskLow=0x00800004&MskHi=0x00000000&is_desc=255&ok=Apply"});
        QCOMPARE(d->ports["27"]["outputs"], Json::array({1}));
        QCOMPARE(d->ports["5"]["inputs"], Json::array());
        QCOMPARE(d->ports["31"]["inputs"], Json::array());
        QCOMPARE(d->ports["6"]["inputs"], Json::array({1}));
        QVERIFY(d->selectedOutputs().isEmpty());
    }

    // The demo's switches take the routes and show them on the next read;
    // the switches at the addresses the settings name hear nothing.
    void demoRoutesOnItsSwitches()
    {
        auto d = device({});
        d->item.ipaddr = kDemoAddress;
        kv652Select(*d, {0, 2});
        waitTask(d->routeSelectedTo(1));
        QCOMPARE(d->ports["31"]["inputs"], Json::array({1}));
        waitTask(d->getAllSettings());
        QCOMPARE(d->ports["31"]["inputs"], Json::array({1}));
        kv652Select(*d, {2});
        waitTask(d->unlinkSelected());
        waitTask(d->getAllSettings());
        QCOMPARE(d->ports["31"]["inputs"], Json::array());
        QVERIFY(m_one->peer().requests().isEmpty() && m_two->peer().requests().isEmpty());
    }

    void selections()
    {
        auto d = device({});
        d->toggleOutput(1);
        d->toggleOutput(2);
        d->toggleOutput(1);
        QCOMPARE(d->selectedOutputs(), QList<int>{2});
        d->selectAllOutputs();
        QCOMPARE(d->selectedOutputs(), (QList<int>{0, 1, 2}));
        d->selectAllOutputs();
        QVERIFY(d->selectedOutputs().isEmpty());
        // An input tapped with no output selected does nothing.
        waitTask(d->routeSelectedTo(0));
        QVERIFY(d->selectedInputs().isEmpty());
        QVERIFY(m_one->requestsTo(kVlanModifyPath).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKv652RoutingPeer)
#include "tst_kv652_routing_peer.moc"
