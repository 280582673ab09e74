// The KV-633 of the demo: the device object reads the status and posts its
// command lines as to a matrix, against the family's demo matrix in the process.
#include "core/devices/kv633/demo_matrix.h"
#include "core/devices/kv633/device.h"
#include "peers/sxmatrix/sx_records.h"
#include "support/preset_names.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv633;
using kelzo::test::waitTask;

// Each value picks two things in changesComeBack: the request the second switch sends and the
// state the check lambda expects. A new value needs a data row and a case in both switches;
// without a case in check the test fails on its final return false.
enum class Change { Route, RouteAll, Display, HdmiAudio, DeEmbed, Edid, PortNames, PresetNames };
Q_DECLARE_METATYPE(Change)

class TestKv633Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // The device comes back initialised but not logged in, so each test does the login itself. The
    // record has to be in place first, because the tests pass device->item to login.
    std::unique_ptr<Device> opened()
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::sxRecord(kDemoAddress, QStringLiteral("633"));
        device->init();
        return device;
    }
    // The cast gives null when the transport holds no demo or one of another type, so tests verify
    // the pointer before they use it.
    static DemoMatrix *demoOf(Device &device) { return dynamic_cast<DemoMatrix *>(device.transport().demo()); }

private Q_SLOTS:
    // The poll reads the demo's status as a matrix's reply.
    void readsTheDemoMatrix()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        QVERIFY(demoOf(*device));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        // List positions count from zero and feeds from one: value(3) is output 4, and it shows
        // input 1. Since value() gives a default entry when the list is too short, a poll that
        // brought nothing fails the comparison instead of stopping the run.
        QCOMPARE(device->outputPorts().value(3).feed, 1);
        QCOMPARE(device->inputPorts().value(2).name, QStringLiteral("Input3"));
        QCOMPARE(device->presetList().presets.value(7).name, QStringLiteral("Preset 8"));
        QCOMPARE(device->edidSlots().size(), kEdidSlots);
    }

    void changesComeBack_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("route") << Change::Route;
        QTest::newRow("route all") << Change::RouteAll;
        QTest::newRow("display") << Change::Display;
        QTest::newRow("hdmi audio") << Change::HdmiAudio;
        QTest::newRow("de-embed") << Change::DeEmbed;
        QTest::newRow("edid") << Change::Edid;
        QTest::newRow("port names") << Change::PortNames;
        QTest::newRow("preset names") << Change::PresetNames;
    }
    // What the device sends, the demo's matrix takes: the next poll shows it.
    void changesComeBack()
    {
        QFETCH(Change, change);
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        // The expected state is written once and asked for twice, after the request and after a
        // further poll. Route also looks at output 1, which the request leaves out and which must
        // stay on input 1.
        const auto check = [&device, change] {
            switch (change) {
            case Change::Route:
                return device->outputPorts().value(1).feed == 3 && device->outputPorts().value(0).feed == 1;
            case Change::RouteAll:
                return device->outputPorts().value(0).feed == 4 && device->outputPorts().value(3).feed == 4;
            case Change::Display:
                return !device->switches().display[2];
            case Change::HdmiAudio:
                return device->switches().hdmiAudio[1];
            case Change::DeEmbed:
                return device->switches().deEmbed[0];
            case Change::Edid:
                return device->inputEdids()[1] == 3;
            case Change::PortNames:
                return device->inputPorts().value(0).name == QLatin1String("Cam") && device->outputPorts().value(3).name == QLatin1String("Wall");
            case Change::PresetNames:
                return device->presetList().presets.value(1).name == QLatin1String("Show");
            }
            return false;
        };
        Outcome sent;
        switch (change) {
        case Change::Route:
            // value(1) is output 2 and value(2) is input 3, which is why check looks for feed 3 at
            // position 1.
            sent = waitTask(device->routeOutputs({device->outputPorts().value(1)}, device->inputPorts().value(2)));
            break;
        case Change::RouteAll:
            sent = waitTask(device->routeAllOutputs(device->inputPorts().value(3)));
            break;
        case Change::Display:
            // Switching the display on first makes the switch to off a real change, whatever state
            // the demo starts in. Displays are numbered from one here, so 3 is display[2] in
            // check.
            QVERIFY(waitTask(device->setDisplay(3, true)).ok);
            sent = waitTask(device->setDisplay(3, false));
            break;
        case Change::HdmiAudio:
            sent = waitTask(device->setHdmiAudio(2, true));
            break;
        case Change::DeEmbed:
            sent = waitTask(device->setDeEmbed(1, true));
            break;
        case Change::Edid:
            // This gives input 2 the EDID slot 3, read back as inputEdids()[1] == 3.
            sent = waitTask(device->setInputEdid(2, 3));
            break;
        case Change::PortNames:
            sent = waitTask(device->setPortNames({"Cam", "In2", "In3", "In4"}, {"Out1", "Out2", "Out3", "Wall"}));
            break;
        case Change::PresetNames:
            sent = waitTask(device->setPresetAliases(kelzo::test::presetNamesOf({"P1", "Show", "P3", "P4", "P5", "P6", "P7", "P8"})));
            break;
        }
        QVERIFY2(sent.ok, qPrintable(sent.problem));
        // This first check comes before the test asks for another poll, so the device has to show
        // the change once the request has returned.
        QVERIFY(check());
        // A device that starts again reads the same from the same demo.
        auto *demo = demoOf(*device);
        QVERIFY(demo);
        // The groups are copied before the poll and compared after it, which shows that reading
        // the status leaves the demo as it was. The second check would fail if the change lived in
        // the device alone and the poll brought back the demo's old value.
        const auto before = demo->status().groups;
        waitTask(device->getAllSettings());
        QVERIFY(check());
        QCOMPARE(demo->status().groups, before);
    }

    // The demo is read only: presets are refused, and nothing changes.
    void presetsAreRefused()
    {
        auto device = opened();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        // Both requests have finished before the loop looks at the first outcome. Besides ok being
        // false, refused has to be set, which marks a request that was turned down.
        for (const Outcome &outcome : {waitTask(device->savePreset(2)), waitTask(device->recallPreset(2))}) {
            QVERIFY(!outcome.ok);
            QVERIFY(outcome.refused);
            QCOMPARE(outcome.problem, QStringLiteral("Demo mode is read only"));
        }
    }
};

QTEST_GUILESS_MAIN(TestKv633Demo)
#include "tst_kv633_demo.moc"
