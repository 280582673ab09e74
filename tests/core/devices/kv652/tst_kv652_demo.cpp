// The demo KV-652/653 as the program opens it: the family's session logs in
// to the demo's switches, reads their pages and posts their forms, and what
// the pages show is what the demo's switches hold.
#include "core/data/device_data.h"
#include "core/devices/framework/device_families.h"
#include "core/devices/kv652/demo_switches.h"
#include "core/devices/kv652/device.h"
#include "core/devices/kv652/page_scraping.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv652;
using kelzo::test::PoeSwitchSetup;
using kelzo::test::waitTask;

namespace {

// As the sample device list has it.
DeviceItem kv652DemoRecord(const QString &kvId, const Json &settings = Json(), const Json &ports = Json())
{
    // The model number goes in twice, as a number in modelid and as text in kvId, and kvId is what
    // opened() picks the family by. Null settings or ports become empty text here, because dump()
    // on a null Json would store the word "null" instead.
    Json map = {{"id", 9},
                {"tag", "Demo KV-" + kvId},
                {"ipaddr", "999.999.999.999"},
                {"username", "admin"},
                {"password", ""},
                {"modelid", kvId.toInt()},
                {"kvId", kvId},
                {"kvIdAlt", ""},
                {"displayName", "PoE Switch with Routing Wizard"},
                {"modenamelist", settings.is_null() ? std::string() : settings.dump()},
                {"portnamelist", ports.is_null() ? std::string() : ports.dump()},
                {"savemodelist", ""},
                {"data", ""},
                {"layoutData", ""},
                {"listorder", 9}};
    return DeviceItem::fromMap(map);
}

// Gives the demo's own state for one switch, so a test can compare it with what the device read
// from the pages. It throws when the transport has no DemoSwitches behind it: the QtTest macros
// return without a value, so they can't be used in a function that returns a reference.
const DemoSwitches::Unit &kv652DemoUnit(Device &device, const QString &host = kDemoAddress)
{
    auto *demo = dynamic_cast<DemoSwitches *>(device.transport().demo());
    if (!demo)
        throw std::runtime_error("the device has no demo");
    return demo->unit(host);
}

// Runs one full read. The summary has to be marked due before each pass, since a pass without the
// mark leaves the PoE summary page unread and the ports would go on showing their earlier state.
void kv652Poll(Device &device)
{
    device.markSummaryDue();
    waitTask(device.getAllSettings());
}

} // namespace

class TestKv652Demo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;

    // Made by the family's descriptor, as the login dispatch makes it.
    std::shared_ptr<Device> opened(const DeviceItem &record)
    {
        // The cast gives null when the factory makes another kind of device. That case and a
        // failed login both end as nullptr, which the tests turn into a failure with
        // QVERIFY(device).
        auto device = std::dynamic_pointer_cast<Device>(familyOf(record.kvId.get())->factory(m_sandbox->context()));
        if (!device || waitTask(device->login(record)) != ConnResult::success)
            return nullptr;
        // Login alone does not stand for a read, so one poll follows and the ports show the demo's
        // pages before a test looks at them.
        kv652Poll(*device);
        return device;
    }

