// A KV-735/736's Operation tab says "No active ports" only when its switches
// list no port on either side: a switch with inputs only, or outputs only,
// shows its chips without the notice.
#include "core/devices/fabric/device.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/framework/page_lifecycle.h"
#include "peers/fabric/fabric_records.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/fabric/main_page.h"
#include "ui/devices/framework/matrix_operation_tab.h"

#include <QLabel>
#include <QtTest>

using namespace kelzo;
using kelzo::fabric::MainPage;
using kelzo::test::DevicePageFixture;

class TestFabricEmptyNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticeOnlyWithoutAnyPort_data()
    {
        QTest::addColumn<QString>("keep");
        QTest::newRow("inputs only") << "access";
        QTest::newRow("outputs only") << "hybrid";
    }
    void noticeOnlyWithoutAnyPort()
    {
        QFETCH(QString, keep);
        // The demo's switch with the ports of the other side made management
        // ports (access to VLAN 1), which are neither inputs nor outputs.
        Json block = fabric::buildDemoSwitchSettings(28, 1);
        for (Json &record : block[fabric::kPortsPath.toStdString()]["ports"]) {
            if (record["mode"] != keep.toStdString()) {
                record["mode"] = "access";
                record["pvid"] = 1;
            }
        }
        Json stored = parseJson(test::fabricSwitchSettings({kDemoAddress}).toUtf8());
        stored["1"] = block;
        DevicePageFixture env;
        QPointer<MainPage> page = env.open<MainPage>(test::fabricRecord(kDemoAddress, QStringLiteral("736"), toJsonText(stored)),
                                                     QStringLiteral("/MainPageKV736"));
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        MatrixDevice *device = page->matrix();
        const bool inputs = keep == QLatin1String("access");
        QTRY_VERIFY(!(inputs ? device->inputPorts() : device->outputPorts()).isEmpty());
        QVERIFY((inputs ? device->outputPorts() : device->inputPorts()).isEmpty());
        auto *notice = operation->findChild<QLabel *>(QStringLiteral("noActivePorts"));
        QVERIFY(notice);
        test::settle(env.window());
        if (inputs)
            env.screenshot(QStringLiteral("fabric_operation_inputs_only"));
        QVERIFY(!notice->isVisible());
        QVERIFY(test::chipNamed(inputs ? operation->inputs() : operation->outputs(),
                                inputs ? QStringLiteral("Input1") : QStringLiteral("Output1")));

        env.navigator()->pop();
        QTRY_VERIFY(!page);
        test::waitTask(awaitPendingStandardDisposeWrite(env.context()));
    }
};

QTEST_MAIN(TestFabricEmptyNotice)
#include "tst_fabric_empty_notice.moc"
