/*
 * Runs the device store against a real box in a sandbox: opening and sealing the file, loading,
 * inserting, updating, deleting, the catalog check and the refusal of writes when storage cannot
 * be opened. Records are mostly put into the box directly and then loaded, so that a test controls
 * what the store has read. The merge cases take two copies from one load, change each and write
 * them in turn; the later write must keep what the earlier one changed. Several tests start a task
 * and hold it unawaited, to act between a write and its reload.
 */
#include "core/app/app_context.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_store_hooks.h"
#include "support/wait_task.h"
#include "core/data/kv_store.h"
#include "core/data/product_data.h"
#include "device_test_records.h"
#include "platform/app_paths.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

using namespace kelzo;
using test::deviceRecord;

namespace {
QList<qint64> ids(const QList<DeviceItem> &list)
{
    QList<qint64> out;
    for (const DeviceItem &d : list)
        out << d.id.get();
    return out;
}
QList<qint64> orders(const QList<DeviceItem> &list)
{
    QList<qint64> out;
    for (const DeviceItem &d : list)
        out << d.listorder.get();
    return out;
}
} // namespace

// devicesFile() gives the path of the box's own file, for tests that read its raw bytes, damage it
// or replace it.
class TestDeviceStore : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    QString devicesFile() { return KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox); }

    void open() { kelzo::test::waitTask(devices().initDatabase()); }
    // Drops the running state, opens the box again from disk and loads the list, so what a test
    // sees afterwards has come from the file and not from memory.
    void restart()
    {
        fresh();
        open();
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
    }
    // Writes past the insert rules: ids and orders go in as given, and allDevices does not change
    // until the test calls getAllDevice().
    void store(QList<DeviceItem> items)
    {
        for (DeviceItem &d : items)
            devices().devicesBox()->put(d.id.get(), d.toMap());
    }
    // Many records in one write.
    void storeMany(const QList<DeviceItem> &items)
    {
        std::vector<std::pair<KvKey, Json>> batch;
        for (const DeviceItem &d : items)
            batch.emplace_back(d.id.get(), d.toMap());
        // One putAll instead of a put per record keeps the tests with hundreds or thousands of
        // records quick to set up.
        devices().devicesBox()->putAll(batch);
    }

