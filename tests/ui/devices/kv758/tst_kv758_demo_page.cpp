// The demo KV-758 (the demo list passes no device object): the page makes
// its own, which talks to the demo's switch; it routes, says that saving is
// not available in demo mode, and never stores the record.
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/kv758/main_page.h"
#include "ui/widgets/matrix/routing_chip.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace kelzo;
using kelzo::kv758::MainPage;
using kelzo::test::chipNamed;

namespace {

// The texts of the message bars now on show; a bar without a "messageText" label is left out.
QStringList overlayTexts()
{
    QStringList texts;
    for (QWidget *bar : overlayMessageBars())
        if (auto *label = bar->findChild<QLabel *>(QStringLiteral("messageText")))
            texts << label->text();
    return texts;
}

} // namespace

class TestKv758DemoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRoutesLocallyAndStoresNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void demoRoutesLocallyAndStoresNothing()
    {
        QFETCH(QSize, size);
        applyTheme(*qApp);
        test::Sandbox sandbox;
        // Awaited before anything else uses the context: the end of the test reads the device list
        // back from this database.
        test::waitTask(sandbox.context().devices().initDatabase());
        // The record lists no switches, yet the notice about missing ones has to stay hidden
        // below.
        DeviceItem record = test::kv758Record({}, QStringLiteral("admin"), kv758::kTestAddress);
        MainWindow window(sandbox.context());
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The "device" argument is there but holds a null pointer, as when the demo list opens the
        // page.
        QWidget *top = window.navigator()->pushNamed(QStringLiteral("/MainPageKV758"),
                                                     {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                                      {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr())}});
        // The navigator may return the page itself or a widget around it, so both are tried. The
        // QPointer later shows when the page is gone.
        QPointer<MainPage> page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        QVERIFY(page);
        QVERIFY(page->noSwitchNotice()->isHidden());
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QCOMPARE(operation->outputs()->chips().size(), 23);
        QCOMPARE(operation->inputs()->chips().size(), 23);

        // The output is tapped first and only picked by that; the tap on the input then routes P2
        // to P30.
        chipNamed(operation->outputs(), QStringLiteral("P30"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("P2"))->tap();
        // The chip is looked up again on each try, so the check does not hold on to one that a
        // redraw replaced.
        QTRY_COMPARE(chipNamed(operation->outputs(), QStringLiteral("P30"))->source(), QStringLiteral("P2"));
        test::saveScreenshot(&window, QStringLiteral("kv758_demo_%1x%2").arg(size.width()).arg(size.height()));

        test::waitTask(page->runMenuEntry(QStringLiteral("Save Configuration")));
        // The whole list is compared, so any further message on show, such as an error from the
        // routing, fails the test too.
        QCOMPARE(overlayTexts(), QStringList{QStringLiteral("Save configuration is not available in demo mode")});

        window.navigator()->pop();
        QTRY_VERIFY(!page);
        // Closing a page can leave a write of its record pending. Without this wait the empty list
        // below could just mean that the write had not happened yet.
        test::waitTask(awaitPendingStandardDisposeWrite(sandbox.context()));
        // The result is checked as well, because a failed read could also leave the list empty.
        QVERIFY(test::waitTask(sandbox.context().devices().getAllDevice()));
        QVERIFY(sandbox.context().devices().allDevices.isEmpty());
    }
};

QTEST_MAIN(TestKv758DemoPage)
#include "tst_kv758_demo_page.moc"
