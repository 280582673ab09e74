// The KV-612/613 page of a demo sample, opened as the demo home opens it:
// the sample's record and no device object. Its tabs show the demo switch,
// and a route made on the page shows at once and stays.
#include "core/data/device_data.h"
#include "core/devices/kv612/device.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv612/main_page.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace kelzo;

namespace {

// Takes the wanted sample from a sandboxed store, opens it by route in a MainWindow and then works
// on the device the page made for itself. The page has to fill the device's ports before the tabs
// are clicked and a route is made, so the test waits for the input count first. Ports are looked
// up by number, not by position in the list.
MatrixPort demoPort(const PortList &ports, int number)
{
    for (const MatrixPort &entry : ports) {
        if (entry.port == number)
            return entry;
    }
    // An unlisted number gives a default-constructed port, not a failure.
    return {};
}

} // namespace

class TestKv612DemoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void demoSample_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QSize>("size");
        QTest::newRow("612 800x600") << "612" << QSize(800, 600);
        QTest::newRow("613 1920x1080") << "613" << QSize(1920, 1080);
    }
    void demoSample()
    {
        QFETCH(QString, kvId);
        QFETCH(QSize, size);
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        const QList<DeviceItem> samples = test::waitTask(sandbox.context().devices().getAllDemoDevice({}));
        // The iterator points into samples, so that list must stay alive and unchanged while the
        // sample is used.
        const auto sample = std::find_if(samples.cbegin(), samples.cend(),
                                         [&kvId](const DeviceItem &d) { return d.kvId.get() == kvId; });
        QVERIFY(sample != samples.cend());
        QVERIFY(sample->isDemo());

        MainWindow window(sandbox.context());
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV") + kvId,
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(*sample)}});
        QVERIFY(top);
        // The pushed widget may be the page itself or a frame around it; both are accepted.
        auto *page = qobject_cast<kv612::MainPage *>(top) ? qobject_cast<kv612::MainPage *>(top)
                                                          : top->findChild<kv612::MainPage *>();
        QVERIFY(page);
        kv612::Device *device = page->device();
        // Also decides which output is routed below: number 12 on the 612 and 24 on the 613.
        const int inputs = kvId == QLatin1String("612") ? 11 : 23;
        QTRY_COMPARE(device->inputPorts().size(), inputs);
        const QString tag = QStringLiteral("kv612_demo_%1_%2x%3").arg(kvId).arg(size.width()).arg(size.height());
        const QList<QToolButton *> tabs = page->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^tab_")));
        QVERIFY(!tabs.isEmpty());
        for (QToolButton *tab : tabs) {
            tab->click();
            // mid(4) cuts the "tab_" that the search above matched, leaving the tab's own name for
            // the picture.
            test::saveScreenshot(&window, tag + QLatin1Char('_') + tab->objectName().mid(4).toLower());
        }

        const Outcome routed =
            test::waitTask(device->routeOutputs({demoPort(device->outputPorts(), inputs + 1)}, demoPort(device->inputPorts(), 0)));
        QVERIFY2(routed.ok, qPrintable(routed.problem));
        // Read without waiting, since the device must already show the new feed when the routing
        // task is done.
        QCOMPARE(demoPort(device->outputPorts(), inputs + 1).feed, 0);
        tabs.first()->click();
        test::saveScreenshot(&window, tag + QStringLiteral("_routed"));
        // Neither the tabs nor the route may have raised a message, although no real device stands
        // behind the page.
        QVERIFY(overlayMessageBars().isEmpty());
        // The sample is never written to the store.
        QVERIFY(test::waitTask(sandbox.context().devices().getAllDevice()));
        QVERIFY(sandbox.context().devices().allDevices.isEmpty());
    }
};

QTEST_MAIN(TestKv612DemoPage)
#include "tst_kv612_demo_page.moc"
