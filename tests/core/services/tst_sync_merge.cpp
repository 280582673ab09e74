/*
 * Runs applySyncedDevices() against a device store in a sandbox and checks the counts, the message
 * and what the store holds afterwards. init() puts in two records, Rack (0) and Desk (1); tests
 * that need a long list swap them for the gapped set. Incoming rows are tied to stored records by
 * address, label and model, not by id. Failures come from an SQLite trigger, a layout writer that
 * refuses, or a junk database file. Helpers write to the box directly and then reload, because the
 * assertions read the list in memory.
 */
#include "core/data/device_data.h"
#include "core/data/device_test_records.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/data/kv_store.h"
#include "core/sync/sync_merge.h"
#include "platform/app_paths.h"
#include "support/device_maps.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace kelzo;

namespace {

Json deviceMap(qint64 id, const QString &tag, qint64 listorder, const QString &data = QString(), const QString &ip = QString())
{
    return test::deviceRecordMap(id, tag, ip.isEmpty() ? QStringLiteral("10.0.0.%1").arg(id < 0 ? 200 : id) : ip,
                                 listorder, data);
}

// Reads the in-memory list, so reload first after a direct write. The sort is by text: 10:N0 would
// come before 2:Fresh.
QStringList tags(const DeviceData &store)
{
    QStringList out;
    for (const DeviceItem &d : store.allDevices)
        out << QStringLiteral("%1:%2").arg(d.id.get()).arg(d.tag.get());
    out.sort();
    return out;
}

// A layout text of about `size` characters, told apart by its name.
QString layoutOf(const QString &name, qsizetype size)
{
    Json layout = Json::object();
    layout["name"] = name;
    // The JSON around the two values takes 20 characters. For the name "layout 12" and size 4129
    // the pad is 4129 - 9 - 20 = 4100 long. A size too small for the name gives an empty pad and a
    // text longer than asked.
    layout["pad"] = QString(std::max<qsizetype>(0, size - name.size() - 20), u'x');
    return toJsonText(layout);
}

// The pointer goes into allDevices, so look the record up again after that list changes; null
// means no record has the id.
const DeviceItem *byId(const DeviceData &store, qint64 id)
{
    for (const DeviceItem &d : store.allDevices)
        if (d.id.get() == id)
            return &d;
    return nullptr;
}

// The layout writer of a store whose disk takes no more layouts.
ReceivedLayoutWriter failingLayoutWriter(QList<qint64> *asked)
{
    // asked is a bare pointer and must outlive the writer. The inner coroutine captures nothing,
    // because a coroutine lambda's captures live in the closure, and that is a temporary gone once
    // the call returns.
    return [asked](qint64 deviceId, QString) -> QCoro::Task<bool> {
        asked->append(deviceId);
        return []() -> QCoro::Task<bool> { co_return false; }();
    };
}

} // namespace

// The sandbox base supplies devices(), context(), secrets(), start(), stop() and fresh(). After
// fresh() the store has to be opened again with initDatabase(); what is on disk is still there.
class TestSyncMerge : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


    // The store of 55 records under the ids 0 to 60 in place of the two of init().
    void storeGapped(const QString &layoutData = QString(), const QString &data = QString())
    {
        std::vector<std::pair<KvKey, Json>> entries;
        for (DeviceItem record : test::gappedDeviceRecords()) {
            // %1 in the template becomes the record's id. An empty template skips arg(), which
            // would warn about a missing place marker.
            record.layoutData = layoutData.isEmpty() ? QString() : layoutData.arg(record.id.get());
            record.data = data;
            entries.emplace_back(record.id.get(), record.toMap());
        }
        devices().devicesBox()->replaceAll(entries);
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
    }
    void store(const QList<Json> &maps)
    {
        for (const Json &m : maps)
            devices().devicesBox()->put(m["id"].get<qint64>(), m);
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
    }
    // Makes the store refuse to write the given id, as a failing disk would part way.
    void failWritesOf(qint64 id)
    {
        {
            // A second connection to the store's own file. db and q must be gone before
            // removeDatabase(), hence the inner block; Qt otherwise warns that the connection is
            // still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "saboteur");
            db.setDatabaseName(KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The trigger is saved in the database file, so it also fires for inserts over the
            // store's own connection. ABORT undoes just the failing statement; rows written before
            // it go back only when the transaction is rolled back. The name is fixed, so a second
            // call on the same file would fail.
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT ON entries WHEN NEW.key = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(id)));
            db.close();
        }
        QSqlDatabase::removeDatabase("saboteur");
    }

