/*
 * Checks how devices get and keep their place in the list. The pure rules of DeviceListOrder are
 * tried on records made in memory; the other cases put records into the box, load them through
 * DeviceData and compare the list shown with the orders stored. A flag in the settings box decides
 * what a load does with the orders: without it they are renumbered from 0, with it only duplicates
 * are repaired. Tests that need gaps to survive set that flag before they load.
 */
#include "core/data/device_data.h"
#include "support/sandbox.h"
#include "core/app/app_context.h"
#include "support/wait_task.h"
#include "core/data/device_list_order.h"
#include "core/data/kv_store.h"
#include "device_test_records.h"
#include "support/memory_secret_store.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;
using test::deviceRecord;

namespace {
// Records with ids 0.. and the given orders.
QList<DeviceItem> withOrders(const QList<qint64> &orders)
{
    QList<DeviceItem> list;
    for (qsizetype i = 0; i < orders.size(); ++i)
        list << deviceRecord(i, QStringLiteral("d%1").arg(i), orders[i]);
    return list;
}
// Gives the ids or the orders of a list in the sequence it has, so one check can cover the sorting
// and another the numbers.
QList<qint64> field(const QList<DeviceItem> &list, bool ids)
{
    QList<qint64> out;
    for (const DeviceItem &d : list)
        out << (ids ? d.id.get() : d.listorder.get());
    return out;
}
// Reads the box in key order, not in list order: for records with ids 0, 1, 2 the value at index 1
// is the order of id 1, wherever that device is shown.
QList<qint64> storedOrders(DeviceData &store)
{
    QList<qint64> out;
    for (const KvEntry &e : store.devicesBox()->entries())
        out << (*e.value)["listorder"].get<qint64>();
    return out;
}
} // namespace

// load() puts the records straight into the box and then runs the normal load, so gaps and
// duplicate orders arrive there as the test gave them and no insert rule changes them first.
class TestDeviceListOrder : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT


    void load(const QList<DeviceItem> &records)
    {
        for (const DeviceItem &d : records)
            devices().devicesBox()->put(d.id.get(), d.toMap());
        QVERIFY(kelzo::test::waitTask(devices().getAllDevice()));
    }

