// The device object of a layout device: its login, its poll and the layout
// page's functions it offers to the user lock.
#include "core/devices/framework/login_switch.h"
#include "core/devices/framework/user_lock.h"
#include "core/data/device_item.h"
#include "core/layout/model/layout_device.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;

namespace {

// Arguments follow the order port names, mode names, saved modes, so a test that needs only the
// saved modes passes QString() for the names before them. Every other field is fixed, which leaves
// the address and these three texts as the whole difference between two records.
DeviceItem layoutRecord(const QString &ip, const QString &portNames = {}, const QString &modeNames = {},
                        const QString &savedModes = {})
{
    return DeviceItem::fromMap({{"id", 3},           {"tag", "Panel"},         {"ipaddr", ip},
                                {"modelid", 10002},  {"kvId", "-2"},           {"kvIdAlt", ""},
                                {"displayName", "Layout Device"},              {"modenamelist", modeNames},
                                {"portnamelist", portNames},                   {"savemodelist", savedModes},
                                {"data", ""},        {"layoutData", ""},       {"listorder", 0}});
}

} // namespace

// The sandbox lives as long as the test object, so the test functions share the context it hands
// out.
class TestLayoutDevice : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void logsInAtOnce_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("deviceObject");
        QTest::newRow("any address") << "192.0.2.44" << true;
        QTest::newRow("no address") << "" << true;
        // The reserved demo address also logs in with success; what sets it apart is that no
        // layout::Device comes back.
        QTest::newRow("demo") << "999.999.999.999" << false;
    }
    void logsInAtOnce()
    {
        QFETCH(QString, ip);
        QFETCH(bool, deviceObject);
        const LoginResult login = test::waitTask(loginSwitch(m_sandbox.context(), layoutRecord(ip)));
        QCOMPARE(login.result, ConnResult::success);
        // The cast gives null for an empty login.device as well as for an object of another class,
        // so the demo row accepts both. The pointer is borrowed: login keeps the object alive
        // until the function ends.
        auto *device = dynamic_cast<layout::Device *>(login.device.get());
        QCOMPARE(device != nullptr, deviceObject);
        if (device) {
            QCOMPARE(device->item.ipaddr.get(), ip);
            QVERIFY(device->tcp.empty() && device->rs232.empty());
        }
    }

    void demoPollTellsThePagesEachTime()
    {
        layout::Device device(m_sandbox.context());
        // The port names are unreadable on purpose. The demo poll must still signal and leave the
        // settings empty, where the same kind of text at an ordinary address gives a log line and
        // no signal.
        device.item = layoutRecord(QStringLiteral("999.999.999.999"), QStringLiteral("not json"));
        QSignalSpy changes(&device, &DeviceObject::changed);
        // The spy is never cleared, so its size must equal the poll number: 1, then 2. A device
        // that signalled only when something differed from the last poll would stay at 1 and fail
        // in the second round.
        for (int poll = 1; poll <= 2; ++poll) {
            test::waitTask(device.getAllSettings());
            QCOMPARE(changes.size(), poll);
            // Comparing with the whole flag set means that any further flag sent along with status
            // fails too.
            QCOMPARE(changes.last().first().value<DeviceChanges>(), DeviceChanges(DeviceChange::status));
            QVERIFY(device.settings.empty());
        }
    }

    void pollSurvivesStoredNamesThatAreNoJson()
    {
        layout::Device device(m_sandbox.context());
        // Only the port names are broken here; the saved modes are valid JSON. One unreadable
        // field is enough for the single initSettings line and for settings that stay empty.
        device.item = layoutRecord(QStringLiteral("10.0.0.8"), QStringLiteral("{not json"), QString(),
                                   QStringLiteral("{\"1\":{}}"));
        test::LogCapture log;
        QSignalSpy changes(&device, &DeviceObject::changed);
        test::waitTask(device.getAllSettings());
        QCOMPARE(log.lines().filter(QStringLiteral("initSettings: ")).size(), 1);
        QCOMPARE(changes.size(), 0);
        QVERIFY(device.settings.empty());

        // Names that decode to something other than an object end the settings
        // step; the poll logs it and goes on.
        device.item = layoutRecord(QStringLiteral("10.0.0.8"), QString(), QStringLiteral("[1,2]"));
        // Without this the lines of the first poll would still be in the log when the second poll
        // is counted.
        log.clear();
        test::waitTask(device.getAllSettings());
        QCOMPARE(log.lines().filter(QStringLiteral("getAllSettings: ")).size(), 1);
    }

    void portsAndPresets()
    {
        layout::Device device(m_sandbox.context());
        // The input holds neither outputs nor inputs, so the names read below are defaults that
        // parsePorts fills in itself.
        const Json ports = device.parsePorts(Json{{"anything", 1}});
        QCOMPARE(QString::fromStdString(ports["outputs"]["1"]["name"].get<std::string>()), QStringLiteral("Output1"));
        QCOMPARE(QString::fromStdString(ports["inputs"]["1"]["name"].get<std::string>()), QStringLiteral("Input1"));
        // QCOMPARE wants both sides of one type, hence the size_t around the 8.
        QCOMPARE(ports["outputs"]["1"]["routingVol"].size(), size_t(8));
        QVERIFY(device.parsePresets(Json::object()).empty());
    }

    void userLockOffersTheTenFunctions()
    {
        const DeviceItem record = layoutRecord(QStringLiteral("10.0.0.8"));
        QVERIFY(isUserLockSupported(record));
        const Json map = fetchDeviceSpecificUserLockableMap(m_sandbox.context(), record);
        QStringList functions;
        for (const char *group : {"layout", "deviceProperties"}) {
            // The expected list below is not alphabetical (lockEditToggle stands before
            // commandsBottomNav), so Json must iterate its keys in the order they were added; a
            // container that sorts them would fail the comparison.
            for (auto it = map[group].begin(); it != map[group].end(); ++it) {
                functions.append(QString::fromStdString(it.key()) + "=" + QString::fromStdString((*it)["name"].get<std::string>()));
                QVERIFY(!(*it)["enabled"].get<bool>());
                QCOMPARE(QString::fromStdString((*it)["parent"].get<std::string>()), QString::fromLatin1(group));
                // Each key that the map offers must also be known to the lock check, which passes
                // although the entry itself says enabled is false.
                QVERIFY(checkUserLock(m_sandbox.context(), record, QString::fromStdString(it.key())));
            }
        }
        QCOMPARE(functions, (QStringList{"lockEditToggle=Lock/Edit Toggle", "commandsBottomNav=Commands (bottom navigation)",
                                         "macrosBottomNav=Macros (bottom navigation)",
                                         "variablesBottomNav=Variables (bottom navigation)",
                                         "feedbackBubblesToggle=Feedback Settings", "layoutRecovery=Layout recovery",
                                         "canvasSettings=Canvas Settings", "manual=Product Manual",
                                         "tcpConnections=TCP / Telnet Connections", "httpSessions=HTTP Sessions"}));
    }
};

// An application object without a GUI is enough here. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLayoutDevice)
#include "tst_layout_device.moc"