private Q_SLOTS:
    // Runs before each test function and each data row. initDatabase() comes first, since store()
    // writes to the box it opens.
    void init()
    {
        start();
        kelzo::test::waitTask(devices().initDatabase());
        store({deviceMap(0, "Rack", 0, R"({"pairToken":"local","tvHwId":"ser:1"})"), deviceMap(1, "Desk", 1)});
    }
    void cleanup()
    {
        stop();
    }

    // A replace still looks for the stored twin of a row: Rack is id 0 here and id 7 at the peer.
    // The peer's id wins, but the local pairToken stays, tvHwId is filled in from the local data,
    // x comes from the peer and the fingerprint is dropped.
    void replaceKeepsLocalPairing()
    {
        const QList<Json> incoming{deviceMap(7, "Rack", 0, R"({"pairToken":"peer","x":1,"__syncFingerprint":"f"})", "10.0.0.0"),
                                   deviceMap(4, "New", 1), deviceMap(4, "Other", 1)};
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll));
        QCOMPARE(r.toUserMessage(), QString("Sync applied (replace_all): inserted=3, updated=0, skipped=0, failed=0"));
        QCOMPARE(tags(devices()), QStringList({"4:New", "7:Rack", "8:Other"}));  // the second id 4 became the highest seen + 1
        const DeviceItem rack = *std::find_if(devices().allDevices.begin(), devices().allDevices.end(),
                                              [](const DeviceItem &d) { return d.tag.get() == "Rack"; });
        QCOMPARE(rack.data.get(), QString(R"({"pairToken":"local","x":1,"tvHwId":"ser:1"})"));
        QVERIFY(kelzo::test::waitTask(applySyncedConfig(devices(), {})));  // an empty list clears the store
        QVERIFY(devices().allDevices.isEmpty());
    }

    // A replace discards the old list, so one unreadable row refuses the whole of it: the nine
    // good rows count as failed too, giving 10. An upsert fails just the bad row and applies the
    // others.
    void replaceRefusedOrFailedChangesNothing()
    {
        test::LogCapture log;
        QList<Json> incoming;
        for (int i = 0; i < 9; ++i)
            incoming << deviceMap(10 + i, QStringLiteral("N%1").arg(i), i);
        Json broken = deviceMap(30, "Broken", 9);
        broken.erase("tag");
        incoming.insert(4, broken);
        auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll));
        QCOMPARE(r.failed, 10);
        QVERIFY(log.contains("REFUSING replaceAll — 1/10 incoming rows are unreadable (10.0.0.30||719)"));
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));

        // A write failing half-way through the replace leaves the old list whole.
        incoming.removeAt(4);
        // The rows have ids 10 to 18 and a replace keeps them, so 15 is the sixth and five rows
        // come before it.
        failWritesOf(15);
        r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll));
        QCOMPARE(r.failed, 9);
        // Opening the store anew shows what is on disk, which the list in memory alone would not
        // prove.
        fresh();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));
    }

    void upsertAndInsertOnly_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QList<Json>>("incoming");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        const auto op = [](SyncReceiveOperation o) { return int(o); };
        QTest::newRow("identical but id, key order, fingerprint: skipped")
            << op(SyncReceiveOperation::upsertKeepOthers)
            << QList<Json>{deviceMap(9, "Rack", 0, R"({"tvHwId":"ser:1","pairToken":"local","__syncFingerprint":"z"})", "10.0.0.0")}
            << "inserted=0, updated=0, skipped=1, failed=0" << QStringList{"0:Rack", "1:Desk"};
        // Desk keeps its id 1 although the row says 9, and Fresh gets 2, the highest stored id
        // plus one. Fresh also asks for list order 0, which Rack has, so this row exercises the
        // order check.
        QTest::newRow("changed row updated, new row inserted")
            << op(SyncReceiveOperation::upsertKeepOthers)
            << QList<Json>{deviceMap(9, "Desk", 1, R"({"a":1})", "10.0.0.1"), deviceMap(9, "Fresh", 0)}
            << "inserted=1, updated=1, skipped=0, failed=0" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
        QTest::newRow("insert-only skips a present row")
            << op(SyncReceiveOperation::insertOnly)
            << QList<Json>{deviceMap(9, "Desk", 1, R"({"a":1})", "10.0.0.1"), deviceMap(9, "Fresh", 5)}
            << "inserted=1, updated=0, skipped=1, failed=0" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
        // The second row must be compared with the result of the first, not with the list as it
        // was before the apply, or Fresh would be stored twice.
        QTest::newRow("same new key twice: inserted, then compared")
            << op(SyncReceiveOperation::upsertKeepOthers)
            << QList<Json>{deviceMap(9, "Fresh", 2), deviceMap(9, "Fresh", 2, R"({"b":2})")}
            << "inserted=1, updated=1, skipped=0, failed=0" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
        Json unreadable = deviceMap(9, "X", 0);
        unreadable["listorder"] = "first";
        QTest::newRow("unreadable row failed, others applied")
            << op(SyncReceiveOperation::upsertKeepOthers) << QList<Json>{unreadable, deviceMap(9, "Fresh", 2)}
            << "inserted=1, updated=0, skipped=0, failed=1" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
    }
    void upsertAndInsertOnly()
    {
        QFETCH(int, operation);
        QFETCH(QList<Json>, incoming);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        // Two numbers are noted per call, so 2 * incoming.size() below means one call per row,
        // with skipped and failed rows included.
        QList<int> progress;
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation(operation),
                                                         [&](int i, int n) { progress << i << n; }));
        QVERIFY2(r.toUserMessage().endsWith(message), qPrintable(r.toUserMessage()));
        QCOMPARE(progress.size(), 2 * incoming.size());
        QCOMPARE(tags(devices()), after);
        // No two records share a list order.
        QSet<qint64> orders;
        for (const DeviceItem &d : devices().allDevices)
            orders.insert(d.listorder.get());
        QCOMPARE(orders.size(), devices().allDevices.size());
    }

    // Two stored records now share one key. The apply cannot tell which is meant, so it fails the
    // row instead of changing one of them, and the next row still goes in.
    void ambiguousLocalKeyFails()
    {
        store({deviceMap(2, "Desk", 2, QString(), "10.0.0.1")});  // same address, label and model as id 1
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), {deviceMap(9, "Desk", 1, R"({"a":1})", "10.0.0.1"), deviceMap(9, "Fresh", 3)},
                                                         SyncReceiveOperation::upsertKeepOthers));
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.inserted, 1);
    }

    void cancelAndFailureLeaveStoreAsItWas()
    {
        QList<Json> incoming;
        for (int i = 0; i < 10; ++i)
            incoming << deviceMap(20 + i, QStringLiteral("N%1").arg(i), 2 + i);
        int polls = 0;
        // The poll comes before a row is merged: the first three calls let three rows through and
        // the fourth cancels. Hence inserted=3 and failed=10-3=7. The counts tell how far the
        // merge got, while the store holds none of it.
        auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::upsertKeepOthers, {},
                                                   [&] { return polls++ == 3; }));
        QCOMPARE(r.toUserMessage(), QString("Sync cancelled (upsert_keep_others): rolled back"));
        QCOMPARE(r.inserted, 3);
        QCOMPARE(r.failed, 7);
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));

        // The fifth new row cannot be written: none of them is.
        failWritesOf(6);
        // An upsert numbers new rows from the highest stored id, 1, so the ten would become 2 to
        // 11 and id 6 is the fifth. One refused write makes the ten count as failed.
        r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::upsertKeepOthers));
        QCOMPARE(r.failed, 10);
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));
    }

    // A Cancel pressed on the screen reaches a long apply while it runs.
    void cancelFromTheLoopStopsALongApply()
    {
        QList<Json> incoming;
        for (int i = 0; i < 20000; ++i)
            incoming << deviceMap(20 + i, QStringLiteral("N%1").arg(i), 2 + i);
        bool cancel = false;
        int lastRow = -1;
        // Pressed as soon as the merging has begun.
        const auto progress = [&](int i, int) {
            // A zero timer fires on a turn of the event loop, so cancel turns true only if the
            // merge gives the loop one. A merge without pauses would reach row 19999 and fail the
            // check on lastRow. The timer refers to cancel, which must therefore live through the
            // wait.
            if (i == 0)
                QTimer::singleShot(0, [&] { cancel = true; });
            lastRow = i;
        };
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::upsertKeepOthers,
                                                                progress, [&] { return cancel; }),
                                             std::chrono::seconds(60));
        QVERIFY(r.cancelled);
        QVERIFY2(lastRow < 19999, "the whole list was merged before the loop ran");
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));
    }

    // The merge of a long list lets the event loop run between rows; what the
    // agent stores in such a turn stays, and the counts say what was applied.
    void mergeKeepsWhatIsStoredWhileItRuns()
    {
        constexpr qsizetype kLayoutSize = 50 * 1024;
        storeGapped(layoutOf(QStringLiteral("local %1"), kLayoutSize));
        const QList<qint64> ids = test::gappedDeviceIds();
        QList<Json> incoming;
        for (qsizetype i = 0; i < 20; ++i) {
            DeviceItem row = test::deviceRecord(ids[i], QStringLiteral("Device %1").arg(ids[i]), i);
            row.layoutData = layoutOf(QStringLiteral("peer %1").arg(ids[i]), kLayoutSize);
            incoming << row.toMap();
        }
        for (qint64 n = 0; n < 10; ++n) {
            DeviceItem row = test::deviceRecord(100 + n, QStringLiteral("Peer new %1").arg(n), 60 + n);
            row.layoutData = layoutOf(QStringLiteral("peer new %1").arg(n), kLayoutSize);
            incoming << row.toMap();
        }
        // Row 3 is already merged when the agent steps in at row 10, and row 15 is still to come,
        // so one change lands behind the merge and one ahead of it.
        const qint64 edited = ids[3];
        const qint64 deleted = ids[15];
        // The tasks start inside the progress callback and are awaited after the apply, so they
        // are kept out here. added must live as long, since insertDevice() writes the new id back
        // into it.
        std::optional<QCoro::Task<bool>> add, edit, remove;
        DeviceItem added = test::deviceRecord(-1, QStringLiteral("Added by the agent"), 0);
        added.ipaddr = QStringLiteral("10.9.9.9");
        // In the middle of the merge, as in a turn of the event loop.
        const auto agent = [&](int row, int) {
            if (row != 10)
                return;
            add = devices().insertDevice(added);
            Json map = byId(devices(), edited)->toMap();
            map["password"] = "changed-by-agent";
            edit = devices().updateDeviceFromMap(edited, map);
            remove = devices().deleteDevice(deleted);
        };
        const SyncApplyResult r = kelzo::test::waitTask(
            applySyncedDevices(devices(), incoming, SyncReceiveOperation::upsertKeepOthers, agent));
        QVERIFY(kelzo::test::waitTask(std::move(*add)));
        QVERIFY(kelzo::test::waitTask(std::move(*edit)));
        QVERIFY(kelzo::test::waitTask(std::move(*remove)));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));

        // 19 updates instead of 20: the row of the device deleted meanwhile counts as failed and
        // does not bring the device back. The ten unmatched rows are the inserts.
        QCOMPARE(r.toUserMessage(), QString("Sync applied (upsert_keep_others): inserted=10, updated=19, skipped=0, failed=1"));
        // The highest stored id, 60, plus one. The peer's new rows must then be numbered above 61.
        QCOMPARE(added.id.get(), 61);
        QCOMPARE(byId(devices(), 61)->tag.get(), QStringLiteral("Added by the agent"));
        const DeviceItem *both = byId(devices(), edited);
        QCOMPARE(both->password.value_or(QString()), QStringLiteral("changed-by-agent"));
        // The agent's map was taken in mid-merge, yet the peer's layout is there beside the
        // agent's password: the two changes to one device are joined, not written over each other.
        QVERIFY(both->layoutData.get().contains(QStringLiteral("peer %1").arg(edited)));
        QVERIFY(!byId(devices(), deleted));
        QCOMPARE(devices().allDevices.size(), ids.size() + 1 - 1 + 10);
        for (qint64 n = 0; n < 10; ++n)
            QVERIFY(std::any_of(devices().allDevices.cbegin(), devices().allDevices.cend(), [n](const DeviceItem &d) {
                return d.tag.get() == QStringLiteral("Peer new %1").arg(n) && d.id.get() > 61;
            }));
    }

    // A replace whose layouts cannot all be stored says which rows kept the
    // layout they had; a layout stays with its device, not with its id.
    void replaceSaysWhichLayoutsItKept()
    {
        storeGapped(QStringLiteral("{\"name\":\"local %1\"}"));
        const QList<qint64> ids = test::gappedDeviceIds();
        QList<Json> incoming;
        constexpr qint64 kOtherDevice = 8;
        for (const qint64 id : ids) {
            DeviceItem row = test::deviceRecord(id, QStringLiteral("Device %1").arg(id), incoming.size());
            row.portnamelist = QStringLiteral("{\"from\":\"peer\"}");
            // The same text as stored here, so the writer is not asked about these rows; 3 and 4
            // get a different layout and are the two it is asked for.
            row.layoutData = QStringLiteral("{\"name\":\"local %1\"}").arg(id);
            if (id == 3 || id == 4)
                row.layoutData = QStringLiteral("{\"name\":\"peer %1\"}").arg(id);
            // The id of a stored record but another tag and address, hence another device. Its
            // layout goes in with the new record, without the writer; a match by id would have
            // treated it like 3 and 4.
            if (id == kOtherDevice) {
                row.tag = QStringLiteral("Peer's own device");
                row.ipaddr = QStringLiteral("10.8.8.8");
                row.layoutData = QStringLiteral("{\"name\":\"peer's own\"}");
            }
            incoming << row.toMap();
        }
        QList<qint64> asked;
        const SyncApplyResult r = kelzo::test::waitTask(
            applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll, {}, {}, failingLayoutWriter(&asked)));
        // With 55 records, inserted is 53 and failed is 2. Rows 3 and 4 count as failed although
        // their other fields were replaced.
        QCOMPARE(r.toUserMessage(), QString("Sync applied (replace_all): inserted=%1, updated=0, skipped=0, failed=2; "
                                            "the device list was replaced with %2 devices; devices 3, 4 kept the "
                                            "layouts stored here: the new layouts could not be stored")
                                        .arg(ids.size() - 2)
                                        .arg(ids.size()));
        QVERIFY(r.replaced);
        QCOMPARE(r.layoutsKept, (QList<qint64>{3, 4}));
        QCOMPARE(asked, (QList<qint64>{3, 4}));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.size(), ids.size());
        for (const DeviceItem &d : std::as_const(devices().allDevices))
            QCOMPARE(d.portnamelist.get(), QStringLiteral("{\"from\":\"peer\"}"));
        QCOMPARE(byId(devices(), 3)->layoutData.get(), QStringLiteral("{\"name\":\"local 3\"}"));
        QCOMPARE(byId(devices(), kOtherDevice)->tag.get(), QStringLiteral("Peer's own device"));
        QCOMPARE(byId(devices(), kOtherDevice)->layoutData.get(), QStringLiteral("{\"name\":\"peer's own\"}"));
    }

    // A replace of the same devices whose layouts all fail to store has still
    // replaced every record: the result says so, and which layouts stayed.
    void replaceWhoseLayoutsAllFailSaysWhatItApplied()
    {
        storeGapped(QStringLiteral("{\"name\":\"local %1\"}"));
        const QList<qint64> ids = test::gappedDeviceIds();
        QList<Json> incoming;
        for (const qint64 id : ids) {
            DeviceItem row = test::deviceRecord(id, QStringLiteral("Device %1").arg(id), incoming.size());
            row.username = QStringLiteral("peer-user");
            row.layoutData = QStringLiteral("{\"name\":\"peer %1\"}").arg(id);
            incoming << row.toMap();
        }
        QList<qint64> asked;
        const SyncApplyResult r = kelzo::test::waitTask(
            applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll, {}, {}, failingLayoutWriter(&asked)));
        // replaced tells this from a refused replace, since failed equals the number of rows in
        // both cases.
        QVERIFY(r.replaced);
        QVERIFY(r.anyApplied());
        QCOMPARE(r.layoutsKept, ids);
        QCOMPARE(r.failed, int(ids.size()));
        // Ten ids are named and the rest are counted: 55 - 10 = 45 more. The gapped ids have no 7.
        QVERIFY2(r.toUserMessage().contains(QStringLiteral("; the device list was replaced with %1 devices; devices 0, 1, "
                                                           "2, 3, 4, 5, 6, 8, 9, 10, … and %2 more kept the layouts stored "
                                                           "here")
                                                .arg(ids.size())
                                                .arg(ids.size() - 10)),
                 qPrintable(r.toUserMessage()));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        for (const DeviceItem &d : std::as_const(devices().allDevices)) {
            QCOMPARE(d.username.value_or(QString()), QStringLiteral("peer-user"));
            QCOMPARE(d.layoutData.get(), QStringLiteral("{\"name\":\"local %1\"}").arg(d.id.get()));
        }
    }

    // While the store runs without its saved list, an apply in any mode
    // says that nothing was applied, never "Sync applied".
    void applyWithoutTheStoreSaysNotApplied_data()
    {
        QTest::addColumn<int>("operationValue");
        QTest::newRow("replace") << int(SyncReceiveOperation::replaceAll);
        QTest::newRow("upsert") << int(SyncReceiveOperation::upsertKeepOthers);
        QTest::newRow("insert only") << int(SyncReceiveOperation::insertOnly);
    }
    void applyWithoutTheStoreSaysNotApplied()
    {
        QFETCH(int, operationValue);
        const auto operation = SyncReceiveOperation(operationValue);
        fresh();
        // These settings and the junk file must be in place before initDatabase(), which tries to
        // open the file and here ends in fallback mode.
        devices().openRetryDelaysMs = {0, 0, 0, 0};
        secrets().unavailable = true;
        const QString file = KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox);
        // SQLite keeps -wal and -shm files beside its database, so they go together with it and
        // none is left next to the junk file.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("junk");
        garbage.close();
        kelzo::test::waitTask(devices().initDatabase());
        QVERIFY(devices().storageFallbackMode.value());

        const QList<Json> incoming{deviceMap(5, "Five", 0), deviceMap(6, "Six", 1), deviceMap(7, "Seven", 2)};
        const SyncApplyResult r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, operation));
        QVERIFY(r.storeUnavailable);
        QVERIFY(!r.anyApplied());
        QCOMPARE(r.toUserMessage(), QStringLiteral("Sync (%1) not applied: the device list is not available")
                                        .arg(wireName(operation)));
    }

    // "Insert new + update matched" of a record that names only some fields
    // changes those and keeps the others.
    void partialUpdateKeepsWhatItLeavesOut()
    {
        const QString data = QStringLiteral(R"({"pairToken":"tk","note":"kept"})");
        storeGapped(layoutOf(QStringLiteral("layout %1"), 4129), data);
        constexpr qint64 kId = 12;
        const DeviceItem before = *byId(devices(), kId);
        // The first four fields name the record and password is the one to change. An absent field
        // must not be read as empty, or data, layout and the rest would be wiped.
        const Json partial{{"id", kId},
                           {"tag", before.tag.get()},
                           {"ipaddr", before.ipaddr.get()},
                           {"modelid", before.modelid.get()},
                           {"password", "new-password"}};
        const SyncApplyResult r =
            kelzo::test::waitTask(applySyncedDevices(devices(), {partial}, SyncReceiveOperation::upsertKeepOthers));
        QCOMPARE(r.toUserMessage(), QString("Sync applied (upsert_keep_others): inserted=0, updated=1, skipped=0, failed=0"));
        DeviceItem expected = before;
        expected.password = QStringLiteral("new-password");
        QCOMPARE(*byId(devices(), kId), expected);
        // "layout 12" is as long as the template "layout %1", so the size stays 4129; a one-digit
        // id would give 4128.
        QCOMPARE(byId(devices(), kId)->layoutData.get().size(), 4129);
    }

    void applyDuringLoadSeesWholeList()
    {
        // The apply matches against the stored rows, not the in-memory list
        // (here emptied while a reload is in flight), and inserts nothing again.
        auto load = devices().getAllDevice();
        devices().allDevices.clear();
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), {deviceMap(5, "Desk", 1, QString(), "10.0.0.1")},
                                                         SyncReceiveOperation::upsertKeepOthers));
        // Desk arrives under id 5, is matched to the stored id 1 and has the same content, hence
        // skipped.
        QCOMPARE(r.skipped, 1);
        QCOMPARE(r.inserted, 0);
        kelzo::test::waitTask(std::move(load));
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));
    }
};

// Runs on a QCoreApplication, whose event loop the tasks and the zero timer need. The moc output
// is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_sync_merge.moc"
