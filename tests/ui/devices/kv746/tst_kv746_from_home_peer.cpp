// KV-746 and KV-737 records opened as the home list opens them (the login
// dispatch, then the route) against the fake matrix on its own port 3433:
// the page reads the matrix into the grid, polls it only while auto refresh
// is on, and leaving the page ends the poll and stores the record.
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/ui/text_fit.h"
#include "support/ui/device_page_fixture.h"
#include "ui/devices/kv746/main_page.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/devices/kv746/table_widget.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;
using test::DevicePageFixture;
using test::FakeAudioMatrix;

class TestKv746FromHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openedReadsPollsAndStores_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("count");
        QTest::newRow("KV-746") << "746" << 16;
        QTest::newRow("KV-737") << "737" << 8;
    }

    void openedReadsPollsAndStores()
    {
        QFETCH(QString, kvId);
        QFETCH(int, count);
        FakeAudioMatrix fake(count, count);
        if (!fake.listen(kMatrixPort))
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        fake.mix[0] = {{0, 0}};
        fake.mix[2] = {{0, -6}, {3, 0}};
        fake.mix[count - 1] = {{count - 1, 6}};
        fake.volumes[101] = 3;

        DevicePageFixture f(QSize(1024, 700));
        const DeviceItem record = test::audioMatrixRecord(kvId);
        QPointer<MainPage> page = f.open<MainPage>(record, QStringLiteral("/MainPageKV") + kvId);
        QVERIFY(page);
        // A record without saved settings opens on the group "All".
        QCOMPARE(page->tabLabels(), (QStringList{"Matrix", "All"}));
        QCOMPARE(page->selectedTab(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(page->firstPullDone(), 10000);
        QCOMPARE(page->device()->inputCount(), count);
        QCOMPARE(page->device()->ports["outputs"]["2"]["vol"][1], Json(3));

        page->selectTab(0);
        QTRY_VERIFY(page->routingPage());
        TableWidget *grid = page->routingPage()->table();
        QCOMPARE(grid->columns().size(), count);
        QCOMPARE(grid->rows().size(), count);
        QVERIFY(grid->isOn(3, 1) && grid->isOn(3, 4) && !grid->isOn(3, 2));
        QVERIFY(grid->isOn(count, count));
        QCOMPARE(page->routingPage()->strips()->strips().size(), count);
        QCOMPARE(fake.statusReads(), 1);
        f.screenshot(QStringLiteral("kv%1_matrix_%2x%2").arg(kvId).arg(count));
        // Every output's name shows whole, in the grid and over its level strip.
        KELZO_VERIFY_TEXT_FITS(page->routingPage());

        // Polling starts only with auto refresh on: until then no poll runs.
        QVERIFY(!page->device()->time);
        test::settle(page);
        QCOMPARE(fake.statusReads(), 1);
        QVERIFY(page->menuLabels().contains(QStringLiteral("Auto Refresh")));
        test::waitTask(page->runMenuEntry(QStringLiteral("Auto Refresh")));
        QVERIFY(page->device()->time);
        QTRY_VERIFY_WITH_TIMEOUT(fake.statusReads() >= 2, 12000);

        // Leaving the page ends the poll and stores the record.
        const QPointer<QTimer> poll = page->device()->time;
        QVERIFY(f.navigator()->pop());
        QTRY_VERIFY(!page);
        QTRY_VERIFY(!poll);
        const int reads = fake.statusReads();
        test::settle();
        QCOMPARE(fake.statusReads(), reads);
        const DeviceItem stored = f.stored(record.id.get());
        const Json settings = Json::parse(stored.savemodelist.get().toStdString());
        QCOMPARE(settings["settings"]["autoRefresh"], Json(true));
        QCOMPARE(settings["settings"]["lastViewedPageIndex"], Json(0));
        const Json ports = Json::parse(stored.portnamelist.get().toStdString());
        QCOMPARE(ports["outputs"]["3"]["in"], Json::array({0, 3}));
        QCOMPARE(int(ports["inputs"].size()), count);
    }

    void tallWindowTurnsTheInputNames()
    {
        FakeAudioMatrix fake;
        if (!fake.listen(kMatrixPort))
            QSKIP("the matrix port 3433 cannot be bound on loopback here");
        DevicePageFixture f(QSize(800, 1000));
        QPointer<MainPage> page = f.open<MainPage>(test::audioMatrixRecord(QStringLiteral("746")), QStringLiteral("/MainPageKV746"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->firstPullDone(), 10000);
        page->selectTab(0);
        QTRY_VERIFY(page->routingPage());
        QTRY_VERIFY(page->routingPage()->table()->headersTurned());
        f.screenshot(QStringLiteral("kv746_matrix_tall"));
        f.resize(QSize(1000, 800));
        QTRY_VERIFY(!page->routingPage()->table()->headersTurned());
    }
};

QTEST_MAIN(TestKv746FromHome)
#include "tst_kv746_from_home_peer.moc"
