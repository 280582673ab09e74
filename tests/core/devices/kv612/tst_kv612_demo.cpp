// The KV-612/613 of the demo: the device object, its session and its parser
// run as for a switch, against the family's demo switch in the process.
#include "core/devices/framework/demo_endpoint.h"
#include "core/devices/kv612/demo_switch.h"
#include "core/devices/kv612/device.h"
#include "core/devices/switch_cgi/switch_cgi_demo.h"
#include "peers/kv612/kv612_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv612;
using kelzo::test::kv612Record;
using kelzo::test::waitTask;

namespace {

MatrixPort demoPort(const PortList &ports, int number)
{
    for (const MatrixPort &entry : ports) {
        if (entry.port == number)
            return entry;
    }
    return {};
}

// A page of the demo switch as the parser reads a reply.
Json demoPageOf(DemoEndpoint &demo, const QString &path)
{
    const HttpResponse reply = demo.answer({"GET", kDemoAddress, path, {}, {}});
    return Json{{path.toStdString(), Pages::decode(reply.body)}};
}

enum class Change { Route, RouteAll, Disconnect, Recall, PortRole, ResetRoles, AddAccount, DeleteAccount };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestKv612Demo : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> demoDevice(const QString &kind = QStringLiteral("612"))
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv612Record(kDemoAddress, kind);
        return device;
    }

