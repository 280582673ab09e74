// Two application instances in one process keep their stores apart: what one
// writes, the other neither sees in memory nor reads back from its files.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "device_test_records.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using test::deviceRecord;

namespace {
// Both instances write under this same key, so a shared store would show one instance's value in
// the other.
const QString kKey = QStringLiteral("home_layout_mode");

// Tags keep the order of the list, so one comparison covers content, order and number of devices.
QStringList tags(const QList<DeviceItem> &list)
{
    QStringList out;
    for (const DeviceItem &d : list)
        out << d.tag.get();
    return out;
}
} // namespace

class TestTwoContexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesDoNotSeeEachOther()
    {
        // Each store takes its folder when it opens.
        test::Sandbox first;
        test::waitTask(first.context().devices().initDatabase());
        test::Sandbox second;
        test::waitTask(second.context().devices().initDatabase());
        DeviceData &a = first.context().devices();
        DeviceData &b = second.context().devices();
        AppData &settingsA = first.context().settings();
        AppData &settingsB = second.context().settings();
        // Both boxes must be open first; two stores that had failed to open would also look
        // separate.
        QVERIFY(a.hasDevicesBox() && b.hasDevicesBox());
        QVERIFY(first.path() != second.path());

        DeviceItem inFirst = deviceRecord(-1, QStringLiteral("Rack A"), 0);
        QVERIFY(test::waitTask(a.insertDevice(inFirst)));
        test::waitTask(settingsA.set(kKey, QStringLiteral("first")));

        // The list is read again from the store before it is checked, so the first instance's
        // device would show up here had it reached the second's files.
        QVERIFY(test::waitTask(b.getAllDevice()));
        QVERIFY(b.allDevices.isEmpty());
        QCOMPARE(test::waitTask(settingsB.get(kKey)), std::nullopt);

        DeviceItem inSecond = deviceRecord(-1, QStringLiteral("Rack B"), 0);
        QVERIFY(test::waitTask(b.insertDevice(inSecond)));
        test::waitTask(settingsB.set(kKey, QStringLiteral("second")));

        // The first list is read again after the second instance wrote. The second is not read
        // again, so its comparison below looks at what its own insert left in memory.
        QVERIFY(test::waitTask(a.getAllDevice()));
        QCOMPARE(tags(a.allDevices), QStringList{QStringLiteral("Rack A")});
        QCOMPARE(test::waitTask(settingsA.get(kKey)), QStringLiteral("first"));
        QCOMPARE(tags(b.allDevices), QStringList{QStringLiteral("Rack B")});
        QCOMPARE(test::waitTask(settingsB.get(kKey)), QStringLiteral("second"));
        // A change of one list is not announced to the other.
        const int versionB = b.deviceListVersion.value();
        // The id is taken from the record after the insert, so this relies on insertDevice()
        // having left the stored id in it. The version is noted just before, so only this delete
        // could change it.
        QVERIFY(test::waitTask(a.deleteDevice(inFirst.id.get())));
        QCOMPARE(b.deviceListVersion.value(), versionB);
        QCOMPARE(tags(b.allDevices), QStringList{QStringLiteral("Rack B")});
    }
};

QTEST_GUILESS_MAIN(TestTwoContexts)
#include "tst_two_contexts.moc"
