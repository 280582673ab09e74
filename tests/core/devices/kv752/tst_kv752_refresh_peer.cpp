/*
 * Runs a Device against a fake controller and checks what its port lists show after routes, polls,
 * pauses and a reload from the device store. Controller answers go into device settings, and
 * parsePorts builds new port lists from them that the caller must assign to ports; a route just
 * made overrides the answer for a while. Most tests start from a device that has logged in and
 * polled once, then feed an older answer straight into processKvyResponse to contradict what the
 * device shows. The 15 s route hold runs on a clock the test moves by hand, while the 3 s polling
 * pause is waited out in real time.
 */
#include "core/common/line_session.h"
#include "core/data/device_data.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/refresh_system.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv752;
using kelzo::test::FakeKv752Controller;
using kelzo::test::kPeerWait_ms;
using kelzo::test::waitTask;

namespace {

// The controller's answer with decoder 001 still on encoder 001.
const QString kOldStatus = QStringLiteral("In EDID\r\n001 x 10.0.0.11 ON\r\n002 x 10.0.0.12 ON\r\n003 x 10.0.0.13 ON\r\n"
                                          "Out FromIn\r\n001 001 10.0.0.31 ON a VIDEO\r\n002 001 10.0.0.32 ON a VIDEO\r\n");

// Returns a copy, so a result stays valid after ports is replaced. An unknown name gives a null
// Json, which then fails the caller's text comparison.
Json outputNamed(const Device &device, const QString &name)
{
    for (const Json &output : device.ports["outputs"])
        if (json::memberLooseText(output, "aliasName") == name)
            return output;
    return Json();
}

} // namespace

// The test slots share one sandbox, and each Device is built on its context. Devices and fakes are
// local to a slot, so routes and pauses do not carry over.
class TestKv752RefreshPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Logs in, polls once and fills ports, since a route can only be shown on an output that is
    // already listed. Callers declare the fake first, so it is destroyed after the device
    // connected to it.
    std::unique_ptr<Device> polled(FakeKv752Controller &fake)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv752Record(fake.address());
        // A failed login is reported as null because QVERIFY returns without a value and cannot be
        // used in a function that returns a pointer. Callers therefore check the pointer before
        // using it.
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        device->ports = device->parsePorts(device->settings);
        return device;
    }

