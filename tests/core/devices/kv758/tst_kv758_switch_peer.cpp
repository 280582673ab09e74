#include "core/devices/kv758/device.h"
#include "core/devices/kv758/switch_pages.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv758;
using kelzo::test::FakeKv758Switch;
using kelzo::test::kv758Record;
using kelzo::test::kPeerWait_ms;
using kelzo::test::waitTask;

namespace {

#define START_SWITCHES(a, b)                                                                                       \
    auto a = std::make_unique<FakeKv758Switch>();                                                                  \
    auto b = std::make_unique<FakeKv758Switch>();                                                                  \
    QVERIFY2(a->listen() && b->listen(), "no free loopback port for the fake switches")

const QString kLoginPath = QStringLiteral("/cgi/set.cgi?cmd=home_loginAuth");

} // namespace

class TestKv758SwitchPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // A device over both fakes, switch 1 first, logged in and read once.
    std::unique_ptr<Device> open(FakeKv758Switch &one, FakeKv758Switch &two)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record({one.address(), two.address()});
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // Each switch is logged in on its own with the password sealed under its
    // key; one switch refusing does not fail the device.
    void loginPerSwitch()
    {
        START_SWITCHES(one, two);
        one->accounts = {{QStringLiteral("admin"), 15, QStringLiteral("other")}};
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record({one->address(), two->address()}, QStringLiteral("pa&ss=word"));
        two->accounts = {{QStringLiteral("admin"), 15, QStringLiteral("pa&ss=word")}};
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Failed to login to switch 1 at ") + one->address()
                                                    + QStringLiteral(": ConnResult.nameOrPassError")));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Successfully logged into switch 2 at ") + two->address()));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(!one->loggedIn());
        QVERIFY(two->loggedIn());
        QCOMPARE(two->lastLoginPassword, QStringLiteral("pa&ss=word"));
        QVERIFY(!two->sawOnWire("pa&ss=word"));

        two->accounts = one->accounts;
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::failed);
        QVERIFY(!device->loginFailure.isEmpty());

        // Without a key the password is not sent at all.
        one->keyOffer = FakeKv758Switch::KeyOffer::EmptyKey;
        one->clearRequests();
        QCOMPARE(waitTask(device->_loginToSwitch(one->address(), QStringLiteral("admin"), QStringLiteral("x"))),
                 ConnResult::failed);
        QVERIFY(one->postsTo(kLoginPath).isEmpty());
    }

    // A poll reads every switch into the port map with the routes its VLANs
    // make; a switch whose login lapsed is logged in again and keeps what it
    // answered last, while the others are read.
    void pollAndLapsedLogin()
    {
        START_SWITCHES(one, two);
        one->ports[29].membership = QStringLiteral("30UP");
        one->links[5] = false;
        auto device = open(*one, *two);
        QVERIFY(device);
        QVERIFY(device->settingsLoaded);
        QCOMPARE(device->ports.size(), size_t(96));
        QCOMPARE(device->ports["29"]["input"], Json(2));
        QVERIFY(!device->ports["30"].contains("input"));
        QCOMPARE(device->ports["48"]["switchId"], Json(2));
        QVERIFY(!device->linkedPorts.contains(5));
        QVERIFY(device->item.portnamelist.get().contains(QStringLiteral("30UP")));

        const Json kept = device->settings["2"];
        const qsizetype loginsOfOne = one->postsTo(kLoginPath).size();
        two->expireSession();
        two->ports[30].membership = QStringLiteral("10UP");
        one->ports[31].membership = QStringLiteral("20UP");
        waitTask(device->getAllSettings());
        QCOMPARE(device->settings["2"], kept);
        QVERIFY(two->loggedIn());
        QCOMPARE(one->postsTo(kLoginPath).size(), loginsOfOne);
        QCOMPARE(device->ports["31"]["input"], Json(1));
        // The next poll reads switch 2 again.
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["78"]["input"], Json(0));
    }

    // Routes reach the switches one write at a time, 250 ms apart, each
    // output's membership on its own switch.
    void routingWrites()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        QVERIFY(waitTask(device->sendRouting({{24, 2}, {48 + 25, 2}})));
        QCOMPARE(device->ports["73"]["input"], Json(2));
        QCOMPARE(device->settings["2"][kMembershipPath.toStdString()]["data"]["ports"][25]["adminVlans"], Json("30UP"));
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing(), kPeerWait_ms);
        QCOMPARE(one->postsTo(kMembershipEditPath), QList<QByteArray>{"_ds=1&port=24&A=30UP&_de=1"});
        QCOMPARE(two->postsTo(kMembershipEditPath), QList<QByteArray>{"_ds=1&port=25&A=30UP&_de=1"});
        QVERIFY(two->writes.first().at_ms - one->writes.first().at_ms >= 200);
        QCOMPARE(two->ports[25].membership, QStringLiteral("30UP"));

        // Route, disconnect, route again while the first write still waits:
        // the last one is what the switch keeps.
        waitTask(device->sendRouting({{26, 0}})); // keeps the queue busy
        waitTask(device->sendRouting({{27, 1}}));
        device->disconnectOutputs({27});
        waitTask(device->sendRouting({{27, 2}}));
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing(), kPeerWait_ms);
        QCOMPARE(one->ports[27].membership, QStringLiteral("30UP"));
        QCOMPARE(one->ports[26].membership, QStringLiteral("10UP"));
        QCOMPARE(one->postsTo(kMembershipEditPath).size(), 3);
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["27"]["input"], Json(2));
    }

    // A route the switch refuses is reported and no longer drawn, so the
    // next reading shows the switch's own membership.
    void routeNotTaken()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        std::optional<MatrixPort> output;
        std::optional<MatrixPort> input;
        for (const MatrixPort &port : device->outputPorts())
            if (port.port == 24)
                output = port;
        for (const MatrixPort &port : device->inputPorts())
            if (port.port == 2)
                input = port;
        QVERIFY(output && input);
        one->statusOverride.insert(kMembershipEditPath, 400);
        const Outcome refused = waitTask(device->routeOutputs({*output}, *input));
        QVERIFY(!refused.ok);
        QVERIFY2(refused.problem.contains(QStringLiteral("did not take")), qPrintable(refused.problem));
        QVERIFY(!device->ports["24"].contains("input"));
        waitTask(device->getAllSettings());
        QVERIFY(!device->ports["24"].contains("input"));
        one->statusOverride.clear();
        QVERIFY(waitTask(device->routeOutputs({*output}, *input)).ok);
        QCOMPARE(one->ports[24].membership, QStringLiteral("30UP"));
        QCOMPARE(device->ports["24"]["input"], Json(2));
    }

    // A write that finds the login lapsed logs in once and sends once more;
    // when the login fails, the write fails.
    void writeAfterLapsedLogin()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        one->expireSession();
        QVERIFY(waitTask(device->updatePortVlanMembership(30, 40)));
        QCOMPARE(one->ports[30].membership, QStringLiteral("40UP"));
        one->expireSession();
        one->accounts = {{QStringLiteral("admin"), 15, QStringLiteral("changed")}};
        QVERIFY(!waitTask(device->updatePortVlanMembership(31, 40)));
        QCOMPARE(one->ports[31].membership, QStringLiteral("1UP"));
    }

    // Port roles, names and VLANs as the switch takes them.
    void portConfiguration()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        // Port 49 is local port 1 of switch 2; a new output shows nothing yet.
        const Json ports = waitTask(device->setPortMode(QStringLiteral("Wall"), 49, QStringLiteral("Output")));
        QCOMPARE(ports["49"]["portMode"], Json(1));
        QVERIFY(ports["49"]["input"].is_null());
        // The device keeps its own map: the answer is a copy of it.
        QCOMPARE(device->ports, ports);
        QCOMPARE(two->postsTo(kMembershipEditPath), QList<QByteArray>{"_ds=1&port=1&A=1UP&_de=1"});
        QCOMPARE(two->writes.size(), 2);
        QCOMPARE(two->writes.at(1).cmd, QStringLiteral("vlan_portEdit"));
        QCOMPARE(two->writes.at(1).form.value(QStringLiteral("portList")), QStringLiteral("GE2"));
        QCOMPARE(two->ports[1].mode, 1);
        QCOMPARE(two->ports[1].pvid, 1);

        // An input keeps the VLAN its port is a member of.
        one->clearRequests();
        one->writes.clear();
        device->settings["1"][kMembershipPath.toStdString()]["data"]["ports"][30]["adminVlans"] = "30UP";
        waitTask(device->setPortMode(QString(), 30, QStringLiteral("Input")));
        QCOMPARE(one->writes.size(), 1);
        QCOMPARE(one->ports[30].mode, 0);
        QCOMPARE(one->ports[30].pvid, 30);

        QVERIFY(waitTask(device->updatePortName(3, QStringLiteral("Desk & Co=1"))));
        QCOMPARE(one->ports[3].descp, QStringLiteral("Desk & Co=1"));
        QCOMPARE(one->writes.last().form.value(QStringLiteral("adminSpeed")), QStringLiteral("auto"));

        QVERIFY(waitTask(device->createVlan({20, 1, 10})));
        QVERIFY(one->sawOnWire("vlanList=1%2C10%2C20"));
        QCOMPARE(one->vlans, (QList<QString>{"1", "10", "20"}));
    }

    // Port names come with their own read, and only once the switches were read.
    void portNames()
    {
        START_SWITCHES(one, two);
        auto fresh = std::make_unique<Device>(m_sandbox.context());
        fresh->item = kv758Record({one->address(), two->address()});
        fresh->init();
        QVERIFY(waitTask(fresh->fetchPortNames()));
        QVERIFY(one->requests.isEmpty());

        auto device = open(*one, *two);
        QVERIFY(device);
        two->ports[0].descp = QStringLiteral("Projector");
        QVERIFY(waitTask(device->fetchPortNames()));
        QCOMPARE(device->getPortName(device->ports["48"]), QStringLiteral("Projector"));
        // A switch that is gone fails the read; the other is still read.
        one->ports[0].descp = QStringLiteral("Camera");
        two.reset();
        QVERIFY(!waitTask(device->fetchPortNames()));
        QCOMPARE(device->getPortName(device->ports["0"]), QStringLiteral("Camera"));
    }

    // Logging out goes on past a switch that fails; the last failure stands.
    void logout_data()
    {
        QTest::addColumn<bool>("refusingFirst");
        QTest::addColumn<int>("result");
        QTest::newRow("refused, then unreachable") << true << -1;
        QTest::newRow("unreachable, then refused") << false << 0;
    }
    void logout()
    {
        QFETCH(bool, refusingFirst);
        QFETCH(int, result);
        auto refusing = std::make_unique<FakeKv758Switch>();
        QVERIFY(refusing->listen());
        refusing->statusOverride.insert(QStringLiteral("/cgi/set.cgi?cmd=home_logout"), 404);
        // Nothing listens on port 1 of loopback.
        const QString unreachable = QStringLiteral("127.0.0.1:1");
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record(refusingFirst ? QStringList{refusing->address(), unreachable, QString()}
                                                 : QStringList{unreachable, refusing->address(), QString()});
        device->init();
        QTest::ignoreMessage(QtInfoMsg, "Skipping logout for switch 3 (demo mode or invalid IP)");
        QCOMPARE(waitTask(device->logout()), result);
    }

    // Without a switch list the device logs in at the record's own address.
    void loginWithoutSwitchList()
    {
        START_SWITCHES(one, two);
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv758Record({}, QStringLiteral("admin"), one->address());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(one->loggedIn());
    }

    // Saving reaches every switch, and says so when one did not save.
    void saveAndReboot()
    {
        START_SWITCHES(one, two);
        auto fresh = std::make_unique<Device>(m_sandbox.context());
        fresh->item = kv758Record({one->address(), two->address()});
        fresh->init();
        const Outcome early = waitTask(fresh->saveConfiguration());
        QVERIFY(!early.ok);
        QVERIFY(early.problem.contains(QStringLiteral("not ready")));
        QCOMPARE(one->saves + two->saves, 0);

        auto device = open(*one, *two);
        QVERIFY(device);
        QVERIFY(waitTask(device->saveConfiguration()).ok);
        QCOMPARE(one->saves, 1);
        QCOMPARE(two->saves, 1);
        // A save answered with an expired login is no save.
        two->expireSession();
        const Outcome failed = waitTask(device->saveConfiguration());
        QVERIFY(!failed.ok);
        QVERIFY(failed.problem.contains(QStringLiteral("Switch 2")));

        QCOMPARE(one->saves, 2);
        QCOMPARE(two->saves, 1);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);

        QVERIFY(waitTask(device->reboot()).ok);
        QCOMPARE(one->reboots, 1);
        QCOMPARE(two->reboots, 1);
    }
};

QTEST_GUILESS_MAIN(TestKv758SwitchPeer)
#include "tst_kv758_switch_peer.moc"
