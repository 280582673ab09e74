/*
 * Takes device pages through login, polling, saving and closing against a fake peer and a
 * sandboxed device store. A page works on its own copy of a record, while the store may change
 * underneath it; several tests make such a change between the page's load and its save and check
 * whose values end up stored. standardDispose() writes in the background, so the tests await
 * awaitPendingStandardDisposeWrite() before they read the store back.
 */
#include "core/devices/framework/device_families.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/devices/framework/login_switch.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/framework/refresh_timer.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "core/data/kv_store.h"
#include "core/sync/sync_merge.h"
#include "peers/fake_matrix.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/peer_write.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;
namespace fake = kelzo::test::fakematrix;

class TestDevicePageLifecycle : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


    DeviceItem stored(quint16 port, const QString &ip = QStringLiteral("127.0.0.1"))
    {
        // The record goes in with id -1. Callers later look it up by the returned item's id, so
        // they rely on insertDevice() putting the stored id into the item it is given.
        DeviceItem item = fake::record(port, -1, ip);
        if (!kelzo::test::waitTask(devices().insertDevice(item)))
            qFatal("the device store refused the record");
        return item;
    }

    // Returns a copy of the record as the store has it now, after reading the list again. Use it
    // only for ids that must exist, since a missing one ends the whole test run through qFatal().
    DeviceItem reloaded(qint64 id)
    {
        kelzo::test::waitTask(devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(devices().allDevices))
            if (item.id.get() == id)
                return item;
        qFatal("record %lld is gone", id);
    }

