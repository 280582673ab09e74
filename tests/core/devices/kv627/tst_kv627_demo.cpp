// The KV-627 demo through the installation's own session: discovery, binary
// commands answered on the reply server and console lines reach the demo's
// units in the process, which keep what they are sent; no port is bound, and
// at an address without a demo unit nothing answers.
#include "core/data/device_item.h"
#include "core/devices/kv627/device.h"
#include "core/devices/kv627/installation_edits.h"
#include "peers/kv627/fake_kv627_units.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv627;
using kelzo::test::waitTask;

namespace {

QStringList demoUnitNames(const QList<Unit> &units)
{
    QStringList out;
    for (const Unit &unit : units)
        out << QStringLiteral("%1 %2 %3 %4").arg(unit.type, unit.ip, unit.name).arg(unit.groupId);
    return out;
}

std::optional<Unit> demoUnitAt(const Device &device, const QString &type, const QString &ip)
{
    for (const Unit &unit : device.units(type))
        if (unit.ip == ip)
            return unit;
    return std::nullopt;
}

// A port nothing listens on now.

} // namespace

class TestKv627Demo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<Device> m_device;
    // Holds the demo's reply port for the whole case: a port looked up and let
    // go could be taken by any other program before the check at the end.
    std::unique_ptr<test::RefusingPort> m_replyPortHold;

    Device &makeDemo(const QString &mode)
    {
        m_device = std::make_unique<Device>(m_sandbox->context());
        m_device->item = test::kv627Record();
        m_device->item.ipaddr = kDemoAddress;
        m_device->settings["networkControlMode"] = mode.toStdString();
        m_device->entryGap = std::chrono::milliseconds(0);
        m_replyPortHold = std::make_unique<test::RefusingPort>();
        if (!m_replyPortHold->isHeld())
            qFatal("no local port to hold");
        m_device->replyPort = m_replyPortHold->port();
        return *m_device;
    }

    // Discovery over the demo, its units taken into the lists.
    void discoverAll(Device &device)
    {
        device.setDiscovery(true);
        waitTask(device.udpPolling(0));
        device.adoptAllDiscovered();
    }