private Q_SLOTS:
    // A route shows at once and holds against the poll for 15 s; from then
    // on the controller's answer is shown, whatever it is.
    void optimisticRouteHolds()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = polled(fake);
        QVERIFY(device);
        qint64 now = 1000000;
        // The lambda holds now by reference, so adding to now ages a route without waiting. It is
        // set before the first route, so that the route's start and its later age come from the
        // same clock.
        device->refreshSystem().setClock([&now] { return now; });
        QSignalSpy routed(device.get(), &DeviceObject::changed);

        QVERIFY(device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("DEC-001"), QStringLiteral("ENC-002")));
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-002"));
        // A matrix route changes only the matrix field shown; the video field stays on ENC-001.
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-001"), "inputVideo"), QStringLiteral("ENC-001"));
        QVERIFY(device->pauseTimer.value_or(false));
        QCOMPARE(routed.size(), 1);
        QVERIFY(routed.first().first().value<DeviceChanges>().testFlag(DeviceChange::routes));
        // The command goes out asynchronously, so the session must be idle before the fake's list
        // is read. DEC-001 and ENC-002 appear there by number, as 001 and 002.
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        QCOMPARE(fake.commands().last(), QStringLiteral("KVY SET DEC 001 SWITCH 002 ALL USER admin"));

        // 10 s into the hold of 15 s: the old answer puts decoder 001 on encoder 001, yet ENC-002
        // must still be shown.
        now += 10000;
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        device->processKvyResponse(kGetStatus, kOldStatus);
        device->ports = device->parsePorts(device->settings);
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-002"));
        QCOMPARE(changes.size(), 1);
        // Parsing the same settings again must announce nothing, so the count stays at 1.
        device->ports = device->parsePorts(device->settings);
        QCOMPARE(changes.size(), 1);
        // DEC-002 was not routed, so it follows the answer at once.
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-002"), "inputMatrix"), QStringLiteral("ENC-001"));

        // 10000 + 5000 makes exactly 15000 ms, so the hold is already over at the limit itself. No
        // new answer is fed in: parsing the stored settings again is enough to drop the route and
        // show ENC-001.
        now += 5000;
        device->ports = device->parsePorts(device->settings);
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-001"));
        QVERIFY(!device->refreshSystem().hasPendingOptimisticRoute(QStringLiteral("DEC-001")));
        QVERIFY(!device->refreshSystem().needsRoutingConfirmation(QStringLiteral("DEC-001")));

        // By mode: video moves video and matrix, audio only audio.
        QVERIFY(device->routeImmediate(QStringLiteral("video"), QStringLiteral("DEC-002"), QStringLiteral("ENC-003")));
        QVERIFY(device->routeImmediate(QStringLiteral("audio"), QStringLiteral("DEC-001"), QStringLiteral("ENC-003")));
        const Json second = outputNamed(*device, "DEC-002");
        // Joining two fields checks both at once: video first, then matrix.
        QCOMPARE(json::memberLooseText(second, "inputVideo") + json::memberLooseText(second, "inputMatrix"), QStringLiteral("ENC-003ENC-003"));
        const Json first = outputNamed(*device, "DEC-001");
        QCOMPARE(json::memberLooseText(first, "inputAudio") + json::memberLooseText(first, "inputMatrix"), QStringLiteral("ENC-003ENC-001"));
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        // Only the last two commands are compared, as the earlier ones belong to the poll and the
        // first route.
        QCOMPARE(fake.commands().mid(fake.commands().size() - 2),
                 (QStringList{"KVY SET DEC 002 SWITCH 003 VIDEO", "KVY SET DEC 001 SWITCH 003 AUDIO"}));

        // An encoder that cannot be found: nothing is sent, shown or paused.
        device->refreshSystem().clearAllPauses();
        // Counted after the pauses are cleared; the two routes above would otherwise leave
        // pauseTimer set and spoil the check below.
        const int sent = fake.commands().size();
        QVERIFY(!device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("DEC-001"), QStringLiteral("Nobody")));
        QCOMPARE(json::memberLooseText(outputNamed(*device, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-001"));
        QVERIFY(!device->pauseTimer.value_or(false));
        // Without this wait the count could match merely because a wrongly queued command had not
        // left yet.
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        QCOMPARE(fake.commands().size(), sent);
    }

    // The poll pauses until 3 s after the last of two routes; a dialog's
    // hold keeps it paused after that until the dialog lets go.
    void settlePause()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = polled(fake);
        QVERIFY(device);
        QVERIFY(device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("DEC-001"), QStringLiteral("ENC-002")));
        // The first route's 3 s have 1 s left after this wait. If the second route did not start
        // the pause afresh, it would end after about 1000 ms and miss the 2900 ms checked below.
        QTest::qWait(2000);
        QVERIFY(device->routeImmediate(QStringLiteral("matrix"), QStringLiteral("DEC-002"), QStringLiteral("ENC-003")));
        QElapsedTimer sinceLast;
        sinceLast.start();
        auto dialog = device->holdPolling();
        QVERIFY(device->pollingHeld());
        QTRY_VERIFY_WITH_TIMEOUT(!device->pauseTimer.value_or(false), kPeerWait_ms);
        // The timer starts just after the route that began the pause, so 100 ms of leeway is
        // allowed below 3000.
        QVERIFY(sinceLast.elapsed() >= 2900);
        QVERIFY(device->pollingHeld());
        const int sent = fake.commands().size();
        // While held, a poll returns without sending anything, so the command count must not move.
        waitTask(device->getAllSettings());
        QCOMPARE(fake.commands().size(), sent);
        dialog.release();
        QVERIFY(!device->pollingHeld());
    }

    // Two controllers both have a "DEC-001": a route on one holds nothing on the other.
    void controllersKeepTheirOwnRoutes()
    {
        // One fake serves both devices. What is kept apart is the state of each Device object, not
        // that of the controller.
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto first = polled(fake);
        auto second = polled(fake);
        QVERIFY(first && second);
        QVERIFY(first->routeImmediate(QStringLiteral("matrix"), QStringLiteral("DEC-001"), QStringLiteral("ENC-003")));
        QVERIFY(!second->pauseTimer.value_or(false));
        second->processKvyResponse(kGetStatus, kOldStatus);
        second->ports = second->parsePorts(second->settings);
        QCOMPARE(json::memberLooseText(outputNamed(*second, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-001"));
        // The same answer that moved the second device to ENC-001 leaves the first on ENC-003, as
        // its own route is still within the hold on the real clock.
        first->processKvyResponse(kGetStatus, kOldStatus);
        first->ports = first->parsePorts(first->settings);
        QCOMPARE(json::memberLooseText(outputNamed(*first, "DEC-001"), "inputMatrix"), QStringLiteral("ENC-003"));
    }

    // Hidden entries stay hidden across polls; a unit no longer reported
    // leaves its list; a wall no longer reported frees its decoders.
    void portListsAcrossPolls()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = polled(fake);
        QVERIFY(device);
        device->ports["inputs"][1]["show"] = false;
        device->ports["scenes"][0]["show"] = false;
        device->ports["videoWalls"][0]["show"] = false;
        device->processKvyResponse(kGetStatus, kOldStatus);
        // An empty wall answer stands for a controller that reports no walls. The wall hidden
        // above must go as well: being hidden does not keep an entry listed.
        device->settings["vw get"] = Json::object();
        device->ports = device->parsePorts(device->settings);
        QCOMPARE(device->ports["inputs"].size(), 3u);
        QCOMPARE(device->ports["inputs"][1]["show"], Json(false));
        QCOMPARE(device->ports["scenes"][0]["show"], Json(false));
        QCOMPARE(device->ports["outputs"].size(), 2u);
        QVERIFY(device->ports["videoWalls"].empty());
        for (const Json &output : device->ports["outputs"])
            QVERIFY(!output.contains("videoWallName"));

        // Kept in the record and read back by the next device object.
        DeviceData &store = m_sandbox.context().devices();
        waitTask(store.initDatabase());
        DeviceItem record = device->item;
        record.id = -1;
        QVERIFY(waitTask(store.insertDevice(record)));
        // The id is read back from the record after the insert and must be set before
        // persistSessionUi, so that the state is saved under the record looked up below.
        device->item.id = record.id.get();
        waitTask(device->persistSessionUi());
        QVERIFY(waitTask(store.getAllDevice()));
        std::optional<DeviceItem> stored;
        for (const DeviceItem &item : store.allDevices)
            if (item.id.get() == record.id.get())
                stored = item;
        QVERIFY(stored);
        // This device never logs in, so its ports and settings can only come from the stored
        // record. Comparing them whole also covers the hidden flags.
        Device reopened(m_sandbox.context());
        reopened.item = *stored;
        reopened.restoreFromRecord();
        QCOMPARE(reopened.ports, device->ports);
        QCOMPARE(reopened.settings, device->settings);
    }

    void demoInstallation()
    {
        // No fake is started here; the login to the demo address succeeds without one.
        Device device(m_sandbox.context());
        device.item = test::kv752Record(kDemoAddress);
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::success);
        waitTask(device.pullAll());
        QCOMPARE(device.ports["outputs"].size(), 4u);
        QCOMPARE(device.ports["inputs"].size(), 3u);
        QCOMPARE(device.ports["videoWalls"].size(), 1u);
        // The unit list is longer than the port lists together: 4 outputs and 3 inputs make 7,
        // against 9 entries here.
        QCOMPARE(device.settings["config get scenejsonstring"]["response"].size(), 9u);
        waitTask(device.persistSessionUi());
        // Saving the demo session must leave no stored model list; unset and empty both count as
        // none.
        QVERIFY(!device.item.savemodelist.isSet() || device.item.savemodelist.get().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKv752RefreshPeer)
#include "tst_kv752_refresh_peer.moc"
