// The demo KV-736's page: its switches are the demo's, so a route changes
// the views at once and is read back from the demo, nothing goes to a
// network address, and the reboot is refused without being asked.
#include "core/devices/fabric/device.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/fabric/fabric_records.h"
#include "support/log_capture.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/fabric/main_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/matrix/routing_chip.h"

#include <QtTest>

using namespace kelzo;
using kelzo::fabric::MainPage;
using kelzo::test::chipNamed;
using kelzo::test::DevicePageFixture;

// The single slot runs as one sequence on one open page: the route made first is what the later
// read must keep, and the reboot check needs the page still open.
class TestFabricDemoPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routesLocallyAndRefusesReboot()
    {
        DevicePageFixture env;
        // QPointer turns null when the page is deleted, which the checks after the reboot and
        // after the pop rely on.
        QPointer<MainPage> page = env.open<MainPage>(test::fabricRecord(kDemoAddress, QStringLiteral("736")),
                                                     QStringLiteral("/MainPageKV736"));
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->outputs(), QStringLiteral("Output1")));
        auto *device = static_cast<fabric::Device *>(page->matrix());
        for (const vlanswitch::SwitchEntry &entry : device->switchEntries())
            QCOMPARE(entry.address, kDemoAddress);

        // Created before the taps so that the route's command is in it.
        test::LogCapture log;
        // The output is picked first; the tap on the input then routes it to the picked output.
        chipNamed(operation->outputs(), QStringLiteral("Output1"))->tap();
        chipNamed(operation->inputs(), QStringLiteral("Input2"))->tap();
        QTRY_COMPARE(chipNamed(operation->outputs(), QStringLiteral("Output1"))->source(), QStringLiteral("Input2"));
        QTRY_VERIFY(log.contains(QStringLiteral("Command sent successfully: http://999.999.999.999/switch.cgi?cmd=set")));
        // The next read of the demo's switches keeps the route.
        QTRY_VERIFY(!device->pollingHeld());
        // Waiting for the read to end lets the next line compare at once, without retrying.
        QVERIFY(test::waitTask(device->readSwitches()));
        QCOMPARE(chipNamed(operation->outputs(), QStringLiteral("Output1"))->source(), QStringLiteral("Input2"));
        // Checked after both the route and the read, so it covers the two.
        QVERIFY(!log.contains(QStringLiteral("QtNetwork")));

        test::waitTask(page->runMenuEntry(QStringLiteral("Reboot")));
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Reboot is not available in demo mode")));
        // A hold left behind by the refused reboot would keep the poll stopped.
        QVERIFY(!device->pollingHeld());
        QVERIFY(page);

        env.navigator()->pop();
        QTRY_VERIFY(!page);
        // The record's write can outlast the page, so it is awaited while env still exists.
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
    }
};

QTEST_MAIN(TestFabricDemoPage)
#include "tst_fabric_demo_page.moc"
