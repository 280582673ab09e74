// Changing an output's mix through the device against the fake matrix: the
// mix holds each input once whatever the screen showed, the command follows
// the options' command set, and a change the matrix refused is put back.
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv746;
using test::FakeAudioMatrix;
using test::waitTask;

class TestKv746MixPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // before and after hold inputs counted from 0, while the input column counts from 1 as
    // setMixed takes it. The changed output is always output 1, which is row 100 in the element
    // syntax.
    void mixChanges_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QByteArray>("command");
        // Input 4 is position 3, which is already there, so the list stays as it is; the whole row
        // is sent all the same.
        QTest::newRow("an input already in the mix is not listed twice")
            << "tcp" << QList<int>{3} << 4 << true << QList<int>{3} << QByteArray("<HMmx no=\"100\"><In no=\"3\">0</In></HMmx>\n");
        // Input 2 adds position 1 to 4 and 0, and both the stored list and the row come out as 0,
        // 1, 4.
        QTest::newRow("the element syntax keeps the mix ascending")
            << "tcp" << QList<int>{4, 0} << 2 << true << QList<int>{0, 1, 4}
            << QByteArray("<HMmx no=\"100\"><In no=\"0\">0</In><In no=\"1\">0</In><In no=\"4\">0</In></HMmx>\n");
        // The short form names just the change and counts both ports from 1: position 3 leaves the
        // list as in 4.
        QTest::newRow("the short syntax takes one input out")
            << "rs232" << QList<int>{0, 3} << 4 << false << QList<int>{0} << QByteArray("s out 1 remove in 4!");
    }
    void mixChanges()
    {
        QFETCH(QString, set);
        QFETCH(QList<int>, before);
        QFETCH(int, input);
        QFETCH(bool, on);
        QFETCH(QList<int>, after);
        QFETCH(QByteArray, command);
        FakeAudioMatrix fake;
        QVERIFY(fake.listen());
        // Declared before the device so that it is destroyed after it, since the device works with
        // the sandbox's context.
        test::Sandbox sandbox;
        auto device = makeDevice(sandbox, fake);
        device->setCommandSet(set);
        setMix(*device, before);
        QCOMPARE(waitTask(device->setMixed(1, input, on)), std::nullopt);
        QCOMPARE(device->audioPort(AudioSide::outputs, 1)->routes, after);
        // The input keeps a list of its outputs too, and position 0 there is output 1. Both sides
        // must agree after the change.
        QCOMPARE(device->audioPort(AudioSide::inputs, input)->routes.contains(0), on);
        // The task can end before the fake has read the bytes, so the comparison is retried.
        QTRY_COMPARE(fake.commands(), QList<QByteArray>{command});
        QVERIFY(!device->pollingHeld());
    }

    void refusedChangeIsPutBack()
    {
        FakeAudioMatrix fake;
        QVERIFY(fake.listen());
        test::Sandbox sandbox;
        auto device = makeDevice(sandbox, fake);
        setMix(*device, {0});
        // Closed only after the device has taken its port, so the connection attempt itself fails.
        fake.close();
        const std::optional<QString> problem = waitTask(device->setMixed(1, 2, true));
        QVERIFY(problem && problem->contains(QStringLiteral("could not be reached")));
        // Both sides go back: the output has its old mix and input 2 no longer lists the output.
        QCOMPARE(device->audioPort(AudioSide::outputs, 1)->routes, QList<int>{0});
        QVERIFY(device->audioPort(AudioSide::inputs, 2)->routes.isEmpty());
    }

private:
    // There is no login here. The fake must already be listening, because its port is copied now,
    // and initSettings() creates the port entries that setMix() writes into.
    static std::unique_ptr<Device> makeDevice(test::Sandbox &sandbox, const FakeAudioMatrix &fake)
    {
        auto device = std::make_unique<Device>(sandbox.context());
        device->item.kvId = QStringLiteral("746");
        device->item.ipaddr = QStringLiteral("127.0.0.1");
        device->matrixPort = fake.port();
        device->restoreFromRecord();
        device->initSettings();
        return device;
    }
    static void setMix(Device &device, const QList<int> &inputs)
    {
        // Starting from an explicit array keeps an empty mix as [] and not null.
        Json list = Json::array();
        for (const int input : inputs)
            list.push_back(input);
        device.ports["outputs"]["1"]["in"] = list;
    }
};

QTEST_MAIN(TestKv746MixPeer)
#include "tst_kv746_mix_peer.moc"
