// The KV-661 family's matrix of the demo: the device object logs in to it and
// reads it over the same requests it sends a matrix, and finds every port of
// its model with the numbers as names and nothing routed; a route it makes
// is what the next read brings back.
#include "core/devices/kv661/demo_matrix.h"
#include "core/devices/kv661/device.h"
#include "core/devices/kv661/parser.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv661;
using kelzo::test::FakeKv661Matrix;
using kelzo::test::waitTask;

class TestKv661Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

private Q_SLOTS:
    void readsTheDemo_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("ports");
        QTest::newRow("KV-661") << "661" << 18;
        QTest::newRow("KV-657") << "657" << 36;
        QTest::newRow("KV-664") << "664" << 80;
    }
    void readsTheDemo()
    {
        QFETCH(QString, kvId);
        QFETCH(int, ports);
        Device device(m_sandbox.context());
        const DeviceItem record = FakeKv661Matrix::record(kvId, QStringLiteral("999.999.999.999"));
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        QVERIFY(dynamic_cast<DemoMatrix *>(device.transport().demo()));
        waitTask(device.getAllSettings());
        QCOMPARE(device.reach(), DeviceReach::reachable);
        QCOMPARE(device.inputPorts().size(), ports);
        QCOMPARE(device.outputPorts().size(), ports);
        QCOMPARE(device.outputPorts().first().feed, -1);

        QVERIFY(waitTask(device.route(2, 5)));
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().at(1).feed, 5);
        QVERIFY(waitTask(device.allToNone()));
        waitTask(device.getAllSettings());
        QCOMPARE(device.outputPorts().at(1).feed, -1);
    }

    // What the demo does not keep (names and presets) it refuses, and the
    // user is told so.
    void presetsAreReadOnly()
    {
        Device device(m_sandbox.context());
        QCOMPARE(waitTask(device.login(FakeKv661Matrix::record(QStringLiteral("661"), QStringLiteral("999.999.999.999")))),
                 ConnResult::success);
        const Outcome loaded = waitTask(device.recallPreset(1));
        QVERIFY(loaded.problem.endsWith(QStringLiteral("Demo mode is read only")));
    }
};

QTEST_GUILESS_MAIN(TestKv661Demo)
#include "tst_kv661_demo.moc"