private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        m_device.reset();
        m_replyPortHold.reset();
        m_sandbox.reset();
    }

    void discoveryFindsTheDemoUnits()
    {
        Device &device = makeDemo(QStringLiteral("telnet"));
        device.setDiscovery(true);
        waitTask(device.udpPolling(0));
        QCOMPARE(demoUnitNames(device.discovered()),
                 (QStringList{"tx 192.168.1.21 Media Player 1", "tx 192.168.1.22 Camera 2", "rx 192.168.1.31 Lobby TV 1",
                              "rx 192.168.1.32 Bar TV 1", "rx 192.168.1.33 Patio TV 2"}));
        device.adoptAllDiscovered();
        QCOMPARE(device.units(QStringLiteral("tx")).size(), 2);
        QCOMPARE(device.units(QStringLiteral("rx")).size(), 3);
        QVERIFY(device.discovered().isEmpty());

        // The next poll finds them again in their lists.
        waitTask(device.udpPolling(0));
        QVERIFY(device.discovered().isEmpty());
        QCOMPARE(device.units(QStringLiteral("rx")).size(), 3);
    }

    void tickPollsTheDemo()
    {
        Device &device = makeDemo(QStringLiteral("telnet"));
        device.settings["scanParams"]["polling"] = 1;
        device.settings["scanParams"]["discovery"] = 1;
        waitTask(device.getAllSettings());
        QCOMPARE(device.discovered().size(), 5);
        QCOMPARE(device.udpPollCount, 1);
    }

    void unitsKeepWhatTheyAreSent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("binary commands, answers on the reply server") << "tcp";
        QTest::newRow("console lines") << "telnet";
    }
    void unitsKeepWhatTheyAreSent()
    {
        QFETCH(QString, mode);
        Device &device = makeDemo(mode);
        discoverAll(device);
        const QString bar = QStringLiteral("192.168.1.32");
        QVERIFY(demoUnitAt(device, QStringLiteral("rx"), bar) && demoUnitAt(device, QStringLiteral("tx"), QStringLiteral("192.168.1.22")));
        const UnitRef receiver = demoUnitAt(device, QStringLiteral("rx"), bar)->ref();
        const UnitRef camera = demoUnitAt(device, QStringLiteral("tx"), QStringLiteral("192.168.1.22"))->ref();

        // A write: the receiver takes the camera's group id.
        waitTask(switchReceiver(m_device.get(), receiver, camera));
        QCOMPARE(demoUnitAt(device, QStringLiteral("rx"), bar)->groupId, 2);

        // A read gives back what the unit keeps, not what the screen says.
        device.updateDeviceByIp(bar, 7, QStringLiteral("Someone else"));
        waitTask(device.getAllDeviceNames());
        waitTask(device.getAllDeviceGroupIds());
        QTRY_COMPARE(demoUnitAt(device, QStringLiteral("rx"), bar)->name, QStringLiteral("Bar TV"));
        QTRY_COMPARE(demoUnitAt(device, QStringLiteral("rx"), bar)->groupId, 2);
        QTRY_VERIFY(!device.tcpQueueRunning());
        QCOMPARE(device.faultCounter(receiver), 0);

        // A rename, read back.
        UnitEditForm form;
        form.name = QStringLiteral("Stage TV");
        form.groupId = QStringLiteral("2");
        form.nameChanged = true;
        saveUnitEdit(device, receiver, form);
        waitTask(device.processTcpQueue());
        device.updateDeviceByIp(bar, std::nullopt, QStringLiteral("Forgotten"));
        waitTask(device.getAllDeviceNames());
        QTRY_COMPARE(demoUnitAt(device, QStringLiteral("rx"), bar)->name, QStringLiteral("Stage TV"));

        // Nothing was bound for the answers: the reply port is held by this
        // test, so a real listen would have failed and left no reply server.
        if (mode == QLatin1String("tcp"))
            QVERIFY(device.tcpReplyServerListening());
        QVERIFY(m_replyPortHold->isHeld());
    }

    void unitAddedByHand_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("faults");
        QTest::newRow("at a demo unit's address") << "192.168.1.33" << "Patio TV" << 0;
        QTest::newRow("where no unit is") << "10.0.0.7" << "" << 1;
    }
    void unitAddedByHand()
    {
        QFETCH(QString, ip);
        Device &device = makeDemo(QStringLiteral("telnet"));
        addSingleUnit(device, QStringLiteral("rx"), ip);
        QCOMPARE(device.tcpQueue.size(), 1);
        waitTask(device.processTcpQueue());
        const std::optional<Unit> added = demoUnitAt(device, QStringLiteral("rx"), ip);
        QVERIFY(added);
        QTEST(added->name, "name");
        QTEST(device.faultCounter(added->ref()), "faults");
    }

    void newAddressTakesAtReboot()
    {
        Device &device = makeDemo(QStringLiteral("telnet"));
        discoverAll(device);
        QVERIFY(demoUnitAt(device, QStringLiteral("rx"), QStringLiteral("192.168.1.31")));
        const UnitRef lobby = demoUnitAt(device, QStringLiteral("rx"), QStringLiteral("192.168.1.31"))->ref();
        UnitEditForm form;
        form.name = QStringLiteral("Lobby TV");
        form.groupId = QStringLiteral("1");
        form.debug = true;
        form.ip = QStringLiteral("192.168.1.41");
        form.subnet = QStringLiteral("255.255.255.0");
        form.gateway = QStringLiteral("192.168.1.1");
        saveUnitEdit(device, lobby, form);
        waitTask(device.processTcpQueue());
        // The console reboot after the binary one finds nobody at the old address.
        QCOMPARE(device.faultCounter(lobby), 1);

        // The unit answers at its new address.
        device.setNetworkControlMode(QStringLiteral("tcp"));
        device.updateDeviceByIp(QStringLiteral("192.168.1.41"), std::nullopt, QStringLiteral("Forgotten"));
        waitTask(device.getAllDeviceNames());
        QTRY_COMPARE(demoUnitAt(device, QStringLiteral("rx"), QStringLiteral("192.168.1.41"))->name, QStringLiteral("Lobby TV"));
        QCOMPARE(device.faultCounter(lobby), 0);
    }
};

QTEST_GUILESS_MAIN(TestKv627Demo)
#include "tst_kv627_demo.moc"
