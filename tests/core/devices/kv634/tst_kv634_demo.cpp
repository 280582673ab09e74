// The KV-634 of the demo: the device object runs its login, poll and
// requests as for a matrix, against the family's demo matrix in the process.
#include "core/devices/kv634/demo_matrix.h"
#include "core/devices/kv634/device.h"
#include "core/devices/kv634/parser.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv634;
using kelzo::test::waitTask;

class TestKv634Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> opened()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(kDemoAddress, QStringLiteral("634"));
        return device;
    }
    static DemoMatrix *demoOf(Device &device) { return dynamic_cast<DemoMatrix *>(device.transport().demo()); }

private Q_SLOTS:
    // The login and the status go to the demo's matrix; what it reports is
    // what the device shows.
    void readsTheDemoMatrix()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        DemoMatrix *demo = demoOf(*device);
        QVERIFY(demo);
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->outputPorts().at(0).name, QStringLiteral("Out1"));
        QCOMPARE(device->inputPorts().at(7).name, QStringLiteral("In8"));
        QCOMPARE(device->outputPorts().at(5).feed, 6);
    }

    void changesReachTheDemoMatrix_data()
    {
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<QList<int>>("feeds");
        QTest::newRow("one output") << QList<int>{2} << QList<int>{1, 5, 3, 4, 5, 6, 7, 8};
        QTest::newRow("two outputs") << QList<int>{8, 1} << QList<int>{5, 2, 3, 4, 5, 6, 7, 5};
        QTest::newRow("all outputs") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << QList<int>(8, 5);
    }
    // Routes and names go to the demo's matrix, which keeps them: the next
    // poll reads them back.
    void changesReachTheDemoMatrix()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(QList<int>, feeds);
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        PortList picked;
        for (const int n : outputs)
            picked << device->outputPorts().at(n - 1);
        QVERIFY(waitTask(device->routeOutputs(picked, device->inputPorts().at(4))).ok);
        QStringList inputs, outputNames;
        for (int n = 1; n <= kPorts; ++n) {
            inputs << QStringLiteral("Cam%1").arg(n);
            outputNames << QStringLiteral("Wall%1").arg(n);
        }
        QVERIFY(waitTask(device->setPortNames(inputs, outputNames)).ok);
        QCOMPARE(demoOf(*device)->status()["o3name"], Json("Wall3"));
        waitTask(device->getAllSettings());
        QList<int> shown;
        for (const MatrixPort &output : device->outputPorts())
            shown << output.feed;
        QCOMPARE(shown, feeds);
        QCOMPARE(device->inputPorts().at(1).name, QStringLiteral("Cam2"));
        QCOMPARE(device->outputPorts().at(7).name, QStringLiteral("Wall8"));
    }

    // The demo's record is not the store's: it keeps no presets.
    void presetsAreReadOnly()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        for (const Outcome &outcome : {waitTask(device->savePreset(1)), waitTask(device->recallPreset(1))}) {
            QVERIFY(outcome.refused);
            QCOMPARE(outcome.problem, QStringLiteral("Demo is read only"));
        }
    }
};

QTEST_GUILESS_MAIN(TestKv634Demo)
#include "tst_kv634_demo.moc"
