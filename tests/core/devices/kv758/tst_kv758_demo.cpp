// The KV-758 of the demo: the device object and its sessions run as for a
// matrix of switches, against the family's demo switches in the process, one
// per address the switch list names.
#include "core/common/command_queue.h"
#include "core/devices/kv758/demo_switches.h"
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

const QString kSecond = QStringLiteral("10.0.0.2");

Json &listOf(DemoSwitches &demo, const QString &host, const QString &page)
{
    return demo.pagesOf(host)[key(page)]["data"]["ports"];
}

} // namespace

class TestKv758Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> opened()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record({}, QStringLiteral("admin"), kTestAddress);
        device->init();
        return device;
    }
    static DemoSwitches *demoOf(Device &device) { return dynamic_cast<DemoSwitches *>(device.transport().demo()); }
    static bool drained(Device &device)
    {
        return QTest::qWaitFor([&device] { return !device.commandQueue()->isProcessing(); });
    }

private Q_SLOTS:
    // The login and the poll reach the demo's switch, and what it holds is
    // what the page shows: a route made on the switch comes back with the poll.
    void readsTheDemoSwitch()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        QVERIFY(demo->loggedIn(kTestAddress));
        QVERIFY(device->hasSwitchAddress());
        listOf(*demo, kTestAddress, kMembershipPath)[30]["adminVlans"] = "30UP";
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->inputPorts().size(), 23);
        QCOMPARE(device->outputPorts().size(), 23);
        QCOMPARE(device->ports["30"]["input"], Json(2));
        QCOMPARE(device->linkedPorts.size(), 48);
    }

    void writesReachTheDemoSwitch_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("route") << 0;
        QTest::newRow("disconnect") << 1;
        QTest::newRow("port name") << 2;
        QTest::newRow("port role") << 3;
    }
    // Every write goes to the demo's switch, which keeps it: the next poll
    // reads it back.
    void writesReachTheDemoSwitch()
    {
        QFETCH(int, change);
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        switch (change) {
        case 0:
            QVERIFY(waitTask(device->sendRouting({{30, 3}})));
            break;
        case 1:
            QVERIFY(waitTask(device->sendRouting({{30, 3}})));
            QVERIFY(drained(*device));
            QVERIFY(device->disconnectOutputs({30}));
            break;
        case 2:
            QVERIFY(waitTask(device->applyPortName(30, QStringLiteral("Stage"))));
            break;
        case 3:
            QVERIFY(waitTask(device->applyPortRole(30, PortRole::management, QStringLiteral("Uplink"))));
            break;
        }
        QVERIFY(drained(*device));
        const QString membership = QString::fromStdString(listOf(*demo, kTestAddress, kMembershipPath)[30]["adminVlans"]);
        QCOMPARE(membership, change == 0 ? QStringLiteral("40UP") : QStringLiteral("1UP"));
        if (change == 2)
            QCOMPARE(listOf(*demo, kTestAddress, kPortPortPath)[30]["descp"], Json("Stage"));
        if (change == 3)
            QCOMPARE(listOf(*demo, kTestAddress, kVlanPortPath)[30]["mode"], Json(kSwitchMode));
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["30"].contains("input"), change == 0);
        QCOMPARE(device->ports["30"]["portType"], Json(change == 3 ? "Switch" : "Output"));
    }

    // Each address of the list is a switch of its own.
    void switchesByAddress()
    {
        auto device = opened();
        QList<vlanswitch::SwitchEntry> entries = device->switchEntries();
        entries.append({2, QString(), kSecond, QStringLiteral("KV-758"), 48, Json()});
        device->applySwitchEntries(entries);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        QVERIFY(demo->loggedIn(kSecond));
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports.size(), size_t(96));
        QCOMPARE(device->inputPorts().size(), 46);
        // Output 78 is port 31 of the second switch.
        QVERIFY(waitTask(device->sendRouting({{78, 50}})));
        QVERIFY(drained(*device));
        QCOMPARE(listOf(*demo, kSecond, kMembershipPath)[30]["adminVlans"], Json("30UP"));
        QCOMPARE(listOf(*demo, kTestAddress, kMembershipPath)[30]["adminVlans"], Json("1UP"));
    }

    // The demo has no configuration to keep, and says so; a reboot it takes.
    void saveIsRefusedRebootTaken()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        const Outcome saved = waitTask(device->saveConfiguration());
        QVERIFY(!saved.ok);
        QVERIFY(saved.refused);
        QCOMPARE(saved.problem, QStringLiteral("Save configuration is not available in demo mode"));
        QVERIFY(waitTask(device->reboot()).ok);
    }
};

QTEST_GUILESS_MAIN(TestKv758Demo)
#include "tst_kv758_demo.moc"
