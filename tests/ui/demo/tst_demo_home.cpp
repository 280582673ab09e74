/*
 * Opens the demo list from the home page and checks its order, its row labels and what pressing a
 * sample does. The rows are found by object name, demo_device_N, where N is the sample's index in
 * the controller's demoDevices, so the list and the widgets can be compared one by one. Samples
 * load first and rows appear later, which is why the tests wait for each separately.
 */
#include "support/log_capture.h"
#include "ui/app/app_pages.h"
#include "ui/demo/demo_home_page.h"
#include "ui/demo/demo_list.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

using namespace kelzo;

class TestDemoHome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensSamplesOfflineWithoutLogin()
    {
        test::HomeFixture home;
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        HomePageDemoController *controller = demo->controller();
        // In kvId number order, and every sample is at the demo address.
        qint64 previous = std::numeric_limits<qint64>::min();
        for (const DeviceItem &d : controller->demoDevices) {
            // Compared as numbers, since as text "-10" would come before "-21". Equal neighbours
            // pass.
            QVERIFY(d.kvId.get().toLongLong() >= previous);
            previous = d.kvId.get().toLongLong();
            QCOMPARE(d.ipaddr.get(), kDemoAddress);
        }
        QTRY_VERIFY(demo->findChild<ProductListTile *>(QStringLiteral("demo_device_0")));
        QTRY_VERIFY(demo->findChild<ProductListTile *>(QStringLiteral("demo_device_0"))->isVisible());
        // Retried, as a row can be visible before the layout gives it its final height.
        QTRY_COMPARE(demo->findChild<ProductListTile *>(QStringLiteral("demo_device_0"))->height(), 82);
        test::saveScreenshot(home.window(), QStringLiteral("demo_home"));

        auto *row = test::demoRow(demo, QStringLiteral("719"));
        QVERIFY(row);
        QVariantMap args;
        home.navigator()->overrideBuilder(QStringLiteral("/MainPageKV719"), [&args](AppContext &, const QVariantMap &a) -> QWidget * {
            args = a;
            return new QLabel(QStringLiteral("device page"));
        });
        // Starts after the list has loaded and before the click, so that it covers what the tap
        // causes.
        test::LogCapture log;
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(120, 20));
        // Replaced while args, which the builder holds by reference, is still alive.
        home.navigator()->overrideBuilder(QStringLiteral("/MainPageKV719"), {});
        QCOMPARE(home.navigator()->topRouteName(), QStringLiteral("/MainPageKV719"));
        QCOMPARE(args.value(QStringLiteral("deviceItem")).value<DeviceItem>().kvId.get(), QStringLiteral("719"));
        // The page is handed the sample's record but a null device object.
        QVERIFY(!args.value(QStringLiteral("device")).value<DeviceObjectPtr>());
        QVERIFY(!log.contains(QStringLiteral("loginSwitch(")));
        QVERIFY(overlayMessageBars().isEmpty());
        home.navigator()->pop();
        // The very same page instance must come back, not a new demo list.
        QCOMPARE(home.navigator()->top(), demo);
        // The list reloads after the tap and writes nothing to the store.
        QTRY_VERIFY(demo->findChild<ProductListTile *>(QStringLiteral("demo_device_0")));
        // Waits for getAllDevice() so that allDevices is judged after a load and not before one.
        QVERIFY(test::waitTask(home.devices().getAllDevice()));
        QVERIFY(home.devices().allDevices.isEmpty());
    }

    // Every row names its model once, in kvId number order (the other kinds,
    // with their negative ids, before the maker's models), at the smallest
    // window and a wide one.
    void eachModelNamedOnce()
    {
        test::HomeFixture home;
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        const QList<DeviceItem> samples = demo->controller()->demoDevices;
        // Waits for the row with the highest index; the loop then looks up the others without
        // waiting.
        QTRY_VERIFY(demo->findChild<ProductListTile *>(QStringLiteral("demo_device_%1").arg(samples.size() - 1)));
        QStringList models;
        for (int i = 0; i < samples.size(); ++i) {
            auto *row = demo->findChild<ProductListTile *>(QStringLiteral("demo_device_%1").arg(i));
            QVERIFY(row);
            const QString model = row->findChild<QLabel *>(QStringLiteral("modelName"))->text();
            const QString number = row->findChild<QLabel *>(QStringLiteral("kvName"))->text();
            QVERIFY2(model != number, qPrintable(model));
            // The number label is empty or KV- with the kvId. With the check above, a row whose
            // model name is already "KV-612" must leave it empty, so the number is not shown
            // twice.
            QCOMPARE(number.isEmpty() || number == QStringLiteral("KV-") + samples[i].kvId.get(), true);
            models << model;
        }
        QCOMPARE(models.first(), QStringLiteral("Vizio"));
        QCOMPARE(samples.first().kvId.get(), QStringLiteral("-21"));
        QVERIFY(models.indexOf(QStringLiteral("Layout Device")) < models.indexOf(QStringLiteral("KV-612")));
        QCOMPARE(models.last(), QStringLiteral("KV-759"));
        for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
            home.window()->resize(size);
            // Lets the resize reach the layout before the picture is taken.
            QCoreApplication::processEvents();
            test::saveScreenshot(home.window(), QStringLiteral("demo_home_%1x%2").arg(size.width()).arg(size.height()));
        }
    }

    void detailsOfAKindOutsideTheCatalogOpensNothing()
    {
        test::HomeFixture home;
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        page->controller()->onPressDemo();
        auto *demo = qobject_cast<DemoHomePage *>(home.navigator()->top());
        QVERIFY(demo);
        QTRY_VERIFY(!demo->controller()->demoDevices.isEmpty());
        const int depth = home.navigator()->depth();
        // Calls the page's handler directly for each kind with a negative id instead of clicking
        // its row, because a row click opens a device page.
        for (const DeviceItem &d : demo->controller()->demoDevices)
            if (d.kvId.get().startsWith(QLatin1Char('-')))
                demo->onPressed(d);
        // One check after the loop is enough: a page left open by any of the calls would have
        // raised the depth.
        QCOMPARE(home.navigator()->depth(), depth);
    }
};

QTEST_MAIN(TestDemoHome)
#include "tst_demo_home.moc"
