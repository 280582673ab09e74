// The presentation system page on the demo address: the page's own device
// object reads the demo unit as it reads a unit, and the page shows its
// presenters and layout at the window sizes the program supports.
#include "core/data/device_data.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv708/main_page.h"
#include "ui/devices/kv708/online_devices.h"

#include <QtTest>

using namespace kelzo;

class TestKv708DemoPage : public QObject
{
    Q_OBJECT

    // The names of the online-device grid's tiles, in its order.
    static QStringList tileNames(QWidget *page)
    {
        QStringList names;
        if (auto *grid = page->findChild<kv708::OnlineDevicesGrid *>())
            for (const kv708::PresenterTile *tile : grid->tiles())
                names << tile->presenter().name;
        return names;
    }

private Q_SLOTS:
    void showsTheDemoRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void showsTheDemoRoom()
    {
        QFETCH(QSize, size);
        applyTheme(*qApp);
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        MainWindow window(sandbox.context());
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const DeviceItem record = test::presentationRecord(QString(kDemoAddress), QString(), QStringLiteral("709"));
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV709"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(record)}});
        QPointer<kv708::MainPage> page =
            qobject_cast<kv708::MainPage *>(top) ? qobject_cast<kv708::MainPage *>(top) : top->findChild<kv708::MainPage *>();
        QVERIFY(page);
        kv708::Device *device = page->device();
        QVERIFY(QTest::qWaitFor([&] {
            if (!device->pollingHeld())
                test::waitTask(device->getAllSettings());
            return device->presenters().size() == 4;
        }));
        QCOMPARE(device->screenLayoutId, 5);
        device->announce(DeviceChange::status);
        // The grid shows the buttons that are on.
        QTRY_COMPARE(tileNames(page), QStringList({"KV-RMD10", "KV-RMD13"}));
        test::settle(page);
        test::saveScreenshot(&window, QStringLiteral("kv708_demo_page_%1x%2").arg(size.width()).arg(size.height()));
    }
};

QTEST_MAIN(TestKv708DemoPage)
#include "tst_kv708_demo_page.moc"
