// A layout device's record changed from a copy read before its open layout
// was saved: the other fields change, the newer layout text stays.
#include "core/add_edit/record_actions.h"
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "core/data/product_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/layout_model.h"
#include "device_test_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

// boxText reads the layout text from the stored record itself, so a test can tell what was written
// from what the list in memory shows.
class TestDeviceLayoutText : public QObject, protected test::RestartableSandbox
{
    Q_OBJECT

    QString boxText(qint64 id) { return devices().devicesBox()->get(id)->value("layoutData", QString()); }

private Q_SLOTS:
    // The catalog is loaded as well as the box, since the repair case takes the right displayName
    // from it.
    void init()
    {
        start();
        waitTask(devices().initDatabase());
        QVERIFY(waitTask(context().catalog().getAllProduct()));
    }
    void cleanup() { stop(); }

    void editOfAnOlderCopyKeepsTheNewerLayout_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("edit page save") << "edit";
        QTest::newRow("catalog repair of the list read at start") << "catalog";
    }
    void editOfAnOlderCopyKeepsTheNewerLayout()
    {
        QFETCH(QString, writer);
        // The id -1 asks insertDevice for a new one, which it puts into record. The displayName
        // "old" differs from the catalog's, so the repair has something to write.
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Lobby"), 0, QStringLiteral("-2"), 10002);
        record.displayName = QStringLiteral("old");
        layout::LayoutModel starter = layout::LayoutModel::empty();
        starter.lastModifiedEpochMs = 1000;
        record.layoutData = toJsonText(starter.toJson());
        QVERIFY(waitTask(devices().insertDevice(record)));
        const qint64 id = record.id.get();
        // This is a copy by value taken before the layout is saved, so it keeps the starter text
        // while the box moves on.
        const DeviceItem copy = devices().allDevices.first();

        // The open layout gets a second page and saves it.
        const auto document = context().layoutDocuments().open(id);
        QVERIFY(document->addPage(QStringLiteral("Second")));
        QVERIFY(waitTask(document->save()));
        const QString newer = boxText(id);
        QVERIFY(newer.contains(QStringLiteral("Second")));
        // Without a real difference between the two texts, the checks at the end would pass even
        // if the old text had been written back.
        QVERIFY(newer != copy.layoutData.get());

        if (writer == QLatin1String("edit")) {
            DeviceItem edited = copy;
            edited.tag = QStringLiteral("Renamed");
            QVERIFY(waitTask(storeRecord(devices(), edited, EditMode::edit)));
            // The writer's own record takes the newer text too, so a second save from it would not
            // carry the old one.
            QCOMPARE(edited.layoutData.get(), newer);
            QCOMPARE(devices().allDevices.first().tag.get(), QStringLiteral("Renamed"));
        } else {
            // The old copy goes in as the list to check, as if the check had read it before the
            // layout was saved.
            waitTask(devices().checkDbEntries({copy}, context().catalog().allProducts));
            QCOMPARE(devices().allDevices.first().displayName.get(),
                     context().catalog().byKvId(QStringLiteral("-2"))->displayName);
        }
        // The box, the loaded list and the open document must agree: a reload that brought back
        // the starter text would show in one of them.
        QCOMPARE(boxText(id), newer);
        QCOMPARE(devices().allDevices.first().layoutData.get(), newer);
        QCOMPARE(document->layout().pages.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDeviceLayoutText)
#include "tst_device_layout_text.moc"
