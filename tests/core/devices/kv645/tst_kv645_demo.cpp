// The KV-645 of the demo: the device object logs in, reads the status and
// posts its command lines as to a matrix, against the family's demo matrix in
// the process; what it sends comes back with the next poll.
#include "core/devices/kv645/demo_matrix.h"
#include "core/devices/kv645/device.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv645;
using kelzo::test::waitTask;

// A change the demo takes, and how the device shows it.
struct Kv645DemoChange {
    // Returns the device's own task, so the device has to live until that task has finished.
    std::function<QCoro::Task<Outcome>(Device &)> send;
    // Run twice, right after sending and again after a poll, so it must read only what holds in
    // both states.
    std::function<bool(const Device &)> check;
};
// Lets the struct travel through a QTest data column, which stores its values as QVariant. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Kv645DemoChange)

class TestKv645Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // Stops short of the login, unlike the helpers of the other two matrices, so each test checks
    // the login result itself.
    std::unique_ptr<Device> opened()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(kDemoAddress, QStringLiteral("645"));
        device->init();
        return device;
    }

private Q_SLOTS:
    void readsTheDemoMatrix()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        QVERIFY(dynamic_cast<DemoMatrix *>(device->transport().demo()));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        // List places count from 0 and feeds from 1: value(3) is output 4, showing input 4.
        QCOMPARE(device->outputPorts().value(3).feed, 4);
        QCOMPARE(device->outputPorts().value(7).name, QStringLiteral("Output8"));
        QCOMPARE(device->inputPorts().value(2).name, QStringLiteral("Input3"));
        QCOMPARE(device->presetList().presets.value(7).name, QStringLiteral("Preset8"));
        QVERIFY(device->switches().video[6]);
        QCOMPARE(device->settings["binary"]["name"]["currentEdid"][4],
                 Json("1920x1080P@60-444 HDR:None LPCM:2.0 QWB1234"));
        // An EDID slot may hold "Invalid"; the text is passed on as it is, and the list keeps its
        // place for it.
        QCOMPARE(device->settings["binary"]["name"]["edids"][7], Json("Invalid"));
    }

    void changesComeBack_data()
    {
        QTest::addColumn<Kv645DemoChange>("change");
        // Sends input 3 to output 1; at(0) and at(2) are list places, while the feed that comes
        // back is the number 3.
        QTest::newRow("route") << Kv645DemoChange{[](Device &d) { return d.routeOutputs({d.outputPorts().at(0)}, d.inputPorts().at(2)); }, [](const Device &d) { return d.outputPorts().at(0).feed == 3; }};
        // The setters count ports from 1 and the switch arrays from 0, so setVideo(5, false) is
        // looked up at video[4]. The three rows after this one follow the same rule.
        QTest::newRow("HDBT video") << Kv645DemoChange{[](Device &d) { return d.setVideo(5, false); }, [](const Device &d) { return !d.switches().video[4]; }};
        QTest::newRow("HDBT audio") << Kv645DemoChange{[](Device &d) { return d.setHdmiAudio(8, false); }, [](const Device &d) { return !d.switches().hdmiAudio[7]; }};
        QTest::newRow("de-embed") << Kv645DemoChange{[](Device &d) { return d.setDeEmbed(3, false); }, [](const Device &d) { return !d.switches().deEmbed[2]; }};
        QTest::newRow("audio embedding") << Kv645DemoChange{[](Device &d) { return d.setAudioEmbed(2, false); }, [](const Device &d) { return !d.switches().audioEmbed[1]; }};
        // The check is constant here and in the next row, so these two prove only that the demo
        // accepts the command.
        QTest::newRow("power over cable") << Kv645DemoChange{[](Device &d) { return d.setPowerOverCable(2, false); }, [](const Device &) { return true; }};
        QTest::newRow("preset saved") << Kv645DemoChange{[](Device &d) { return d.savePreset(2); }, [](const Device &) { return true; }};
        // All twelve names are handed over, but only output 6 gets a new one.
        QTest::newRow("port names")
            << Kv645DemoChange{[](Device &d) {
                   return d.setPortNames({"Input1", "Input2", "Input3", "Input4"},
                                         {"Output1", "Output2", "Output3", "Output4", "Output5", "Hall", "Output7", "Output8"});
               }, [](const Device &d) { return d.outputPorts().at(5).name == QLatin1String("Hall"); }};
        QTest::newRow("preset names") << Kv645DemoChange{[](Device &d) { return d.setPresetAliases(kelzo::test::presetNamesOf({"Show"})); }, [](const Device &d) { return d.presetList().presets.at(0).name == QLatin1String("Show"); }};
    }
    // What the device sends, the demo's matrix takes, and the next poll shows.
    void changesComeBack()
    {
        QFETCH(Kv645DemoChange, change);
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        const Outcome sent = waitTask(change.send(*device));
        QVERIFY2(sent.ok, qPrintable(sent.problem));
        // Tests the device's own view before any new poll; the same check after the poll tests
        // what the demo's matrix kept. A change that was shown but not stored would pass the first
        // and fail the second.
        QVERIFY(change.check(*device));
        waitTask(device->getAllSettings());
        QVERIFY(change.check(*device));
        // Even after a login and a change, the demo's unit must not count as a record of the
        // store.
        QVERIFY(!device->recordInStore());
    }
};

QTEST_GUILESS_MAIN(TestKv645Demo)
#include "tst_kv645_demo.moc"