private Q_SLOTS:
    void init()
    {
        // start() comes first because the following lines already use devices() and context().
        start();
        kelzo::test::waitTask(devices().initDatabase());
        // Registers fake::Device::make as the factory for this id, so the tests need no real
        // device family.
        context().families().setStandInFamily(fake::kKvId, &fake::Device::make);
    }
    void cleanup()
    {
        stop();
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reachable");
        // The enum travels as int, which a QTest column takes without a metatype declaration.
        QTest::addColumn<int>("result");
        QTest::newRow("right password") << "secret" << true << int(ConnResult::success);
        QTest::newRow("wrong password") << "guess" << true << int(ConnResult::nameOrPassError);
        QTest::newRow("nothing listening") << "secret" << false << int(ConnResult::telnetError);
    }
    void loginOutcomes()
    {
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(int, result);
        fake::Peer peer;
        // The peer exists in every row, but the unreachable row points the record at a closed
        // port. That separates a failed connection from a refused password.
        DeviceItem item = fake::record(reachable ? peer.port() : test::TcpPeer::closedPort());
        item.password = password;
        test::LogCapture log;
        const LoginResult login = kelzo::test::waitTask(loginSwitch(context(), item));
        QCOMPARE(int(login.result), result);
        // A failed login still hands back a device, carrying exactly the record it was asked to
        // use.
        QVERIFY(login.device);
        QCOMPARE(login.device->item, item);
        QVERIFY(log.contains(QStringLiteral("loginSwitch(fake-matrix) found")));
    }

    void pollHoldAndSaveOnClose()
    {
        fake::Peer peer;
        const DeviceItem item = stored(peer.port());
        const LoginResult login = kelzo::test::waitTask(loginSwitch(context(), item));
        QCOMPARE(login.result, ConnResult::success);
        QCOMPARE(peer.logins, 1);
        DeviceObjectPtr device = login.device;
        QSignalSpy notices(device.get(), &DeviceObject::changed);
        QObject page;

        // Poll faster than the pages' 5 s so the test stays short.
        refreshTimer(QStringLiteral("main"), device.get(), &page, 1);
        // The page can learn of this only by polling: input 3 on output 2 has to turn up as the
        // string "3" under ports, outputs, 2, in.
        peer.routes[2] = 3;
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), 15000);
        QCOMPARE(device->ports["outputs"]["2"]["in"], "3");

        // The user renames an input; the poll holds back for a moment.
        device->ports["inputs"]["1"]["name"] = "Camera";
        QVERIFY(delayRefresh(device.get(), 200));
        QVERIFY(device->pollingHeld());
        // Nothing here releases the hold; it has to run out by itself while this wait keeps the
        // event loop going.
        QTRY_VERIFY(!device->pollingHeld());

        // Closing stops the poll and saves the names and settings in the background.
        device->modes["1"]["name"] = "Show";
        standardDispose(context(), device);
        // Checked before the background write is awaited: the poll timer must be gone as soon as
        // standardDispose() returns.
        QVERIFY(!device->time);
        // Without this wait the reload could still see the record from before the close.
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        const DeviceItem saved = reloaded(item.id);
        // The name lists are stored as JSON text inside the record's fields, so they need decoding
        // before a key can be compared.
        QCOMPARE(jsonDecode(saved.portnamelist.get())["inputs"]["1"]["name"], "Camera");
        QCOMPARE(jsonDecode(saved.modenamelist.get())["1"]["name"], "Show");
        QCOMPARE(jsonDecode(saved.savemodelist.get())["settings"]["autoRefresh"], true);
    }

    // A page keeps its copy of the record while it is open; what the agent
    // stores meanwhile stays when the page closes, and the page's own
    // changes are saved over it.
    void closingPageKeepsWhatOthersStoredMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("agent deletes the device") << "delete";
        QTest::newRow("agent changes its password") << "password";
        QTest::newRow("replace sync puts another device under its id") << "replace";
    }
    // Only the password case leaves the page's device in place, so there both sides' changes must
    // be stored. In the other two the record is gone or belongs to another device, and the page
    // must write nothing.
    void closingPageKeepsWhatOthersStoredMeanwhile()
    {
        QFETCH(QString, meanwhile);
        // This id has to occur in gappedDeviceRecords(); otherwise the loop swaps no record and
        // reloaded() aborts the run.
        constexpr qint64 kPageId = 33;
        QList<DeviceItem> records = test::gappedDeviceRecords();
        std::vector<std::pair<KvKey, Json>> batch;
        for (DeviceItem &record : records) {
            if (record.id.get() == kPageId) {
                // The fake record takes over the old list position, so the swap does not change
                // the order of the list.
                const qint64 order = record.listorder.get();
                record = fake::record(1, kPageId);
                record.listorder = order;
            }
            batch.emplace_back(record.id.get(), record.toMap());
        }
        // Writing straight to the box keeps the ids given here. The cached list knows nothing of
        // it until getAllDevice() reads the box again.
        devices().devicesBox()->putAll(batch);
        kelzo::test::waitTask(devices().getAllDevice());

        // The home list hands the page its record; the user renames an input.
        DeviceObjectPtr device = fake::Device::make(context());
        device->item = reloaded(kPageId);
        device->ports["inputs"]["1"]["name"] = "Camera";

        if (meanwhile == QLatin1String("delete")) {
            QVERIFY(kelzo::test::waitTask(devices().deleteDevice(kPageId)));
        } else if (meanwhile == QLatin1String("password")) {
            // Starts from the complete stored map and changes one key, so a difference in any
            // other field cannot come from this update.
            Json map = reloaded(kPageId).toMap();
            map["password"] = "changed-by-agent";
            QVERIFY(kelzo::test::waitTask(devices().updateDeviceFromMap(kPageId, map)));
        } else {
            QList<Json> peer;
            // The loop takes each record by value because the one with the page's id is replaced;
            // the others go to the peer unchanged.
            for (DeviceItem record : test::gappedDeviceRecords()) {
                if (record.id.get() == kPageId)
                    record = test::deviceRecord(kPageId, QStringLiteral("Peer's own device"), record.listorder.get());
                peer << record.toMap();
            }
            const SyncApplyResult replaced =
                kelzo::test::waitTask(applySyncedDevices(devices(), peer, SyncReceiveOperation::replaceAll));
            QCOMPARE(replaced.failed, 0);
        }
        // Taken after the outside change and before the close, so any write by the closing page
        // shows up as a difference. The copy stays as it is when the list is read again.
        const QList<DeviceItem> before = devices().allDevices;

        standardDispose(context(), device);
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        kelzo::test::waitTask(devices().getAllDevice());
        if (meanwhile == QLatin1String("password")) {
            const DeviceItem saved = reloaded(kPageId);
            // The page still held the old password when it closed. Saving its whole copy would
            // have put that back.
            QCOMPARE(saved.password.value_or(QString()), QStringLiteral("changed-by-agent"));
            QCOMPARE(jsonDecode(saved.portnamelist.get())["inputs"]["1"]["name"], "Camera");
        } else {
            // Nothing the page had is written: the list is as the agent left it.
            QCOMPARE(devices().allDevices, before);
        }
    }

    // A peer's sync renames the inputs while the page is open: the page's
    // saves (a preset, the window minimised) and its close keep the peer's
    // names, and the page shows them.
    void aPeersRenameSurvivesThePagesSaves()
    {
        const DeviceItem item = stored(1);
        DeviceObjectPtr device = fake::Device::make(context());
        device->item = reloaded(item.id);
        device->ports = Json{{"inputs", {{"1", {{"name", "PC"}}}, {"2", {{"name", "Cam"}}}}}, {"outputs", Json::object()}};
        // This first save gives page and store a common starting point, with input 1 as "PC" and
        // input 2 as "Cam". The peer's rename is a change against that.
        kelzo::test::waitTask(persistDeviceState(context(), device));

        Json peer = reloaded(item.id).toMap();
        Json peerPorts = jsonDecode(peer["portnamelist"].get<QString>());
        peerPorts["inputs"]["1"]["name"] = "Lectern";
        peer["portnamelist"] = jsonEncode(peerPorts);
        // From here the store says "Lectern" while the open page still says "PC".
        QVERIFY(kelzo::test::waitTask(devices().updateDeviceFromMap(item.id, peer)));

        // Created after the first save, so the signals it counts belong to the saves that follow.
        QSignalSpy shown(device.get(), &DeviceObject::changed);
        // The page changes only a mode name. Its "PC" is merely out of date and must not count as
        // an edit of the input.
        device->modes["1"]["name"] = "Show";
        kelzo::test::waitTask(persistDeviceState(context(), device));
        QCOMPARE(device->ports["inputs"]["1"]["name"], "Lectern");
        QVERIFY(!shown.isEmpty());
        // A second save shows that the first one left page and store in step: input 1 must not
        // fall back to "PC" now.
        device->modes["1"]["name"] = "Evening";
        kelzo::test::waitTask(persistDeviceState(context(), device));
        standardDispose(context(), device);
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        const DeviceItem saved = reloaded(item.id);
        QCOMPARE(jsonDecode(saved.portnamelist.get())["inputs"]["1"]["name"], "Lectern");
        QCOMPARE(jsonDecode(saved.portnamelist.get())["inputs"]["2"]["name"], "Cam");
        QCOMPARE(jsonDecode(saved.modenamelist.get())["1"]["name"], "Evening");
    }

    // A peer changes one key of a nested object in the record's data while
    // the page is open; the page changes another key of it, saves twice and
    // closes: every key is stored, and the page's record holds the peer's.
    void aPeersNestedDataKeySurvivesThePagesSaves()
    {
        const DeviceItem item = stored(1);
        DeviceObjectPtr device = fake::Device::make(context());
        device->item = reloaded(item.id);
        device->item.data = QStringLiteral(R"({"options":{"a":1,"b":1},"pairing":"T"})");
        kelzo::test::waitTask(persistDeviceState(context(), device));

        // The store now has b as 2, while the page's record still has b as 1.
        QVERIFY(test::peerChangesStoredMap(devices(), item.id, "data", [](Json &data) { data["options"]["b"] = 2; }));
        // Edits whatever the record holds at that moment, so a later change builds on what the
        // previous save merged in.
        const auto changeOption = [&device](const char *key, int value) {
            Json data = jsonDecode(device->item.data.get());
            data["options"][key] = value;
            device->item.data = jsonEncode(data);
        };
        changeOption("a", 2);
        kelzo::test::waitTask(persistDeviceState(context(), device));
        // The page never touched b, so the peer's 2 has to arrive in its own record through the
        // save.
        QCOMPARE(jsonDecode(device->item.data.get())["options"]["b"], 2);
        changeOption("c", 3);
        kelzo::test::waitTask(persistDeviceState(context(), device));
        standardDispose(context(), device);
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        // From a=1, b=1 the peer makes b 2, the page makes a 2 and later adds c=3. The pairing
        // key, which neither side touches, stays.
        const Json expected = Json::parse(R"({"options":{"a":2,"b":2,"c":3},"pairing":"T"})");
        QCOMPARE(jsonDecode(reloaded(item.id).data.get()), expected);
        QCOMPARE(jsonDecode(device->item.data.get()), expected);
    }

    // For these two addresses success comes without a device, so a caller must not take a
    // successful login as proof that there is one.
    void demoAndNoLoginAddresses()
    {
        test::LogCapture log;
        for (const QString &ip : {kDemoAddress, kNoLoginAddress}) {
            const LoginResult login = kelzo::test::waitTask(loginSwitch(context(), fake::record(1, 5, ip)));
            QCOMPARE(login.result, ConnResult::success);
            QVERIFY(!login.device);
        }
        // Built by hand because the login above gives no device that could be closed.
        DeviceObjectPtr device = fake::Device::make(context());
        device->item = fake::record(1, 5, kDemoAddress);
        standardDispose(context(), device);
        QVERIFY(log.contains(QStringLiteral("dispose (demo)")));
        // Also has to return when the demo close has queued no write.
        kelzo::test::waitTask(awaitPendingStandardDisposeWrite(context()));
        QVERIFY(devices().allDevices.isEmpty());
        cancelRefreshTimer(device.get());
    }
};

QTEST_GUILESS_MAIN(TestDevicePageLifecycle)
#include "tst_device_page_lifecycle.moc"
