#include "core/data/device_data.h"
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

QStringList tags(const DeviceData &store)
{
    QStringList out;
    for (const DeviceItem &d : store.allDevices)
        out << QStringLiteral("%1:%2").arg(d.id.get()).arg(d.tag.get());
    out.sort();
    return out;
}

} // namespace

class TestSyncMerge : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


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
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "saboteur");
            db.setDatabaseName(KvStore::dataFilePath(context().paths().documents(), DeviceData::kDevicesBox));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER fail_write BEFORE INSERT ON entries WHEN NEW.key = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(id)));
            db.close();
        }
        QSqlDatabase::removeDatabase("saboteur");
    }

private Q_SLOTS:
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
        failWritesOf(15);
        r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::replaceAll));
        QCOMPARE(r.failed, 9);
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
        QTest::newRow("changed row updated, new row inserted")
            << op(SyncReceiveOperation::upsertKeepOthers)
            << QList<Json>{deviceMap(9, "Desk", 1, R"({"a":1})", "10.0.0.1"), deviceMap(9, "Fresh", 0)}
            << "inserted=1, updated=1, skipped=0, failed=0" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
        QTest::newRow("insert-only skips a present row")
            << op(SyncReceiveOperation::insertOnly)
            << QList<Json>{deviceMap(9, "Desk", 1, R"({"a":1})", "10.0.0.1"), deviceMap(9, "Fresh", 5)}
            << "inserted=1, updated=0, skipped=1, failed=0" << QStringList{"0:Rack", "1:Desk", "2:Fresh"};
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
        auto r = kelzo::test::waitTask(applySyncedDevices(devices(), incoming, SyncReceiveOperation::upsertKeepOthers, {},
                                                   [&] { return polls++ == 3; }));
        QCOMPARE(r.toUserMessage(), QString("Sync cancelled (upsert_keep_others): rolled back"));
        QCOMPARE(r.inserted, 3);
        QCOMPARE(r.failed, 7);
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));

        // The fifth new row cannot be written: none of them is.
        failWritesOf(6);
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

    void applyDuringLoadSeesWholeList()
    {
        // The apply matches against the stored rows, not the in-memory list
        // (here emptied while a reload is in flight), and inserts nothing again.
        auto load = devices().getAllDevice();
        devices().allDevices.clear();
        const auto r = kelzo::test::waitTask(applySyncedDevices(devices(), {deviceMap(5, "Desk", 1, QString(), "10.0.0.1")},
                                                         SyncReceiveOperation::upsertKeepOthers));
        QCOMPARE(r.skipped, 1);
        QCOMPARE(r.inserted, 0);
        kelzo::test::waitTask(std::move(load));
        QCOMPARE(tags(devices()), QStringList({"0:Rack", "1:Desk"}));
    }
};

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_sync_merge.moc"
