// The KV-719 of the demo: the device object and its sessions run as for a
// matrix of switches, against the family's demo switches in the process,
// one per address the switch list names.
#include "core/devices/kv719/demo_switches.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "peers/kv719/kv719_records.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::waitTask;

namespace {

const QString kSecond = QStringLiteral("10.0.0.2");

const Json &vlanOf(DemoSwitches &demo, const QString &host)
{
    return demo.pagesOf(host)[kVlanPath.toStdString()]["data"];
}

MatrixPort outputNumbered(const Device &device, int port, int switchId = 1)
{
    for (const MatrixPort &output : device.outputPorts())
        if (output.port == port && output.switchId == switchId)
            return output;
    return {};
}

MatrixPort inputNumbered(const Device &device, int port, int switchId = 1)
{
    for (const MatrixPort &input : device.inputPorts())
        if (input.port == port && input.switchId == switchId)
            return input;
    return {};
}

} // namespace

class TestKv719Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> opened()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv719Record(kDemoAddress);
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }
    static DemoSwitches *demoOf(Device &device) { return dynamic_cast<DemoSwitches *>(device.transport().demo()); }

private Q_SLOTS:
    // The login and the poll reach the demo's switch: a new 24-port switch,
    // whose links are up where a route runs.
    void readsTheDemoSwitch()
    {
        auto device = opened();
        QVERIFY(device);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        QVERIFY(demo->loggedIn(kDemoAddress));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->inputPorts().size(), 11);
        QCOMPARE(device->outputPorts().size(), 11);
        QCOMPARE(device->linkStates(), QList<LinkState>(24, LinkState::down));
        QCOMPARE(device->settings["options"]["privilege"], Json("admin"));
    }

    // A route goes to the demo's switch as its routing state; the next poll
    // reads it back, with the links of the ports it runs through up.
    void routesReachTheDemoSwitch()
    {
        auto device = opened();
        QVERIFY(device);
        QVERIFY(waitTask(device->routeOutputs({outputNumbered(*device, 12), outputNumbered(*device, 14)},
                                              inputNumbered(*device, 3)))
                    .ok);
        DemoSwitches *demo = demoOf(*device);
        for (const Json &input : vlanOf(*demo, kDemoAddress)["inputs"])
            QCOMPARE(json::memberInt(input, "outmap"), json::memberInt(input, "inPort") == 3 ? (1 << 12) | (1 << 14) : 0);
        waitTask(device->getAllSettings());
        QCOMPARE(outputNumbered(*device, 12).feed, 3);
        QCOMPARE(outputNumbered(*device, 14).feed, 3);
        QCOMPARE(outputNumbered(*device, 13).feed, -1);
        const QList<LinkState> links = device->linkStates();
        QCOMPARE(links.count(LinkState::up), 3);
        QCOMPARE(links.at(3), LinkState::up);

        QVERIFY(waitTask(device->routeOutputs({outputNumbered(*device, 12)}, std::nullopt)).ok);
        waitTask(device->getAllSettings());
        QCOMPARE(outputNumbered(*device, 12).feed, -1);
        QCOMPARE(outputNumbered(*device, 14).feed, 3);
    }

    void settingsReachTheDemoSwitch_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("port name and role") << 0;
        QTest::newRow("preset names") << 1;
        QTest::newRow("account") << 2;
    }
    // Names, roles, preset names and accounts go to the demo's switch, which
    // keeps them for the next poll.
    void settingsReachTheDemoSwitch()
    {
        QFETCH(int, change);
        auto device = opened();
        QVERIFY(device);
        DemoSwitches *demo = demoOf(*device);
        Json &pages = demo->pagesOf(kDemoAddress);
        switch (change) {
        case 0:
            QVERIFY(waitTask(device->setSwitchPort(QStringLiteral("Stage"), 14, QStringLiteral("Input"))));
            QCOMPARE(pages[kPortPath.toStdString()]["data"]["ports"][14]["descp"], Json("Stage"));
            QCOMPARE(pages[kPortPath.toStdString()]["data"]["ports"][14]["modetype"], Json(kInputRole.toStdString()));
            waitTask(device->getAllSettings());
            QCOMPARE(device->inputPorts().size(), 12);
            QCOMPARE(inputNumbered(*device, 14).name, QStringLiteral("Stage"));
            break;
        case 1: {
            QStringList names;
            for (int n = 1; n <= 8; ++n)
                names << QStringLiteral("Scene %1").arg(n);
            QVERIFY(waitTask(device->setPresetAliases(kelzo::test::presetNamesOf(names))).ok);
            QCOMPARE(vlanOf(*demo, kDemoAddress)["presets"][1]["name"], Json("Scene 2"));
            waitTask(device->getAllSettings());
            QCOMPARE(device->presetList().presets.value(1).name, QStringLiteral("Scene 2"));
            break;
        }
        case 2:
            QVERIFY(waitTask(device->addAccount(QStringLiteral("guest"), QStringLiteral("guest1"), 1)).ok);
            waitTask(device->getAllSettings());
            QCOMPARE(device->accounts().size(), 3);
            QVERIFY(waitTask(device->deleteAccount(QStringLiteral("guest"))).ok);
            waitTask(device->getAllSettings());
            QCOMPARE(device->accounts().size(), 2);
            break;
        }
    }

    // Each address of the list is a switch of its own.
    void switchesByAddress()
    {
        auto device = opened();
        QVERIFY(device);
        QList<vlanswitch::SwitchEntry> entries = device->switchEntries();
        entries.append({2, QString(), kSecond, QStringLiteral("KV-719"), 24, Json()});
        device->applySwitchEntries(entries);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo->loggedIn(kSecond));
        waitTask(device->getAllSettings());
        QCOMPARE(device->inputPorts().size(), 22);
        QVERIFY(waitTask(device->routeOutputs({outputNumbered(*device, 12, 2)}, inputNumbered(*device, 1, 2))).ok);
        for (const Json &input : vlanOf(*demo, kSecond)["inputs"])
            QCOMPARE(json::memberInt(input, "outmap"), json::memberInt(input, "inPort") == 1 ? 1 << 12 : 0);
        for (const Json &input : vlanOf(*demo, kDemoAddress)["inputs"])
            QCOMPARE(json::memberInt(input, "outmap"), 0);
    }
};

QTEST_GUILESS_MAIN(TestKv719Demo)
#include "tst_kv719_demo.moc"