private slots:
    // QtTest runs init and cleanup around every data row, so a port switched off in one row is on
    // again in the next.
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void poe_data()
    {
        QTest::addColumn<QString>("kvId");
        // "one": port 3 off; "batch": ports 1..4 off; "switch": every port
        // off, then port 2 on.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("on");
        QTest::newRow("652 as new: on") << "652" << "" << 1 << true;
        QTest::newRow("653 as new: port 48 on") << "653" << "" << 48 << true;
        QTest::newRow("one port off") << "652" << "one" << 3 << false;
        // The rows for a neighbouring port guard against a change that spills over: after port 3
        // goes off, port 4 has to stay on, and after the batch of 1 to 4, port 5 has to.
        QTest::newRow("one port off, the next stays") << "652" << "one" << 4 << true;
        QTest::newRow("batch off") << "653" << "batch" << 4 << false;
        QTest::newRow("batch leaves port 5") << "653" << "batch" << 5 << true;
        QTest::newRow("switch off") << "652" << "switch" << 24 << false;
        QTest::newRow("switch off, one back on") << "652" << "switch" << 2 << true;
    }
    void poe()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, change);
        QFETCH(int, port);
        QFETCH(bool, on);
        const std::shared_ptr<Device> device = opened(kv652DemoRecord(kvId));
        QVERIFY(device);
        QCOMPARE(device->portKeys().size(), kvId == QLatin1String("652") ? 24 : 48);
        if (change == QLatin1String("one")) {
            QVERIFY(waitTask(device->setPoe(3, false, 0)));
        } else if (change == QLatin1String("batch")) {
            // The last argument is the switch, counted from 0, while the ports are counted from 1.
            QVERIFY(waitTask(device->batchSetPoe({1, 2, 3, 4}, false, 0)));
        } else if (change == QLatin1String("switch")) {
            // The inner call changes the device's local state first and hands back the ports of
            // switch "1", which the batch then posts. With port 2 posted on again afterwards, port
            // 24 must read off and port 2 on.
            QVERIFY(waitTask(device->batchSetPoe(device->setLocalPoeOfSwitch(QStringLiteral("1"), false), false, 0)));
            QVERIFY(waitTask(device->setPoe(2, true, 0)));
        }
        // The changes above may also have touched the local state, so the pages are read again
        // before comparing; otherwise the test could pass on values that came from no switch.
        kv652Poll(*device);
        const PoePort shown = device->poePort(QString::number(port));
        QCOMPARE(shown.poeEnabled, on);
        QCOMPARE(shown.powerDraw, on);
        // The demo's list starts at 0, the port keys at 1: port 48 is entry 47.
        QCOMPARE(kv652DemoUnit(*device).poe.value(port - 1), on);
    }

    // The routing setup on a demo of two switches, each at its own address:
    // the VLANs are created on the demo's switches and read back from them,
    // and a route shows after the next read.
    void routing_data()
    {
        // Outputs and inputs are positions counted from 0 across both switches, not port numbers.
        // The outputs are ports 5 and 6 of switch 1 and port 7 of switch 2, so position 2 is that
        // port 7, whose key is 24 + 7 = 31. The inputs are port 2 of switch 1 and port 3 of switch
        // 2, at positions 0 and 1.
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("portKey");
        QTest::addColumn<QString>("inputs"); // as JSON
        QTest::newRow("output of switch 2 to input of switch 1") << QList<int>{2} << 0 << "31" << "[0]";
        QTest::newRow("output of switch 1 to input of switch 2") << QList<int>{0} << 1 << "5" << "[1]";
        QTest::newRow("nothing routed") << QList<int>{} << 0 << "6" << "[]";
    }
    void routing()
    {
        QFETCH(QList<int>, outputs);
        QFETCH(int, input);
        QFETCH(QString, portKey);
        QFETCH(QString, inputs);
        const QList<PoeSwitchSetup> setup{{QStringLiteral("10.0.0.1"), "admin", "admin", 24, {2}, {5, 6}},
                                          {QStringLiteral("10.0.0.2"), "admin", "admin", 24, {3}, {7}}};
        const std::shared_ptr<Device> device = opened(kv652DemoRecord("652"));
        QVERIFY(device);
        Json working = test::poeSettings(setup, true);
        for (const char *id : {"1", "2"}) {
            // Both switches get port 24 as their link, a port that none of the inputs or outputs
            // above uses. The first two rows route from one switch to the other.
            working[id]["settings"]["linkPorts"] = Json::array({{{"portNumber", 24}, {"switchId", id}, {"type", "Link"}}});
            working[id]["settings"]["linkPortCount"] = 1;
        }
        // This has to come before the loop below, which takes the address and login of switches
        // "1" and "2" from the device's settings.
        device->applyRoutingSetup(working);
        for (const char *id : {"1", "2"}) {
            const SwitchAccess access = device->switchAccess(QString::fromLatin1(id));
            QCOMPARE(waitTask(device->setupSwitchVlans(access.password, id, access.address, device->settings, access.username)),
                     (QList<bool>{true, true}));
            QCOMPARE(waitTask(device->checkSwitchVlans(device->settings[id])), QList<bool>{true});
        }
        QVERIFY(kv652DemoUnit(*device, QStringLiteral("10.0.0.2")).vlans.contains(102));
        // Toggling only selects; routeSelectedTo then works on that selection. With an empty list
        // nothing is selected, and port 6 keeps "[]".
        for (int position : outputs)
            device->toggleOutput(position);
        waitTask(device->routeSelectedTo(input));
        kv652Poll(*device);
        // dump() writes compact JSON without spaces, so the list can be compared as plain text
        // such as "[0]".
        QCOMPARE(QString::fromStdString(device->ports[portKey.toStdString()]["inputs"].dump()), inputs);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included at
// its end.
QTEST_GUILESS_MAIN(TestKv652Demo)
#include "tst_kv652_demo.moc"