private Q_SLOTS:
    void init()
    {
        start();
        open();
    }
    void cleanup()
    {
        stop();
    }

    void recordsSurviveRestartEncrypted()
    {
        DeviceItem a = deviceRecord(-1, QStringLiteral("Rack A"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(a)));
        // The insert writes the new id into the caller's record. The comparison after the restart
        // needs this, as it covers the whole record, id included.
        QCOMPARE(a.id.get(), 0);
        restart();
        QCOMPARE(devices().allDevices.size(), 1);
        QCOMPARE(devices().allDevices.first(), a);
        // The password never reaches the file in the clear, nor the key beside it.
        fresh();
        QFile file(devicesFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // SQLite may hold recent writes in the "-wal" file until they are moved into the main one,
        // so both are searched. A missing "-wal" file counts as empty.
        const QByteArray raw = file.readAll() + [this] {
            QFile wal(devicesFile() + QStringLiteral("-wal"));
            return wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray();
        }();
        // On an empty read the two checks below would pass without having looked at anything.
        QVERIFY(!raw.isEmpty());
        QVERIFY(!raw.contains("s3cret-Rack A"));
        // The key is looked for in its Base64 form, the form in which it would appear if it were
        // written out as text.
        QVERIFY(!raw.contains(secrets().secrets.value(DeviceData::kDevicesKeyName).toBase64()));
    }

    void plainBoxIsTakenOver()
    {
        fresh();
        // Key and file are both removed, so that the next openBox makes a plain box, as if the
        // list had been stored before any key existed.
        secrets().secrets.clear();
        kv().init(context().paths().documents());
        QFile::remove(devicesFile());
        {
            // The inner scope lets go of the box handle before closeAll(), so that open() then
            // meets a closed file.
            auto plain = kv().openBox(DeviceData::kDevicesBox);
            DeviceItem d = deviceRecord(3, QStringLiteral("Old"), 0);
            plain->put(qint64(3), d.toMap());
        }
        kv().closeAll();
        open();
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(ids(devices().allDevices), QList<qint64>{3});
        QVERIFY(KvStore::fileIsSealed(context().paths().documents(), DeviceData::kDevicesBox));
        fresh();
        kv().init(context().paths().documents());
        // Once taken over, the box cannot be opened without its key: a plain openBox throws and
        // does not make a new, empty box in its place.
        QVERIFY_THROWS_EXCEPTION(KvStoreError, kv().openBox(DeviceData::kDevicesBox));
    }

    void newIdsAndListOrder_data()
    {
        QTest::addColumn<QList<qint64>>("storedIds");
        QTest::addColumn<qint64>("askedOrder");
        QTest::addColumn<qint64>("newId");
        QTest::addColumn<qint64>("newOrder");
        QTest::newRow("empty box") << QList<qint64>{} << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("after the highest key") << QList<qint64>{0, 1, 7} << qint64(9) << qint64(8) << qint64(9);
        // The stored records have the orders 0, 1 and 2, so the asked order 1 is taken and the new
        // device gets 3, one after the highest. In the row above, order 9 is free and is kept
        // although it leaves a gap. The id follows the highest key, 7, and does not fill the gap
        // after 1.
        QTest::newRow("taken order moves to the end") << QList<qint64>{0, 1, 7} << qint64(1) << qint64(8) << qint64(3);
    }
    void newIdsAndListOrder()
    {
        QFETCH(QList<qint64>, storedIds);
        QFETCH(qint64, askedOrder);
        QFETCH(qint64, newId);
        QFETCH(qint64, newOrder);
        QList<DeviceItem> existing;
        for (qsizetype i = 0; i < storedIds.size(); ++i)
            existing << deviceRecord(storedIds[i], QStringLiteral("d%1").arg(i), i);
        store(existing);
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem item = deviceRecord(-1, QStringLiteral("new"), askedOrder);
        // The capture has to exist before the insert, as it is there to see the line that the
        // insert logs.
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(item)));
        QCOMPARE(item.id.get(), newId);
        QCOMPARE(item.listorder.get(), newOrder);
        QVERIFY(log.contains(QStringLiteral("Assigned new ID: %1").arg(newId)));
        // The record the caller holds must equal the one in the reloaded list, with the id and
        // order it was given.
        QVERIFY(devices().allDevices.contains(item));
    }

    void batchInsertGivesIdsAndOrdersInInputOrder()
    {
        store({deviceRecord(4, QStringLiteral("d4"), 0)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        const int version = devices().deviceListVersion.value();
        const auto out = kelzo::test::waitTask(devices().insertDevices(
            {deviceRecord(-1, QStringLiteral("a"), 0), deviceRecord(-1, QStringLiteral("b"), 0),
             deviceRecord(9, QStringLiteral("c"), 5), deviceRecord(-1, QStringLiteral("d"), 1)}));
        // The box holds id 4, so a and b get 5 and 6, c keeps the 9 it names, and d goes on after
        // that with 10.
        QCOMPARE(ids(out), (QList<qint64>{5, 6, 9, 10}));
        // Orders are settled in input order as well: 0 is taken by d4, so a gets 1 and b gets 2; c
        // keeps its free 5; d asks for 1, which a now holds, and goes to the end with 6.
        QCOMPARE(orders(out), (QList<qint64>{1, 2, 5, 6}));
        QCOMPARE(devices().allDevices.size(), 5);
        QVERIFY(devices().deviceListVersion.value() > version);
        // An empty batch is no error and gives an empty list.
        QCOMPARE(kelzo::test::waitTask(devices().insertDevices({})).size(), 0);
    }

    // A batch that leaves out stored addresses checks them as the store
    // holds them at its write, whoever wrote them and whatever became of
    // them since.
    void batchSkipsAddressesStoredAtItsWrite_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("stored by an insert whose load is still to come")
            << "insert" << QStringList{"10.0.0.1", "10.0.0.3"} << QStringList{"10.0.0.1"};
        QTest::newRow("stored by an earlier batch") << "batch" << QStringList{"10.0.0.1"} << QStringList{"10.0.0.1"};
        // The first of the two is stored and only the second is skipped: a batch is checked
        // against its own earlier records too.
        QTest::newRow("twice in one batch") << "" << QStringList{"10.0.0.3", "10.0.0.3"} << QStringList{"10.0.0.3"};
        QTest::newRow("its device deleted since") << "deleted" << QStringList{"10.0.0.1"} << QStringList{};
        // The old address is free again and is stored for the new device, while the one the device
        // moved to now counts as taken.
        QTest::newRow("its device moved to another address since")
            << "moved" << QStringList{"10.0.0.1", "10.0.0.2"} << QStringList{"10.0.0.2"};
    }
    void batchSkipsAddressesStoredAtItsWrite()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, batch);
        QFETCH(QStringList, skipped);
        const auto at = [](const QString &address) {
            DeviceItem d = deviceRecord(-1, QStringLiteral("At ") + address, 0);
            d.ipaddr = address;
            return d;
        };
        // insertDevice writes the new id into this record, so it is declared before the optional
        // task and outlives it.
        DeviceItem inserted = at(QStringLiteral("10.0.0.1"));
        std::optional<QCoro::Task<bool>> insert;
        if (before == QLatin1String("insert")) {
            // A QCoro task runs as soon as it is called, up to its first suspension. It is kept
            // here without being awaited, so the batch below comes while the insert's reload is
            // still open.
            insert.emplace(devices().insertDevice(inserted));
        } else if (!before.isEmpty()) {
            const DeviceData::BatchInsert first = devices().insertDevicesSkippingStoredAddresses({inserted});
            QCOMPARE(first.stored.size(), 1);
            // The record comes from the answer and not from the one passed in, since the delete
            // and the update need the id it was stored under.
            DeviceItem stored = first.stored.first();
            if (before == QLatin1String("deleted"))
                QVERIFY(kelzo::test::waitTask(devices().deleteDevice(stored.id.get())));
            if (before == QLatin1String("moved")) {
                stored.ipaddr = QStringLiteral("10.0.0.2");
                QVERIFY(kelzo::test::waitTask(devices().updateDevice(stored)));
            }
        }
        QList<DeviceItem> items;
        for (const QString &address : std::as_const(batch))
            items << at(address);
        // This call gives its result directly and not as a task, so no other write can come
        // between its look at the stored addresses and its own write on this thread.
        const DeviceData::BatchInsert result = devices().insertDevicesSkippingStoredAddresses(items);
        QStringList left;
        for (const DeviceItem &d : result.skipped)
            left << d.ipaddr.get();
        QCOMPARE(left, skipped);
        // Each record of the batch ends up on one of the two sides, so none is dropped without the
        // caller being told.
        QCOMPARE(result.stored.size() + result.skipped.size(), batch.size());
        if (insert)
            QVERIFY(kelzo::test::waitTask(std::move(*insert)));

        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // Whatever the row did before, each address of the batch belongs to exactly one device in
        // the end: a skipped one to the device that already had it, a stored one to the new
        // device.
        for (const QString &address : std::as_const(batch))
            QCOMPARE(std::count_if(devices().allDevices.cbegin(), devices().allDevices.cend(),
                                   [&address](const DeviceItem &d) { return d.ipaddr.get() == address; }),
                     1);
    }

    void updateWithoutRefreshPatchesPageFields()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 1)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem copy = devices().allDevices.at(1);
        copy.tag = QStringLiteral("Renamed");
        copy.portnamelist = QStringLiteral("{\"1\":\"Cam\"}");
        // With false as second argument the whole record is written but no reload follows. The
        // list in memory takes over the port names at once and still shows the old tag B until the
        // next load.
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(copy, false)));
        QCOMPARE(devices().allDevices.at(1).tag.get(), QStringLiteral("B"));
        QCOMPARE(devices().allDevices.at(1).portnamelist.get(), copy.portnamelist.get());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.at(1).tag.get(), QStringLiteral("Renamed"));
    }

    void updateRules()
    {
        // The flag keeps the gap between 0 and 4; without it the load would renumber B to 1, and
        // the check for 4 below would fail.
        devices()._setListOrderDensifiedFlag();
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 4)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // Saved with order 0 while another record holds 0: keeps its place.
        DeviceItem b = devices().allDevices.at(1);
        // An order of 0 is ambiguous, as it is also what a form that sets no order would send, so
        // it does not move a device while another one holds 0.
        b.listorder = 0;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(b)));
        QCOMPARE(b.listorder.get(), 4);
        // id -1 stores under a new key and gives the record that id.
        DeviceItem fresh = deviceRecord(-1, QStringLiteral("C"), 7);
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(fresh)));
        QCOMPARE(fresh.id.get(), 2);
        QCOMPARE(ids(devices().allDevices), (QList<qint64>{0, 1, 2}));
        // A record with an unset field is refused, not stored.
        DeviceItem broken;
        // The failure comes back as false and not as the exception that toMap() throws for an
        // unset field.
        QVERIFY(!kelzo::test::waitTask(devices().updateDevice(broken)));
    }

    // Deleting the highest id and adding a device gives a new id, in this run
    // and after a restart: a layout component, an agent session or a page
    // that still names the deleted id never reaches the new device.
    void idsAreNeverHandedOutTwice_data()
    {
        QTest::addColumn<bool>("restartBetween");
        QTest::newRow("same run") << false;
        QTest::newRow("after a restart") << true;
    }
    void idsAreNeverHandedOutTwice()
    {
        QFETCH(bool, restartBetween);
        storeMany(test::gappedDeviceRecords());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // Id 60 is the highest, and 59 becomes the highest once it is gone. Counting from the
        // records left would hand out 59 again; the expected 61 needs a mark that outlives the
        // records and, in the second row, the restart.
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(60)));
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(59)));
        if (restartBetween)
            restart();
        DeviceItem added = deviceRecord(-1, QStringLiteral("New"), 0);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(added)));
        QCOMPARE(added.id.get(), 61);
        // The batch path counts on from the same mark as the single insert, so it continues with
        // 62 and does not repeat 61.
        const auto batch = kelzo::test::waitTask(devices().insertDevices({deviceRecord(-1, QStringLiteral("B"), 0)}));
        QCOMPARE(ids(batch), QList<qint64>{62});
    }

    // New ids of a batch come after its explicit ids; an insert never
    // replaces a stored device it did not read.
    void insertsNeverReplaceAStoredDevice()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 1)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        const auto out = kelzo::test::waitTask(
            devices().insertDevices({deviceRecord(-1, QStringLiteral("new"), 2), deviceRecord(2, QStringLiteral("named"), 3)}));
        // After ids 0 and 1 the new record would get 2, but the second record of the batch names
        // 2, so the new one gets 3. The answer keeps the input order and not the id order. The
        // next batch does the same one step on, with 5 and 4.
        QCOMPARE(ids(out), (QList<qint64>{3, 2}));
        const auto next = kelzo::test::waitTask(
            devices().insertDevices({deviceRecord(-1, QStringLiteral("new 2"), 4), deviceRecord(4, QStringLiteral("named 4"), 5)}));
        QCOMPARE(ids(next), (QList<qint64>{5, 4}));
        QCOMPARE(devices().allDevices.size(), 6);

        // This record was made by hand with a stored id and was not taken from the list, so
        // writing it would wipe out device B unseen.
        DeviceItem over = deviceRecord(1, QStringLiteral("Over B"), 5);
        QVERIFY(!kelzo::test::waitTask(devices().insertDevice(over)));
        QCOMPARE(devices().lastWriteProblem(), kIdTaken.arg(1));
        // A single insert answers false and leaves its reason in lastWriteProblem(); a batch
        // throws.
        QVERIFY_THROWS_EXCEPTION(StaleDeviceWriteError,
                                 kelzo::test::waitTask(devices().insertDevices({deviceRecord(0, QStringLiteral("Over A"), 6)})));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(devices().allDevices.at(0).tag.get(), QStringLiteral("A"));
        QCOMPARE(devices().allDevices.at(1).tag.get(), QStringLiteral("B"));
        // One read from the store is an update there.
        DeviceItem listed = devices().allDevices.at(1);
        listed.tag = QStringLiteral("B renamed");
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(listed)));
        QCOMPARE(devices().allDevices.at(1).tag.get(), QStringLiteral("B renamed"));
    }

    // `data` holds keys of several writers: each keeps its own; a key one
    // removed is removed; the same key changed by both goes to the later.
    void dataMergesKeyByKey_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a pairing token beside another writer's key") << R"({"a":1,"token":"T"})" << R"({"a":1,"b":2})" << R"({"a":1,"b":2,"token":"T"})";
        // Both writers read {"a":1}. The first adds c, the second drops a and adds b. Each change
        // is measured against that read, so a goes, although the first still wrote it, and c and b
        // both stay.
        QTest::newRow("a key removed") << R"({"a":1,"c":3})" << R"({"b":2})" << R"({"b":2,"c":3})";
        QTest::newRow("same key, later wins") << R"({"a":"first"})" << R"({"a":"second"})" << R"({"a":"second"})";
        // A text that is not a Json object has no keys to merge, so the later text replaces the
        // whole value and the token goes with it.
        QTest::newRow("text that is no object") << R"({"a":1,"token":"T"})" << R"(plain)" << R"(plain)";
    }
    void dataMergesKeyByKey()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        DeviceItem record = deviceRecord(0, QStringLiteral("A"), 0);
        record.data = QStringLiteral(R"({"a":1})");
        store({record});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // Both copies come from the same load. The second write therefore starts from a state that
        // the first has already changed, and this is what makes the store merge.
        DeviceItem one = devices().allDevices.first();
        DeviceItem two = devices().allDevices.first();
        one.data = first;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(one)));
        two.data = second;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(two)));
        // Key order aside: "key=value" per key, sorted.
        const auto entries = [](const QString &text) {
            if (!text.startsWith(u'{'))
                return QStringList{text};
            QStringList out;
            // The decoded value needs a name of its own: items() refers to it, and a temporary
            // made in the loop head could be gone before the loop runs.
            const Json decoded = jsonDecode(text);
            for (const auto &[key, value] : decoded.items())
                out << QString::fromStdString(key + "=" + value.dump());
            out.sort();
            return out;
        };
        const QString got = devices().allDevices.first().data.get();
        QCOMPARE(entries(got), entries(stored));
        // The writer's record takes the merged text, so its next change is measured against what
        // is really stored.
        QCOMPARE(two.data.get(), got);
    }

    // Two writers of one read, each changing the map field its own way (the
    // first writes first): the keys each changed stay, at any depth of
    // nested objects; the same key, or a list, goes to the later writer.
    void mapFieldsMergeElementByElement_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stored");
        const QString ports = R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"1"}}})";
        QTest::newRow("two port names") << "portnamelist" << ports
                                        << R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Peer cam"}},"outputs":{"1":{"in":"1"}}})"
                                        << R"({"inputs":{"1":{"name":"Lectern"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"1"}}})"
                                        << R"({"inputs":{"1":{"name":"Lectern"},"2":{"name":"Peer cam"}},"outputs":{"1":{"in":"1"}}})";
        QTest::newRow("a port added, a route changed") << "portnamelist" << ports
                                                       << R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Cam"},"3":{"name":"New"}},"outputs":{"1":{"in":"1"}}})"
                                                       << R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"2"}}})"
                                                       << R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Cam"},"3":{"name":"New"}},"outputs":{"1":{"in":"2"}}})";
        QTest::newRow("the same name, later wins") << "portnamelist" << ports
                                                   << R"({"inputs":{"1":{"name":"First"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"1"}}})"
                                                   << R"({"inputs":{"1":{"name":"Second"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"1"}}})"
                                                   << R"({"inputs":{"1":{"name":"Second"},"2":{"name":"Cam"}},"outputs":{"1":{"in":"1"}}})";
        // The first removes b and the second changes c from 3 to 4, so the result is
        // {"a":1,"c":4}. The b that the second still carries is as it was read, does not count as
        // a change and does not bring the key back.
        QTest::newRow("a nested key removed beside one changed") << "savemodelist" << R"({"s":{"a":1,"b":2,"c":3}})"
                                                                 << R"({"s":{"a":1,"c":3}})" << R"({"s":{"a":1,"b":2,"c":4}})"
                                                                 << R"({"s":{"a":1,"c":4}})";
        QTest::newRow("two keys of a nested object in data") << "data" << R"({"userLock":{"enabled":false,"pin":""},"x":1})"
                                                             << R"({"userLock":{"enabled":true,"pin":""},"x":1})"
                                                             << R"({"userLock":{"enabled":false,"pin":"1234"},"x":1})"
                                                             << R"({"userLock":{"enabled":true,"pin":"1234"},"x":1})";
        // Merging lists by index could mix two versions of one list, so the later list stands
        // whole: the first writer's "B" is lost.
        QTest::newRow("a list is one value") << "modenamelist" << R"({"1":{"names":["a","b"]}})" << R"({"1":{"names":["a","B"]}})"
                                             << R"({"1":{"names":["A","b"]}})" << R"({"1":{"names":["A","b"]}})";
        // The value "x" turning into an object is one change of key 2, which stands beside the
        // other writer's change inside key 1.
        QTest::newRow("an object put where a value was") << "modenamelist" << R"({"1":{"name":"a"},"2":"x"})"
                                                         << R"({"1":{"name":"b"},"2":"x"})" << R"({"1":{"name":"a"},"2":{"name":"y"}})"
                                                         << R"({"1":{"name":"b"},"2":{"name":"y"}})";
        QTest::newRow("a text that is no object") << "portnamelist" << ports << R"({"inputs":{}})" << "null" << "null";
        // With an empty text as the common read there is nothing to compare with, so both writers'
        // "inputs" count as added and are merged one level down.
        QTest::newRow("keys each added under an object neither had read") << "portnamelist" << ""
                                                                     << R"({"inputs":{"2":{"name":"Cam"}}})"
                                                                     << R"({"inputs":{"1":{"name":"PC"}}})"
                                                                     << R"({"inputs":{"1":{"name":"PC"},"2":{"name":"Cam"}}})";
        const QString scene = R"({"desired":{"templateId":"full","slots":{"1":"a"},"canvas":"1080p"},"x":1})";
        // Keys under "desired" belong together: a cell list of one template beside the templateId
        // of another would describe no scene that anybody made. The second writer's scene replaces
        // the first's whole, while keys outside it, such as x, are still merged singly.
        QTest::newRow("a scene is one value") << "data" << scene
                                              << R"({"desired":{"templateId":"custom","slots":{"1":"a","2":"b"},"canvas":"1080p","cells":[{"index":1},{"index":2}]},"x":1})"
                                              << R"({"desired":{"templateId":"grid_2x2","slots":{"1":"a"},"canvas":"1080p"},"x":2})"
                                              << R"({"desired":{"templateId":"grid_2x2","slots":{"1":"a"},"canvas":"1080p"},"x":2})";
        // Within the preset, "data" is taken whole from the later writer, so i1 goes back to 1
        // although the first had set it to 5. The name lies outside that value and keeps the first
        // writer's "Stage".
        QTest::newRow("what a preset saved is one value, its name apart")
            << "modenamelist" << R"({"3":{"name":"P3","data":{"settings":{"s":{"i1":"1","i2":"1"}}}}})"
            << R"({"3":{"name":"Stage","data":{"settings":{"s":{"i1":"5","i2":"1"}}}}})"
            << R"({"3":{"name":"P3","data":{"settings":{"s":{"i1":"1","i2":"6"}}}}})"
            << R"({"3":{"name":"Stage","data":{"settings":{"s":{"i1":"1","i2":"6"}}}}})";
        // The first changed the address together with the password, which ties them. The second
        // then changed only the user, but its whole group is stored, the old address included: a
        // login must not be sent to a switch it was not entered for.
        QTest::newRow("a switch's address changed with its login is one value")
            << "savemodelist" << R"({"1":{"settings":{"switchIp":"10.0.0.1","username":"admin","password":"a"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.2","username":"admin","password":"b"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.1","username":"ops","password":"a"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.1","username":"ops","password":"a"}}})";
        // The second writer changes only the address, and to the value already stored. It adds
        // nothing, so the group of the first stays whole and the old login is not put beside the
        // new address.
        QTest::newRow("a switch re-pointed the same way twice keeps the login that came with it")
            << "savemodelist" << R"({"1":{"settings":{"switchIp":"10.0.0.1","username":"admin","password":"a"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.2","username":"ops","password":"b"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.2","username":"admin","password":"a"}}})"
            << R"({"1":{"settings":{"switchIp":"10.0.0.2","username":"ops","password":"b"}}})";
        // A KV-652 keeps its switches' addresses and logins in its settings.
        const QString kv652 = R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.1","username":"admin","password":"sw-old"}},"2":{"settings":{"switchIp":"10.8.1.1"}}})";
        // The rotated password belongs to the old switch. Merged key by key it would end up beside
        // the new switch's address, so the later group is stored with the old address.
        QTest::newRow("a switch replaced while its old password is rotated")
            << "modenamelist" << kv652
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.2","username":"admin","password":"sw-new"}},"2":{"settings":{"switchIp":"10.8.1.1"}}})"
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.1","username":"admin","password":"sw-old-rotated"}},"2":{"settings":{"switchIp":"10.8.1.1"}}})"
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.1","username":"admin","password":"sw-old-rotated"}},"2":{"settings":{"switchIp":"10.8.1.1"}}})";
        // Here neither writer changed address and login together, so nothing ties them and both
        // changes stay. The second switch's new address is a change of its own under key 2.
        QTest::newRow("a switch's address changed alone keeps a password changed alone")
            << "modenamelist" << kv652
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.2","username":"admin","password":"sw-old"}},"2":{"settings":{"switchIp":"10.8.1.1"}}})"
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.1","username":"admin","password":"sw-old-rotated"}},"2":{"settings":{"switchIp":"10.8.1.9"}}})"
            << R"({"settings":{"switchCount":2},"1":{"settings":{"switchIp":"10.8.0.2","username":"admin","password":"sw-old-rotated"}},"2":{"settings":{"switchIp":"10.8.1.9"}}})";
        // "atvPaired" was set for the certificate c0. Beside c1 it would claim a pairing that was
        // never made, so the later writer brings its certificate and key back along with the flag.
        QTest::newRow("a pairing flag goes with the certificate it speaks of")
            << "data" << R"({"atvCertPem":"c0","atvKeyPem":"k0","x":1})"
            << R"({"atvCertPem":"c1","atvKeyPem":"k1","x":1})"
            << R"({"atvCertPem":"c0","atvKeyPem":"k0","atvPaired":true,"x":2})"
            << R"({"atvCertPem":"c0","atvKeyPem":"k0","atvPaired":true,"x":2})";
        // The later writer approved key 1 while the other had already replaced it by key 2. The
        // approval must not pass to a key it was not given for, so key 1 returns with it.
        QTest::newRow("a key's approval goes with the key")
            << "data" << R"({"adbKey":{"n":"1"},"x":1})"
            << R"({"adbKey":{"n":"2"},"x":1})"
            << R"({"adbKey":{"n":"1"},"adbKeyApproved":true,"x":1})"
            << R"({"adbKey":{"n":"1"},"adbKeyApproved":true,"x":1})";
        // The second changed only the key, yet its c0 is stored as well, because c1 with k2 would
        // be a pair that does not match.
        QTest::newRow("a certificate and its key are one value")
            << "data" << R"({"atvCertPem":"c0","atvKeyPem":"k0","atvPaired":true})"
            << R"({"atvCertPem":"c1","atvKeyPem":"k1","atvPaired":true})"
            << R"({"atvCertPem":"c0","atvKeyPem":"k2","atvPaired":true})"
            << R"({"atvCertPem":"c0","atvKeyPem":"k2","atvPaired":true})";
    }
    void mapFieldsMergeElementByElement()
    {
        QFETCH(QString, field);
        QFETCH(QString, read);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        // Gives a reference to the chosen field, so the same helper both sets and reads it; the
        // written-out return type is needed for that, as a lambda would otherwise return a copy. A
        // name other than the first three means data.
        const auto fieldOf = [&field](DeviceItem &item) -> RequiredField<QString> & {
            return field == QLatin1String("portnamelist")   ? item.portnamelist
                   : field == QLatin1String("modenamelist") ? item.modenamelist
                   : field == QLatin1String("savemodelist") ? item.savemodelist
                                                            : item.data;
        };
        DeviceItem record = deviceRecord(0, QStringLiteral("A"), 0);
        fieldOf(record) = read;
        store({record});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem one = devices().allDevices.first();
        DeviceItem two = devices().allDevices.first();
        fieldOf(one) = first;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(one)));
        fieldOf(two) = second;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(two)));
        // Key order aside: an object's text with its keys sorted.
        const auto sorted = [](const QString &text) {
            // The plain nlohmann::json type sorts object keys, so two texts with the same content
            // dump alike. A text that does not start with a brace, such as null, is compared as it
            // stands.
            return text.startsWith(u'{') ? nlohmann::json::parse(text.toStdString()).dump() : text.toStdString();
        };
        DeviceItem got = devices().allDevices.first();
        QCOMPARE(sorted(fieldOf(got).get()), sorted(stored));
        QCOMPARE(fieldOf(two).get(), fieldOf(got).get());
    }

    // A write with no other writer since its read stores the very text written.
    void aLoneWriteStoresItsText()
    {
        DeviceItem record = deviceRecord(0, QStringLiteral("A"), 0);
        record.portnamelist = QStringLiteral(R"({"b":1,"a":{"y":1,"x":2}})");
        store({record});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem page = devices().allDevices.first();
        // The spacing, the key order and the 2.0 would not all survive being decoded and written
        // again, so finding this very text shows that no merge touched it.
        const QString written = QStringLiteral(R"({ "a": {"x": 2.0, "y": 1}, "b": 2 })");
        page.portnamelist = written;
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(page)));
        QCOMPARE(devices().allDevices.first().portnamelist.get(), written);
    }

    // A login is one value: the later writer's user and password stand
    // together, beside another writer's change of another field, whether it
    // writes a record (a page) or a map (the agent's patch) and while the
    // first write's reload is still to come.
    void aLoginIsOneValue_data()
    {
        QTest::addColumn<bool>("asMap");
        QTest::newRow("a record") << false;
        QTest::newRow("a map") << true;
    }
    // The first writer changes the user and the second the password. Merged singly that would give
    // ops with b, a login that neither entered; expected is admin with b, as the second writer had
    // it, beside the first writer's tag.
    void aLoginIsOneValue()
    {
        QFETCH(bool, asMap);
        DeviceItem record = deviceRecord(0, QStringLiteral("A"), 0);
        record.username = QStringLiteral("admin");
        record.password = QStringLiteral("a");
        store({record});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem one = devices().allDevices.first();
        DeviceItem two = devices().allDevices.first();
        one.username = QStringLiteral("ops");
        one.tag = QStringLiteral("Rack");
        // Kept without being awaited, so the list in memory may still show the old record when the
        // second write comes; the merge has to work from what is stored.
        QCoro::Task<bool> first = devices().updateDevice(one);
        two.password = QStringLiteral("b");
        if (asMap)
            QVERIFY(kelzo::test::waitTask(devices().updateDeviceFromMap(0, two.toMap())));
        else
            QVERIFY(kelzo::test::waitTask(devices().updateDevice(two)));
        QVERIFY(kelzo::test::waitTask(std::move(first)));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        const DeviceItem got = devices().allDevices.first();
        QCOMPARE(got.username.value_or(QString()), QStringLiteral("admin"));
        QCOMPARE(got.password.value_or(QString()), QStringLiteral("b"));
        QCOMPARE(got.tag.get(), QStringLiteral("Rack"));
    }

    // An address changed together with its login is one value, whoever
    // changed it, as the record (a page) or as a map (the agent's patch) is
    // written, while the first write's reload is still to come: the later
    // writer that changed any of it stores it whole. An address changed alone
    // keeps a login changed alone.
    void anAddressWithItsLoginIsOneValue_data()
    {
        QTest::addColumn<bool>("asMap");
        QTest::addColumn<QStringList>("first");  // ip, user, password; empty: left as read
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("stored");
        const QStringList repoint{"10.9.0.2", "admin", "agent-new"};
        for (const bool asMap : {false, true}) {
            const char *form = asMap ? " (a map)" : " (a record)";
            // The second typed a password while its copy still showed the old address, so its
            // whole set is stored and the device goes back to that address with the new password.
            QTest::addRow("re-pointed, then a password typed%s", form)
                << asMap << repoint << QStringList{"", "", "page-new"} << QStringList{"10.9.0.1", "admin", "page-new"};
            QTest::addRow("a password typed, then re-pointed%s", form)
                << asMap << QStringList{"", "", "page-new"} << repoint << repoint;
            // The second changes the address to the value already stored and leaves its login as
            // read, so nothing in it is newer and the first writer's whole set stays.
            QTest::addRow("re-pointed, then re-pointed the same way%s", form)
                << asMap << repoint << QStringList{"10.9.0.2", "", ""} << repoint;
            // The first tied address and login together, so the second's move to a third address
            // stores its own set whole: the login it had read, and not the first writer's new
            // password.
            QTest::addRow("re-pointed, then moved alone%s", form)
                << asMap << repoint << QStringList{"10.9.0.3", "", ""} << QStringList{"10.9.0.3", "admin", "a"};
            // Neither side changed both parts, so the address of one and the password of the other
            // stand together; the row after it shows the same in the other order of writing.
            QTest::addRow("an address alone beside a password alone%s", form)
                << asMap << QStringList{"10.9.0.2", "", ""} << QStringList{"", "", "page-new"}
                << QStringList{"10.9.0.2", "admin", "page-new"};
            QTest::addRow("a password alone beside an address alone%s", form)
                << asMap << QStringList{"", "", "page-new"} << QStringList{"10.9.0.2", "", ""}
                << QStringList{"10.9.0.2", "admin", "page-new"};
        }
    }
    void anAddressWithItsLoginIsOneValue()
    {
        QFETCH(bool, asMap);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, stored);
        DeviceItem record = deviceRecord(0, QStringLiteral("A"), 0);
        record.ipaddr = QStringLiteral("10.9.0.1");
        record.username = QStringLiteral("admin");
        record.password = QStringLiteral("a");
        store({record});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // An empty entry leaves the field as read, so a row lists just what its writer really
        // changed.
        const auto change = [](DeviceItem &item, const QStringList &values) {
            if (!values[0].isEmpty())
                item.ipaddr = values[0];
            if (!values[1].isEmpty())
                item.username = values[1];
            if (!values[2].isEmpty())
                item.password = values[2];
        };
        DeviceItem one = devices().allDevices.first();
        DeviceItem two = devices().allDevices.first();
        change(one, first);
        // The first write is started here and awaited after the second one, which puts the second
        // write ahead of the first one's reload.
        QCoro::Task<bool> writing = devices().updateDevice(one);
        change(two, second);
        if (asMap)
            QVERIFY(kelzo::test::waitTask(devices().updateDeviceFromMap(0, two.toMap())));
        else
            QVERIFY(kelzo::test::waitTask(devices().updateDevice(two)));
        QVERIFY(kelzo::test::waitTask(std::move(writing)));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        const auto access = [](const DeviceItem &item) {
            return QStringList{item.ipaddr.get(), item.username.value_or(QString()), item.password.value_or(QString())};
        };
        QCOMPARE(access(devices().allDevices.first()), stored);

        // The later writer puts its first values back while the other renames
        // the device: both stay.
        if (asMap)
            two = devices().allDevices.first(); // the agent lists the record again
        one.tag = QStringLiteral("Rack");
        QCoro::Task<bool> renaming = devices().updateDevice(one);
        // These are the values two first read. If its record still counted them as its base,
        // setting them again would look like no change, and the values stored in between would
        // stay.
        two.ipaddr = QStringLiteral("10.9.0.1");
        two.username = QStringLiteral("admin");
        two.password = QStringLiteral("a");
        if (asMap)
            QVERIFY(kelzo::test::waitTask(devices().updateDeviceFromMap(0, two.toMap())));
        else
            QVERIFY(kelzo::test::waitTask(devices().updateDevice(two)));
        QVERIFY(kelzo::test::waitTask(std::move(renaming)));
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(access(devices().allDevices.first()), (QStringList{"10.9.0.1", "admin", "a"}));
        QCOMPARE(devices().allDevices.first().tag.get(), QStringLiteral("Rack"));
    }

    // An edit is made on the record as stored at the write; the writer's
    // record takes the answer, so a value it puts back later is stored too.
    void anEditPutBackIsStored()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem page = devices().allDevices.first();
        // The typed tag is in the page's record but not part of the edit, so it must be neither
        // stored nor lost from the page.
        page.tag = QStringLiteral("Typed, not saved");
        DeviceItem other = devices().allDevices.first();
        other.ipaddr = QStringLiteral("10.0.0.9");
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(other)));
        // The second round puts back the password that the record began with. It is stored only if
        // the page took the first answer as its new base; against the old read it would be no
        // change.
        for (const QString &password : {QStringLiteral("on"), QStringLiteral("s3cret-A")}) {
            QVERIFY(kelzo::test::waitTask(
                devices().editDevice(page, [password](DeviceItem &stored) { stored.password = password; })));
            QCOMPARE(devices().allDevices.first().password.value_or(QString()), password);
            QCOMPARE(page.password.value_or(QString()), password);
        }
        const DeviceItem kept = devices().allDevices.first();
        QCOMPARE(kept.ipaddr.get(), QStringLiteral("10.0.0.9"));
        QCOMPARE(kept.tag.get(), QStringLiteral("A"));
        // The answer refreshes the fields that the page had not changed, such as the address
        // written by the other copy, and leaves its unsaved tag alone.
        QCOMPARE(page.tag.get(), QStringLiteral("Typed, not saved"));
        QCOMPARE(page.ipaddr.get(), QStringLiteral("10.0.0.9"));
    }

    // A refused write says why, in the words the page or the agent shows.
    void aRefusedWriteSaysWhy()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 1)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        DeviceItem page = devices().allDevices.at(1);
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(1)));
        page.tag = QStringLiteral("Renamed");
        // The page's copy still has the id of the deleted device. Writing it as it is would bring
        // the device back, so the update is refused, and so is editDevice.
        QVERIFY(!kelzo::test::waitTask(devices().updateDevice(page)));
        QCOMPARE(devices().lastWriteProblem(), kDeletedSinceRead);
        QVERIFY(!kelzo::test::waitTask(devices().editDevice(page, [](DeviceItem &stored) { stored.tag = QStringLiteral("x"); })));
        QCOMPARE(devices().lastWriteProblem(), kDeletedSinceRead);
        DeviceItem a = devices().allDevices.first();
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(a)));
        // A write that succeeds clears the reason, so a text found here belongs to the latest
        // write.
        QVERIFY(devices().lastWriteProblem().isEmpty());
        QCOMPARE(ids(devices().allDevices), QList<qint64>{0});
    }

    // The catalog check writes through the write path: a record deleted
    // while it ran is not brought back.
    void catalogCheckDoesNotBringBackADeletedRecord()
    {
        QVERIFY(kelzo::test::waitTask(context().catalog().getAllProduct()));
        // kvId 10000 is one that the check replaces, so there is a repair due for this record;
        // with a correct one the test would pass without a write being tried.
        DeviceItem legacy = deviceRecord(1, QStringLiteral("Layout"), 1, QStringLiteral("10000"), 10002);
        store({deviceRecord(0, QStringLiteral("A"), 0), legacy});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // The list is copied before the delete, so the check still gets the record that the box no
        // longer has.
        const QList<DeviceItem> readBefore = devices().allDevices;
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(1)));
        kelzo::test::waitTask(devices().checkDbEntries(readBefore, context().catalog().allProducts));
        QCOMPARE(ids(devices().allDevices), QList<qint64>{0});
        // The box is asked as well as the list, since a record written back after the last reload
        // would not show in the list yet.
        QVERIFY(!devices().devicesBox()->get(qint64(1)));
    }

    void deleteRunsHookAndReloads()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 1)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        struct Recording : DeviceStoreHooks {
            QList<qint64> hooked;
            QCoro::Task<void> beforeDeviceDeleted(DeviceItem d) override
            {
                hooked << d.id.get();
                // The co_return makes this body a coroutine, which a function returning a QCoro
                // task without awaiting anything needs.
                co_return;
            }
        };
        auto hooks = std::make_unique<Recording>();
        // The reference is taken before the pointer is moved. It stays good, because the move
        // hands over ownership and leaves the object where it is, and the context then keeps the
        // hooks.
        const QList<qint64> &hooked = hooks->hooked;
        context().setStoreHooks(std::move(hooks));
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(1)));
        // Deleting an id that is not stored counts as done and returns true, but there is no
        // record to hand to the hook, so the list of calls holds 1 alone.
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(42)));
        QCOMPARE(hooked, QList<qint64>{1});
        QCOMPARE(ids(devices().allDevices), QList<qint64>{0});
    }

    void concurrentLoadsShareOneRun()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0)});
        const int version = devices().deviceListVersion.value();
        auto a = devices().getAllDevice();
        auto b = devices().getAllDevice();
        auto c = devices().getAllDevice();
        QVERIFY(kelzo::test::waitTask(std::move(a)));
        QVERIFY(kelzo::test::waitTask(std::move(b)));
        QVERIFY(kelzo::test::waitTask(std::move(c)));
        // All three calls were made before the first was awaited, so they share one run and the
        // version goes up by one and not by three. Each caller still gets its own result.
        QCOMPARE(devices().deviceListVersion.value(), version + 1);
    }

    // A delete whose reload comes while a load is reading the box must not be
    // answered by that load: the list it read still holds the device.
    void writeDuringALoadIsSeenByItsReload()
    {
        QList<DeviceItem> many;
        for (int i = 0; i < 3000; ++i)
            many << deviceRecord(i, QStringLiteral("D%1").arg(i), i);
        storeMany(many);
        // One turn of the loop starts the read on the pool; the pool then
        // reads the box to its end before the delete writes.
        auto reading = devices().getAllDevice();
        QCoreApplication::processEvents();
        // The read has now finished with device 7 in it, but its result is not taken over yet, as
        // that needs another turn of the event loop. The delete's reload thus meets a load that is
        // still open and already out of date.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(kelzo::test::waitTask(devices().deleteDevice(7)));
        QVERIFY(!ids(devices().allDevices).contains(7));
        QCOMPARE(devices().allDevices.size(), 2999);
        // The older load must still end well for its own caller, even though a newer read followed
        // it.
        QVERIFY(kelzo::test::waitTask(std::move(reading)));
    }

    // A reload keeps the list readable while it waits: a layout save or an
    // open page looking its device up in between must still find it.
    void reloadKeepsRecordsUntilTheNewOnesAreRead()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(1, QStringLiteral("B"), 1)});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        auto reload = devices().getAllDevice();
        // Checked with the reload started and not yet awaited: clearing the list at the start of a
        // load would show up here as an empty one.
        QCOMPARE(ids(devices().allDevices), (QList<qint64>{0, 1}));
        QVERIFY(kelzo::test::waitTask(std::move(reload)));
        QCOMPARE(ids(devices().allDevices), (QList<qint64>{0, 1}));
    }

    // A value that opens but is no device record is logged and skipped, and
    // stays stored. A sealed value altered on disk fails its tag: it is
    // skipped too, and, as damage, the list is set up from the rest (the
    // value that is no record kept with them) and the damaged file kept.
    void unreadableValuesAreSkipped()
    {
        store({deviceRecord(0, QStringLiteral("A"), 0), deviceRecord(2, QStringLiteral("C"), 1)});
        devices().devicesBox()->put(qint64(1), Json("not a record"));
        // The file is changed through a connection with a name of its own, which leaves the
        // application's default connection alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(devicesFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Forty zero bytes take the place of the sealed value for key 2; the row itself stays, so
        // the key is still listed while its value no longer opens.
        QVERIFY(q.exec(QStringLiteral("UPDATE entries SET value = zeroblob(40) WHERE key = 2")));
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QCOMPARE(ids(devices().allDevices), QList<qint64>{0});
        QVERIFY(log.lines().filter(QStringLiteral("Error parsing device item: ")).size() >= 2);
        // The two bad values end differently: the one that opens stays in the box, and the damaged
        // one is gone from it and is found only in the file that was kept.
        QVERIFY(devices().devicesBox()->get(qint64(1)).has_value());
        QVERIFY(!devices().devicesBox()->get(qint64(2)).has_value());
        QVERIFY(devices().damagedListNoticeShown.value());
        // The count covers ids 0 and 2. The value under id 1 opened but is no device, so it is not
        // among the two.
        QVERIFY2(devices().damagedListNotice.startsWith(QStringLiteral("Your device list was damaged; 1 of its 2 devices were read.")),
                 qPrintable(devices().damagedListNotice));
        const std::vector<KvStoredEntry> kept = KvStore::storedReaderOfFile(DeviceData::kDevicesBox, devices().damagedListFile)();
        // The kept file still has the entries 0, 1 and 2, the damaged one included, so nothing is
        // lost by setting the list up again.
        QCOMPARE(kept.size(), size_t(3));
        // A device added takes an id after the one that no longer opens.
        DeviceItem added = deviceRecord(-1, QStringLiteral("D"), 2);
        QVERIFY(kelzo::test::waitTask(devices().insertDevice(added)));
        // The highest readable device is 0, but 1 and 2 were in use, so the count goes on with 3.
        QCOMPARE(added.id.get(), qint64(3));
    }

    // A short list and a long one (read on other threads) load alike: every
    // readable record, each unreadable value logged and skipped; a long one
    // also when the pool has a single thread (a machine with one processor).
    void listsOfAnyLengthLoadInKeyOrder_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("poolThreads"); // 0: as the machine gives
        QTest::newRow("short") << 12 << 0;
        QTest::newRow("long") << 900 << 0;
        QTest::newRow("long, one pool thread") << 900 << 1;
    }
    void listsOfAnyLengthLoadInKeyOrder()
    {
        QFETCH(int, records);
        QFETCH(int, poolThreads);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int machineThreads = pool->maxThreadCount();
        // The pool is shared by the whole process, and a failed check leaves the function early,
        // so the old thread count is put back by a guard and not by a last line.
        const auto restore = qScopeGuard([pool, machineThreads] { pool->setMaxThreadCount(machineThreads); });
        if (poolThreads > 0)
            pool->setMaxThreadCount(poolThreads);
        QList<DeviceItem> items;
        QList<qint64> readable;
        for (int i = 0; i < records; ++i) {
            // The orders run against the ids: of 12 records, id 0 has order 12 and id 11 has order
            // 1. A list in which the order was mixed up with the key would not go unnoticed by the
            // code that looks for id 0.
            items << deviceRecord(i, QStringLiteral("Device %1").arg(i), records - i);
            // One bad value lies near the start and one near the end, at 3 and 10 of 12 or at 3
            // and 898 of 900, so that more than one stretch of a long list meets one.
            if (i != 3 && i != records - 2)
                readable << i;
        }
        storeMany(items);
        devices().devicesBox()->put(qint64(3), Json("not a record"));
        // An array is a second kind of wrong value beside the text above: valid Json, but with no
        // fields to read.
        devices().devicesBox()->put(qint64(records - 2), Json::array());
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        QList<qint64> loaded = ids(devices().allDevices);
        // The loaded list is in list order, here the reverse of the ids, so it is sorted before
        // being compared with the ids in rising order.
        std::sort(loaded.begin(), loaded.end());
        QCOMPARE(loaded, readable);
        QCOMPARE(log.lines().filter(QStringLiteral("Error parsing device item: ")).size(), 2);
        // The device is looked up by id, because id 0 has the highest order and stands last in the
        // list. Its password shows that the value was opened whole.
        const DeviceItem &first = *std::find_if(devices().allDevices.cbegin(), devices().allDevices.cend(),
                                                [](const DeviceItem &d) { return d.id.get() == 0; });
        QCOMPARE(first.tag.get(), items.first().tag.get());
        QCOMPARE(first.password, items.first().password);
    }

    // Records the catalog does not know are kept (a newer peer may have sent
    // them) and marked; known ones are repaired.
    void catalogCheckKeepsUnknownModels()
    {
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(context().catalog().getAllProduct()));
        // Neither the kvId nor the model number is in the catalog, so there is nothing to repair
        // this record from; it has to stay as it is, with its id in catalogMismatches.
        DeviceItem unknown = deviceRecord(0, QStringLiteral("Future"), 0, QStringLiteral("999"), 99999);
        DeviceItem legacy = deviceRecord(1, QStringLiteral("Layout"), 1, QStringLiteral("10000"), 10002);
        legacy.displayName = QStringLiteral("old");
        store({unknown, legacy});
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        // A page saves the record after the check read the list: the repair
        // writes only the catalog's fields and keeps what the page saved.
        const QList<DeviceItem> readBefore = devices().allDevices;
        DeviceItem saved = legacy;
        saved.portnamelist = QStringLiteral("{\"inputs\":{}}");
        QVERIFY(kelzo::test::waitTask(devices().updateDevice(saved)));
        // The check gets the older list, in which the record has no saved port names, so writing
        // that copy back whole would undo the page's save.
        kelzo::test::waitTask(devices().checkDbEntries(readBefore, context().catalog().allProducts));
        QCOMPARE(devices().allDevices.at(1).portnamelist.get(), QStringLiteral("{\"inputs\":{}}"));
        QCOMPARE(ids(devices().allDevices), (QList<qint64>{0, 1}));
        QVERIFY(devices().catalogMismatches.contains(0));
        QVERIFY(!devices().catalogMismatches.contains(1));
        // The repair moves the old kvId 10000 to -2 first; the displayName is then the one the
        // catalog has for -2.
        QCOMPARE(devices().allDevices.at(1).kvId.get(), QStringLiteral("-2"));
        QCOMPARE(devices().allDevices.at(1).displayName.get(), context().catalog().byKvId(QStringLiteral("-2"))->displayName);
        QVERIFY(log.contains(QStringLiteral("checkDbEntries - Migrated kvId from 10000 to -2 for device 1")));
        QVERIFY(log.contains(QStringLiteral("checkDbEntries - Missing displayName has been added")));
        QVERIFY(!log.contains(QStringLiteral("Deleting device")));
    }

    // However many records the check reads, what it found is one line: a
    // line per sound record would flood the log at every start. Repairs are
    // still named, and written in one batch with one reload.
    void catalogCheckLogsOneSummaryLine_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("unknownModel");
        QTest::addColumn<int>("needingRepair");
        QTest::newRow("all correct") << 400 << 0 << 0;
        QTest::newRow("models not in the catalog") << 0 << 400 << 0;
        QTest::newRow("mixed, with repairs") << 300 << 300 << 60;
    }
    void catalogCheckLogsOneSummaryLine()
    {
        QFETCH(int, correct);
        QFETCH(int, unknownModel);
        QFETCH(int, needingRepair);
        QVERIFY(kelzo::test::waitTask(context().catalog().getAllProduct()));
        const std::optional<ProductItem> product = context().catalog().byKvId(QStringLiteral("719"));
        QVERIFY(product);
        QList<DeviceItem> records;
        for (int i = 0; i < correct + unknownModel + needingRepair; ++i) {
            // The records lie in three blocks. With 300, 300 and 60, ids 0 to 299 are correct, 300
            // to 599 have an unknown model and 600 to 659 have an old name.
            const bool unknown = i >= correct && i < correct + unknownModel;
            DeviceItem d = deviceRecord(i, QStringLiteral("Device %1").arg(i), i, product->kvId,
                                        unknown ? 99999 : product->id);
            // The fields taken from the catalog are set to its values, so that the name alone is
            // wrong in the last block and each such record gives one repair line.
            d.kvIdAlt = product->kvIdAlt;
            d.displayName = i >= correct + unknownModel ? QStringLiteral("old name") : product->displayName;
            records << d;
        }
        storeMany(records);
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
        const int versionBefore = devices().deviceListVersion.value();

        test::LogCapture log;
        kelzo::test::waitTask(devices().checkDbEntries(devices().allDevices, context().catalog().allProducts));
        const QStringList lines = log.lines().filter(QStringLiteral("checkDbEntries"));
        const QStringList repairLines = lines.filter(QStringLiteral("Missing displayName has been added"));
        QCOMPARE(repairLines.size(), needingRepair);
        // Once the lines naming repairs are taken off, exactly one is left, whether 400 or 660
        // records were checked.
        QCOMPARE(lines.size() - repairLines.size(), 1);
        const QString summary = lines.at(lines.size() - 1);
        // For the mixed row this reads "checked 660 devices: 300 correct, 60 repaired"; the 300 of
        // an unknown model count as neither and have their own part of the line.
        QVERIFY2(summary.contains(QStringLiteral("checked %1 devices: %2 correct, %3 repaired")
                                      .arg(records.size())
                                      .arg(correct)
                                      .arg(needingRepair)),
                 qPrintable(summary));
        // That part is there only when such records exist, so the row without them must not say
        // "kept 0".
        QCOMPARE(summary.contains(QStringLiteral("kept %1 whose model is not in this catalog").arg(unknownModel)),
                 unknownModel > 0);
        // The limit keeps the line from growing with the list, as it would if it named the ids of
        // 300 or 400 records.
        QVERIFY2(summary.size() < 300, qPrintable(summary));
        QCOMPARE(devices().catalogMismatches.size(), unknownModel);

        // One write and one reload for every repair together.
        QVERIFY(devices().deviceListVersion.value() - versionBefore <= 2);
        for (const DeviceItem &d : std::as_const(devices().allDevices))
            if (d.modelid.get() == product->id)
                QCOMPARE(d.displayName.get(), product->displayName);
    }

    void fallbackRefusesWrites()
    {
        fresh();
        // The retries stay, but with no wait between them, so the test reaches the fallback
        // without sitting through the delays.
        devices().openRetryDelaysMs = {0, 0, 0, 0};
        secrets().unavailable = true;
        QFile garbage(devicesFile());
        // Opening for writing empties the file first, so "junk" is all that it holds and it is no
        // database any more.
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("junk");
        garbage.close();
        open();
        QVERIFY(devices().storageFallbackMode.value());
        DeviceItem item = deviceRecord(-1, QStringLiteral("A"), 0);
        // In fallback mode the writes answer false instead of appearing to work and being lost at
        // the next start; the batch insert shows the same with an empty list and does not throw.
        QVERIFY(!kelzo::test::waitTask(devices().insertDevice(item)));
        QVERIFY(!kelzo::test::waitTask(devices().updateDevice(item)));
        QVERIFY(!kelzo::test::waitTask(devices().deleteDevice(0)));
        QVERIFY(kelzo::test::waitTask(devices().insertDevices({item})).isEmpty());
        // The load reports failure too, so a caller can tell an empty list that could not be read
        // from one that has no devices.
        QVERIFY(!kelzo::test::waitTask(devices().getAllDevice()));
        QVERIFY(devices().allDevices.isEmpty());
    }

    void demoListHasOneRecordPerModel()
    {
        QVERIFY(kelzo::test::waitTask(context().catalog().getAllProduct()));
        const auto demos = kelzo::test::waitTask(devices().getAllDemoDevice(context().catalog().allProducts));
        QCOMPARE(demos.size(), context().catalog().allProducts.size());
        QSet<QString> kinds;
        for (const DeviceItem &d : demos) {
            QCOMPARE(d.ipaddr.get(), kDemoAddress);
            kinds.insert(d.kvId);
        }
        // As many different kvIds as records means that no model appears twice; with the equal
        // count above, each product has exactly one.
        QCOMPARE(kinds.size(), demos.size());
        // Neighbours are compared by the catalog's modelName, which is the order of the demo list;
        // equal names are allowed.
        for (qsizetype i = 1; i < demos.size(); ++i)
            QVERIFY(context().catalog().byKvId(demos[i - 1].kvId)->modelName <= context().catalog().byKvId(demos[i].kvId)->modelName);
        // An empty product list does not give an empty demo list: the same number of records comes
        // back as with the full catalog.
        QVERIFY(kelzo::test::waitTask(devices().getAllDemoDevice({})).size() == demos.size());
    }
};

QTEST_GUILESS_MAIN(TestDeviceStore)
#include "tst_device_store.moc"