private Q_SLOTS:
    void init()
    {
        start();
        kelzo::test::waitTask(devices().initDatabase());
    }
    void cleanup()
    {
        stop();
    }

    void pureRules()
    {
        QCOMPARE(DeviceListOrder::nextListOrder({}), 0);
        // Negative orders do not pull the next one below 0, and {0, 5} gives 6, one after the
        // highest and not the first gap.
        QCOMPARE(DeviceListOrder::nextListOrder(withOrders({-3, -1})), 0);
        QCOMPARE(DeviceListOrder::nextListOrder(withOrders({0, 5})), 6);
        QVERIFY(DeviceListOrder::isContiguousDense({}));
        // Dense means that the orders are exactly 0 to n-1, in whatever sequence the records
        // stand; {1, 2, 3} fails for its start and {0, 0, 1} for its duplicate.
        QVERIFY(DeviceListOrder::isContiguousDense(withOrders({2, 0, 1})));
        QVERIFY(!DeviceListOrder::isContiguousDense(withOrders({1, 2, 3})));
        QVERIFY(!DeviceListOrder::isContiguousDense(withOrders({0, 0, 1})));
        auto list = withOrders({3, 7, 9});
        QVERIFY(DeviceListOrder::densifyListOrder(list));
        QCOMPARE(field(list, false), (QList<qint64>{0, 1, 2}));
        // The return value tells whether anything was changed, so a second run on a dense list
        // reports false.
        QVERIFY(!DeviceListOrder::densifyListOrder(list));
        // Equal orders fall back to the id: ids 1 and 3 hold order 1 and ids 0 and 2 hold order 5,
        // which gives 1, 3, 0, 2.
        auto ties = withOrders({5, 1, 5, 1});
        DeviceListOrder::sortByListOrder(ties);
        QCOMPARE(field(ties, true), (QList<qint64>{1, 3, 0, 2}));
    }

    void updateRule_data()
    {
        QTest::addColumn<QList<qint64>>("orders"); // of records 0.., record 1 is saved
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<qint64>("result");
        // A requested 0 counts as a real move only if no other record holds 0; here record 0 does,
        // so record 1 keeps its 4. A request other than 0, as in the last row, is taken as it is.
        QTest::newRow("another holds 0: keeps 4") << QList<qint64>{0, 4} << qint64(0) << qint64(4);
        QTest::newRow("nobody at 0: moves") << QList<qint64>{3, 4} << qint64(0) << qint64(0);
        QTest::newRow("was first: stays") << QList<qint64>{1, 0} << qint64(0) << qint64(0);
        QTest::newRow("other order asked") << QList<qint64>{0, 4} << qint64(2) << qint64(2);
    }
    void updateRule()
    {
        QFETCH(QList<qint64>, orders);
        QFETCH(qint64, requested);
        QFETCH(qint64, result);
        const auto list = withOrders(orders);
        // The last argument is the order record 1 had before the save, which is the value to fall
        // back on.
        QCOMPARE(DeviceListOrder::resolveUpdateListOrder(list, 1, requested, orders[1]), result);
    }

    void firstLoadDensifiesOnce()
    {
        // Sorted by order and then id, {0, 5, 5, 2} gives ids 0, 3, 1, 2, which are renumbered 0
        // to 3. Read back by id, the box then holds 0, 2, 3, 1.
        load(withOrders({0, 5, 5, 2}));
        QCOMPARE(field(devices().allDevices, true), (QList<qint64>{0, 3, 1, 2}));
        QCOMPARE(field(devices().allDevices, false), (QList<qint64>{0, 1, 2, 3}));
        QCOMPARE(storedOrders(devices()), (QList<qint64>{0, 2, 3, 1}));
        QVERIFY(devices()._getListOrderDensifiedFlag());
        QCOMPARE(devices().settingsBox()->get(QStringLiteral("listorder_densified_v1")), Json("true"));
    }

    void laterLoadsOnlyRepairDuplicates_data()
    {
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<QList<qint64>>("stored");
        QTest::newRow("gaps stay") << QList<qint64>{0, 2, 5} << QList<qint64>{0, 2, 5};
        QTest::newRow("duplicates heal by id") << QList<qint64>{1, 1} << QList<qint64>{0, 1};
    }
    void laterLoadsOnlyRepairDuplicates()
    {
        QFETCH(QList<qint64>, orders);
        QFETCH(QList<qint64>, stored);
        // With the flag set the load takes the orders as already renumbered once: {0, 2, 5} stays
        // as it is, while {1, 1} becomes 0 for id 0 and 1 for id 1.
        devices()._setListOrderDensifiedFlag();
        load(withOrders(orders));
        QCOMPARE(storedOrders(devices()), stored);
    }

    void manualOrderPutsHiddenRemotesAfterRows()
    {
        devices()._setListOrderDensifiedFlag();
        auto a = deviceRecord(0, QStringLiteral("A"), 0);
        auto b = deviceRecord(1, QStringLiteral("B"), 1, QStringLiteral("-10"), 10010);
        auto c = deviceRecord(2, QStringLiteral("C"), 2);
        auto d = deviceRecord(3, QStringLiteral("D"), 3);
        auto hub = deviceRecord(4, QStringLiteral("Hub"), 4, QStringLiteral("-13"), 10013);
        // The hub names id 1 as a member, which makes B a hidden remote: it has no row of its own
        // to drag, so a reorder has to find a place for it.
        hub.data = QStringLiteral(R"({"memberIds":[1]})");
        load({a, b, c, d, hub});
        const int version = devices().deviceListVersion.value();
        // Two reorders in a row: the second works on what the first left.
        auto first = devices().applyManualHomeOrder({c, a});
        // Both reorders are started before either is waited for, so this one is asked for while
        // the first may still be at work.
        auto second = devices().applyManualHomeOrder({hub, c});
        kelzo::test::waitTask(std::move(first));
        kelzo::test::waitTask(std::move(second));
        // After the first: C0 A1 B2 D3 Hub4; the second puts Hub, C first, then B hidden, then A, D.
        QCOMPARE(field(devices().allDevices, true), (QList<qint64>{4, 2, 1, 0, 3}));
        // By id the orders are A 3, B 2, C 1, D 4 and Hub 0.
        QCOMPARE(storedOrders(devices()), (QList<qint64>{3, 2, 1, 4, 0}));
        QCOMPARE(devices().deviceListVersion.value(), version + 2);
    }

    // A reorder made from a list that still shows a device whose delete
    // has not reached the list (its reload shared a load that read before
    // the delete) stores the other orders and leaves the device deleted.
    void reorderBehindADeleteLeavesItDeleted()
    {
        devices()._setListOrderDensifiedFlag();
        load(test::gappedDeviceRecords());
        constexpr qint64 kDeleted = 12;
        // Removing the record from the box directly leaves the loaded list as it was, so the rows
        // below still name the deleted device.
        devices().devicesBox()->remove(kDeleted);
        QList<DeviceItem> rows = devices().allDevices;
        std::reverse(rows.begin(), rows.end());
        kelzo::test::waitTask(devices().applyManualHomeOrder(rows));
        QVERIFY(!devices().devicesBox()->get(kDeleted));
        QVERIFY(!field(devices().allDevices, true).contains(kDeleted));
        QCOMPARE(storedOrders(devices()).size(), test::gappedDeviceIds().size() - 1);
        // Reversing the rows puts id 60 first, so its order 0 shows that the rest of the reorder
        // was stored despite the missing device.
        QCOMPARE(devices().devicesBox()->get(qint64(60)).value()["listorder"], 0);
    }

    void updateListOrderNeedsTheBox()
    {
        fresh();
        // After fresh() the box is not open. An empty list has nothing to write and returns before
        // the box is needed; a list with one record throws.
        devices().updateListOrder({});
        QVERIFY_THROWS_EXCEPTION(KelzoException, devices().updateListOrder(withOrders({0})));
    }
};

QTEST_GUILESS_MAIN(TestDeviceListOrder)
#include "tst_device_list_order.moc"
