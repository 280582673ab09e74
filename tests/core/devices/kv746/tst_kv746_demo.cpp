// The audio matrix of the demo: the device object reads its status stream and
// sends it commands over the connections it opens to a matrix, and finds the
// model's ports with what the record stored; a mix change in either command
// set is what the next read brings back.
#include "core/devices/kv746/demo_audio_matrix.h"
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv746;
using kelzo::test::waitTask;

class TestKv746Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Builds a device on the demo address without logging in, which is left to the test. The
    // stored port text must be in the item before restoreFromRecord() reads the record, and
    // initSettings() then completes the port map for the model.
    std::unique_ptr<Device> demoMatrix(const QString &kvId, const QString &stored = QString())
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::audioMatrixRecord(kvId, kDemoAddress);
        device->item.portnamelist = stored;
        device->restoreFromRecord();
        device->initSettings();
        return device;
    }

private Q_SLOTS:
    // The 16-port model is run with both command sets and the 8-port model with the element set.
    void readsTheDemo_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("commandSet");
        QTest::newRow("KV-746, element commands") << "746" << 16 << "tcp";
        QTest::newRow("KV-746, short commands") << "746" << 16 << "rs232";
        QTest::newRow("KV-737, element commands") << "737" << 8 << "tcp";
    }
    void readsTheDemo()
    {
        QFETCH(QString, kvId);
        QFETCH(int, ports);
        QFETCH(QString, commandSet);
        auto device = demoMatrix(kvId);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        // Shows that login on this address really chose the demo, so the reads below come from it.
        QVERIFY(dynamic_cast<DemoAudioMatrix *>(device->transport().demo()));
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->audioPorts(AudioSide::outputs).size(), ports);
        QCOMPARE(device->audioPorts(AudioSide::inputs).size(), ports);
        QVERIFY(device->audioPort(AudioSide::outputs, 2)->routes.isEmpty());

        device->setCommandSet(commandSet);
        // setMixLevel takes the input as a position from 0 and setMixed as a number from 1, so 3
        // here and 4 below mean the same input. The routes read back count from 0 as well, hence
        // 3.
        device->setMixLevel(2, 3, 40);
        QCOMPARE(waitTask(device->setMixed(2, 4, true)), std::nullopt);
        // Reading again before the check makes the result the demo's answer and not just the
        // device's own record of the change.
        waitTask(device->getAllSettings());
        QCOMPARE(device->audioPort(AudioSide::outputs, 2)->routes, QList<int>{3});
        QCOMPARE(waitTask(device->setMixed(2, 4, false)), std::nullopt);
        waitTask(device->getAllSettings());
        QVERIFY(device->audioPort(AudioSide::outputs, 2)->routes.isEmpty());
    }

    // The demo starts from the mixes the record kept.
    void startsFromTheRecord()
    {
        // The record holds a single output and no inputs; the other ports are filled in. Position
        // 5 of both lists belongs to input 6, at level 70.
        auto device = demoMatrix(QStringLiteral("746"),
                                 QStringLiteral(R"({"inputs":{},"outputs":{"1":{"name":"Hall","in":[5],)"
                                                R"("routingVol":[0,0,0,0,0,70,0,0,0,0,0,0,0,0,0,0]}}})"));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        // This read would clear the mix if the demo had started out empty.
        waitTask(device->getAllSettings());
        const std::optional<AudioPort> hall = device->audioPort(AudioSide::outputs, 1);
        QVERIFY(hall);
        QCOMPARE(hall->name, QStringLiteral("Hall"));
        QCOMPARE(hall->routes, QList<int>{5});
        QCOMPARE(device->mixLevel(1, 5), 70);
    }
};

QTEST_GUILESS_MAIN(TestKv746Demo)
#include "tst_kv746_demo.moc"
