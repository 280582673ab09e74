// The demo KV-759 (the demo list passes no device object): the page makes
// its own, which talks to the demo's switch; it routes, says that saving is
// not available in demo mode, and never stores the record.
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv759/device.h"
#include "peers/kv759/kv759_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv759/main_page.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QApplication>
#include <QtTest>

using namespace kelzo;
using kelzo::kv759::MainPage;
using kelzo::test::chipNamed;

// Takes the demo page through one visit in a main window: open it by route name with a null
// device, route an input to an output, ask for a save, and leave. The steps share one method
// because each needs the state left by the one before. At the end the device list is read back
// from the database and has to be empty.
class TestKv759DemoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRoutesLocallyAndStoresNothing()
    {
        applyTheme(*qApp);
        test::Sandbox sandbox;
        test::waitTask(sandbox.context().devices().initDatabase());
        DeviceItem record = test::kv759Record({kDemoAddress});
        MainWindow window(sandbox.context());
        window.resize(1024, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV759"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                                      {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr())}});
        // The navigator may hand back the page itself or a widget around it, and both cases are
        // covered. The QPointer turns null when the page is deleted, which the wait after pop()
        // relies on.
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        // The chips appear only after the page's own device has read its switch, so the taps have
        // to wait for them.
        QTRY_VERIFY(chipNamed(operation->outputs(), QStringLiteral("P12")));

        // The output is tapped first to choose the target, then the input to route to it.
        chipNamed(operation->outputs(), QStringLiteral("P12"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("P2"))->tap();
        QTRY_COMPARE(chipNamed(operation->outputs(), QStringLiteral("P12"))->source(), QStringLiteral("P2"));
        test::saveScreenshot(&window, QStringLiteral("kv759_demo"));

        test::waitTask(page->runMenuEntry(QStringLiteral("Save Configuration")));
        QCOMPARE(test::DevicePageFixture::overlayMessages(),
                 QStringList{QStringLiteral("Save configuration is not available in demo mode")});

        window.navigator()->pop();
        QTRY_VERIFY(!page);
        // Leaving the page is when a record would be written. Reading the list before any such
        // write has finished could find it empty just for being too early.
        test::waitTask(awaitPendingStandardDisposeWrite(sandbox.context()));
        QVERIFY(test::waitTask(sandbox.context().devices().getAllDevice()));
        QVERIFY(sandbox.context().devices().allDevices.isEmpty());
    }
};

QTEST_MAIN(TestKv759DemoPage)
#include "tst_kv759_demo_page.moc"
