// The KV-759 of the demo: the device object's session, reading and writing
// run as for a matrix of switches, against the family's demo switches in the
// process, one per address the switch list names.
#include "core/common/command_queue.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/devices/kv759/demo_switches.h"
#include "core/devices/kv759/device.h"
#include "core/devices/kv759/parser.h"
#include "peers/kv759/kv759_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv759;
using kelzo::test::kv759Record;
using kelzo::test::waitTask;

namespace {

const QString kDemo = kv758::kTestAddress;
const QString kSecond = QStringLiteral("10.0.0.2");

} // namespace

class TestKv759Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> opened(const QStringList &addresses = {kDemo})
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv759Record(addresses);
        device->init();
        return device;
    }
    static DemoSwitches *demoOf(Device &device) { return dynamic_cast<DemoSwitches *>(device.transport().demo()); }
    static bool drained(Device &device)
    {
        return QTest::qWaitFor([&device] { return !device.commandQueue()->isProcessing(); });
    }

private Q_SLOTS:
    void descriptor()
    {
        const FamilyDescriptor *family = familyOf(QStringLiteral("759"));
        QVERIFY(family);
        QVERIFY(family->demo);
    }

    // The form login hands out a session, and the poll reads the demo's
    // switch through it: inputs in VLANs 10 to 110, outputs, two switch ports.
    void logsInAndReads()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        QVERIFY(!demo->switchAt(kDemo).session.isEmpty());
        QCOMPARE(device->sessionCookies.value(kDemo),
                 QStringLiteral("BROSWERLANG=en; SESSIONID=") + demo->switchAt(kDemo).session);
        demo->switchAt(kDemo).ports[11].pvid = 30;
        demo->switchAt(kDemo).ports[11].untagged = {30};
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->inputPorts().size(), 11);
        QCOMPARE(device->outputPorts().size(), 11);
        QCOMPARE(device->ports["11"]["input"], Json(2));
        QCOMPARE(waitTask(device->logout()), 1);
        QVERIFY(demo->switchAt(kDemo).session.isEmpty());
    }

    // A lapsed session is renewed as on a switch.
    void renewsALapsedSession()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        demo->switchAt(kDemo).session = QStringLiteral("elsewhere");
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->sessionCookies.value(kDemo), QStringLiteral("BROSWERLANG=en; SESSIONID=") + demo->switchAt(kDemo).session);
        QVERIFY(waitTask(device->updatePortName(2, QStringLiteral("Camera"))));
    }

    void writesReadBack_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("route") << 0;
        QTest::newRow("disconnect") << 1;
        QTest::newRow("rename") << 2;
    }
    // Every write goes to the demo's switch, which keeps it: the next poll
    // reads it back.
    void writesReadBack()
    {
        QFETCH(int, change);
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        waitTask(device->getAllSettings());
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        switch (change) {
        case 0:
            QVERIFY(waitTask(device->sendRouting({{13, 4}})));
            break;
        case 1:
            QVERIFY(waitTask(device->sendRouting({{13, 4}})));
            QVERIFY(drained(*device));
            QVERIFY(device->disconnectOutputs({13}));
            break;
        case 2:
            QVERIFY(waitTask(device->updatePortName(13, QStringLiteral("Stage"))));
            break;
        }
        QVERIFY(drained(*device));
        const DemoSwitches::Port &port = demo->switchAt(kDemo).ports.at(13);
        QCOMPARE(port.pvid, change == 0 ? 50 : 1);
        QCOMPARE(port.mode, kOutputMode);
        if (change == 2) {
            QCOMPARE(port.descp, QStringLiteral("Stage"));
            QVERIFY(port.enabled);
        }
        // What the device holds goes; the next read brings the switch's back.
        device->ports["13"].erase("input");
        device->ports["13"]["descp"] = "";
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["13"].contains("input"), change == 0);
        if (change == 0)
            QCOMPARE(device->ports["13"]["input"], Json(4));
        QCOMPARE(device->ports["13"]["portType"], Json("Output"));
        if (change == 2)
            QCOMPARE(device->getPortName(device->ports["13"]), QStringLiteral("Stage"));
    }

    // Each address of the list is a switch of its own.
    void switchesByAddress()
    {
        auto device = opened({kDemo, kSecond});
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoSwitches *demo = demoOf(*device);
        QVERIFY(demo);
        QVERIFY(!demo->switchAt(kSecond).session.isEmpty());
        QVERIFY(demo->switchAt(kSecond).session != demo->switchAt(kDemo).session);
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports.size(), size_t(48));
        QCOMPARE(device->inputPorts().size(), 22);
        // Output 36 is port 13 of the second switch.
        QVERIFY(waitTask(device->sendRouting({{36, 26}})));
        QVERIFY(drained(*device));
        QCOMPARE(demo->switchAt(kSecond).ports.at(12).pvid, 30);
        QCOMPARE(demo->switchAt(kDemo).ports.at(12).pvid, 1);
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["36"]["input"], Json(26));
    }

    // Save and reboot are taken as a switch takes them.
    void saveAndReboot()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        QVERIFY(waitTask(device->saveConfig()));
        QVERIFY(!device->lastSaveError);
        QVERIFY(waitTask(device->reboot()).ok);
    }
};

QTEST_GUILESS_MAIN(TestKv759Demo)
#include "tst_kv759_demo.moc"