private Q_SLOTS:
    // The session logs in to the demo as to a switch: its key seals the
    // password, and until then the demo answers like a switch without a session.
    void logsInReadsAndLogsOut()
    {
        auto device = demoDevice("613");
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        auto *demo = dynamic_cast<SwitchCgiDemo *>(device->transport().demo());
        QVERIFY(demo);
        QVERIFY(demo->loggedIn());
        waitTask(device->getAllSettings());
        QVERIFY(device->loaded());
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(device->inputPorts().size(), 23);
        QCOMPARE(device->outputPorts().size(), 23);
        QVERIFY(device->isAdmin());
        QCOMPARE(waitTask(device->logout()), 1);
        QVERIFY(!demo->loggedIn());
        // The next poll finds the session ended and logs in again.
        waitTask(device->getAllSettings());
        QVERIFY(demo->loggedIn());
    }

    // Each change goes to the demo as the switch's form; the demo keeps it,
    // so the next poll, and the parser reading the demo's pages, read it back.
    void changesAreKeptAndReadBack_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("route an output") << Change::Route;
        QTest::newRow("route every output") << Change::RouteAll;
        QTest::newRow("disconnect an output") << Change::Disconnect;
        QTest::newRow("recall a mode") << Change::Recall;
        QTest::newRow("port role and name") << Change::PortRole;
        QTest::newRow("factory roles") << Change::ResetRoles;
        QTest::newRow("add an account") << Change::AddAccount;
        QTest::newRow("delete an account") << Change::DeleteAccount;
    }
    void changesAreKeptAndReadBack()
    {
        QFETCH(Change, change);
        auto device = demoDevice();
        waitTask(device->getAllSettings());
        const MatrixPort camera = demoPort(device->inputPorts(), 0);
        QVERIFY(waitTask(device->routeOutputs({demoPort(device->outputPorts(), 12)}, camera)).ok);
        Outcome outcome;
        switch (change) {
        case Change::Route:
            outcome = waitTask(device->routeOutputs({demoPort(device->outputPorts(), 13)}, demoPort(device->inputPorts(), 2)));
            break;
        case Change::RouteAll:
            outcome = waitTask(device->routeAllOutputs(demoPort(device->inputPorts(), 2)));
            break;
        case Change::Disconnect:
            outcome = waitTask(device->routeOutputs({demoPort(device->outputPorts(), 12)}, std::nullopt));
            break;
        case Change::Recall:
            // Mode 2 was never routed: recalling it clears the routes.
            outcome = waitTask(device->recallPreset(2));
            break;
        case Change::PortRole:
            outcome = waitTask(device->setPortRole(demoPort(device->allPorts(), 12), PortRole::input, QStringLiteral("Desk")));
            break;
        case Change::ResetRoles:
            QVERIFY(waitTask(device->setPortRole(demoPort(device->allPorts(), 12), PortRole::input, QString())).ok);
            outcome = waitTask(device->resetPortRoles());
            break;
        case Change::AddAccount:
            outcome = waitTask(device->addAccount(QStringLiteral("eve"), QStringLiteral("pw-eve"), 1));
            break;
        case Change::DeleteAccount:
            outcome = waitTask(device->deleteAccount(QStringLiteral("user")));
            break;
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        const PortList shownInputs = device->inputPorts();
        const PortList shownOutputs = device->outputPorts();
        const QList<DeviceAccount> shownAccounts = device->accounts();

        waitTask(device->getAllSettings());
        QCOMPARE(device->inputPorts(), shownInputs);
        QCOMPARE(device->outputPorts(), shownOutputs);
        QCOMPARE(device->accounts(), shownAccounts);

        DemoEndpoint *demo = device->transport().demo();
        QVERIFY(demo);
        Json routing = demoPageOf(*demo, kVlanPath);
        const Feeds feeds = Pages(routing).feeds();
        switch (change) {
        case Change::Route:
            QCOMPARE(feeds, (Feeds{{12, 0}, {13, 2}}));
            QCOMPARE(demoPort(device->outputPorts(), 13).feed, 2);
            break;
        case Change::RouteAll:
            QCOMPARE(feeds.size(), 11);
            QCOMPARE(feeds.value(21), 2);
            break;
        case Change::Disconnect:
        case Change::Recall:
        case Change::ResetRoles:
            QVERIFY(feeds.isEmpty());
            QCOMPARE(demoPort(device->outputPorts(), 12).feed, -1);
            break;
        case Change::PortRole:
            QCOMPARE(demoPort(device->inputPorts(), 12).name, QStringLiteral("Desk"));
            QCOMPARE(Pages(routing).outputs().size(), 10);
            break;
        case Change::AddAccount:
            QCOMPARE(shownAccounts.size(), 3);
            QCOMPARE(shownAccounts.constLast(), (DeviceAccount{QStringLiteral("eve"), 1}));
            break;
        case Change::DeleteAccount:
            QCOMPARE(shownAccounts, (QList<DeviceAccount>{{QStringLiteral("admin"), 15}}));
            break;
        }
        if (change == Change::Recall)
            QCOMPARE(Pages(routing).activeMode(), 2);
        if (change == Change::ResetRoles)
            QCOMPARE(device->inputPorts().size(), 11);
    }

    // The demo starts from the pages the record keeps, and only this device
    // object's demo holds its changes.
    void startsFromTheRecord()
    {
        auto first = demoDevice();
        waitTask(first->getAllSettings());
        QVERIFY(waitTask(first->routeOutputs({demoPort(first->outputPorts(), 15)}, demoPort(first->inputPorts(), 3))).ok);
        first->writeStateIntoRecord();

        auto fromRecord = demoDevice();
        fromRecord->item = first->item;
        waitTask(fromRecord->getAllSettings());
        QCOMPARE(demoPort(fromRecord->outputPorts(), 15).feed, 3);

        auto fresh = demoDevice();
        waitTask(fresh->getAllSettings());
        QCOMPARE(demoPort(fresh->outputPorts(), 15).feed, -1);
    }

    // What the demo cannot do it refuses, and the device says so.
    void refusals()
    {
        auto device = demoDevice();
        // The first poll logs in, the second reads the ports.
        waitTask(device->getAllSettings());
        waitTask(device->getAllSettings());
        const Outcome reboot = waitTask(device->reboot());
        QVERIFY(!reboot.ok);
        QCOMPARE(reboot.problem, QStringLiteral("The switch does not offer this (status 501), so nothing changed."));
        QVERIFY(!waitTask(device->recallPreset(5)).ok);
        // Nothing the demo answers is stored: the sample's id is not the store's.
        QVERIFY(!device->recordInStore());
    }
};

QTEST_GUILESS_MAIN(TestKv612Demo)
#include "tst_kv612_demo.moc"
