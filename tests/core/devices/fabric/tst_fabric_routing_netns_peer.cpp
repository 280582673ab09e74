// Routing and reboot of a KV-735/736 against two fake fabric switches on
// port 80 of 127.0.0.1 and 127.0.0.2, inside this test's own network
// namespace: one "setPvid" per output to the output's own switch, the change
// shown before anything is sent, the poll held after it, route-to-all over
// the shown outputs, and a reboot of every switch that fails when one does.
#include "core/devices/fabric/device.h"
#include "peers/fabric/fabric_records.h"
#include "peers/fabric/fake_fabric_switch.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::fabric;
using kelzo::test::FakeFabricSwitch;
using kelzo::test::waitTask;

namespace {

const QString kSwitchOne = QStringLiteral("127.0.0.1");
const QString kSwitchTwo = QStringLiteral("127.0.0.2");

MatrixPort portOf(const PortList &ports, int number)
{
    for (const MatrixPort &port : ports)
        if (port.port == number)
            return port;
    return MatrixPort{};
}

} // namespace

class TestFabricRoutingNetnsPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    std::unique_ptr<FakeFabricSwitch> m_one;
    std::unique_ptr<FakeFabricSwitch> m_two;

    // Read once; the requests of the read are forgotten.
    std::unique_ptr<Device> device(const QStringList &addresses = {kSwitchOne, kSwitchTwo})
    {
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = test::fabricRecord(kSwitchOne, QStringLiteral("736"), test::fabricSwitchSettings(addresses));
        made->init();
        if (!waitTask(made->readSwitches()))
            return nullptr;
        m_one->clearRequests();
        m_two->clearRequests();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
    }

    // Six inputs each; both switches use the VLANs 2 to 7. Ports 7 to 12 are outputs.
    void init()
    {
        m_one = std::make_unique<FakeFabricSwitch>(6, 2);
        m_two = std::make_unique<FakeFabricSwitch>(6, 2);
        QVERIFY(m_one->listen(kSwitchOne));
        QVERIFY(m_two->listen(kSwitchTwo));
    }

    // Input 6 (switch 1, VLAN 7) to output 2 (switch 1, port 8) and output 8
    // (switch 2, port 8): each output's own switch gets one GET, the input
    // port none; the views show the route before the request went out, an
    // output on switch 2 as the switch-2 input of VLAN 7.
    void routeGoesToTheOutputsSwitch_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<QStringList>("toOne");
        QTest::addColumn<QStringList>("toTwo");
        QTest::addColumn<int>("shows");
        QTest::newRow("output on switch 1") << 2 << QStringList{"8=7"} << QStringList{} << 6;
        QTest::newRow("output on switch 2") << 8 << QStringList{} << QStringList{"8=7"} << 12;
    }
    void routeGoesToTheOutputsSwitch()
    {
        QFETCH(int, output);
        QFETCH(QStringList, toOne);
        QFETCH(QStringList, toTwo);
        QFETCH(int, shows);
        auto fabric = device();
        QVERIFY(fabric);
        QSignalSpy changed(fabric.get(), &DeviceObject::changed);
        QCoro::Task<Outcome> route = fabric->routeOutputs({portOf(fabric->outputPorts(), output)}, portOf(fabric->inputPorts(), 6));
        // Shown at once, before the switch answered.
        QCOMPARE(portOf(fabric->outputPorts(), output).feed, shows);
        QVERIFY(changed.size() >= 1);
        QVERIFY(fabric->pollingHeld());
        QVERIFY(waitTask(std::move(route)).ok);
        QCOMPARE(m_one->pvidWrites(), toOne);
        QCOMPARE(m_two->pvidWrites(), toTwo);
        QCOMPARE(m_one->ports[5].pvid, 7);
        // The hold ends by itself.
        QTRY_VERIFY(!fabric->pollingHeld());
    }

    // "None" writes the management VLAN; the output then shows no input.
    void noneIsVlanOne()
    {
        auto fabric = device();
        QVERIFY(fabric);
        QVERIFY(waitTask(fabric->routeOutputs({portOf(fabric->outputPorts(), 9)}, std::nullopt)).ok);
        QCOMPARE(m_two->pvidWrites(), QStringList{"9=1"});
        QCOMPARE(portOf(fabric->outputPorts(), 9).feed, -1);
        QCOMPARE(fabric->ports["outputs"]["9"]["pvid"], Json(1));
    }

    // Outputs of both switches show the input of their VLAN on their own switch.
    void outputShowsItsOwnSwitchsInput()
    {
        auto fabric = device();
        QVERIFY(fabric);
        QCOMPARE(portOf(fabric->outputPorts(), 1).feed, 1);
        QCOMPARE(portOf(fabric->outputPorts(), 7).feed, 7);
        QCOMPARE(fabric->routedInputIndex(fabric->ports["outputs"]["8"]), std::optional<int>(8));
    }

    // Route-to-all leaves a hidden output alone, and sends one after another.
    void routeAllSkipsHiddenOutputs()
    {
        auto fabric = device();
        QVERIFY(fabric);
        fabric->setPortShown(PortSide::outputs, QStringLiteral("3"), false);
        QVERIFY(!portOf(fabric->outputPorts(), 3).shown);
        QVERIFY(waitTask(fabric->routeAllOutputs(portOf(fabric->inputPorts(), 8))).ok);
        QCOMPARE(m_one->pvidWrites(), (QStringList{"7=3", "8=3", "10=3", "11=3", "12=3"}));
        QCOMPARE(m_two->pvidWrites(), (QStringList{"7=3", "8=3", "9=3", "10=3", "11=3", "12=3"}));
        QCOMPARE(portOf(fabric->outputPorts(), 3).feed, 3);
    }

    void reboot_data()
    {
        QTest::addColumn<bool>("oneRefuses");
        QTest::addColumn<bool>("twoRefuses");
        QTest::addColumn<QString>("problem");
        QTest::newRow("both reboot") << false << false << QString();
        QTest::newRow("the second fails") << false << true << QStringLiteral("Reboot failed on one or more switches");
        QTest::newRow("both fail") << true << true << QStringLiteral("Reboot failed");
    }
    void reboot()
    {
        QFETCH(bool, oneRefuses);
        QFETCH(bool, twoRefuses);
        QFETCH(QString, problem);
        auto fabric = device();
        QVERIFY(fabric);
        m_one->refusesReboot = oneRefuses;
        m_two->refusesReboot = twoRefuses;
        const Outcome outcome = waitTask(fabric->reboot());
        QCOMPARE(outcome.ok, problem.isEmpty());
        QCOMPARE(outcome.problem, problem);
        QCOMPARE(m_one->reboots(), 1);
        QCOMPARE(m_two->reboots(), 1);
    }

    // Switches without a usable address are not asked at all.
    void rebootWithoutAddresses()
    {
        auto made = std::make_unique<Device>(m_sandbox.context());
        made->item = test::fabricRecord(kSwitchOne, QStringLiteral("736"),
                                        test::fabricSwitchSettings({QStringLiteral("host.example"), QString(), kDemoAddress}));
        made->init();
        const Outcome outcome = waitTask(made->reboot());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.problem, QStringLiteral("Reboot failed"));
        QVERIFY(m_one->targets().isEmpty() && m_two->targets().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFabricRoutingNetnsPeer)
#include "tst_fabric_routing_netns_peer.moc"
