/*
 * Drives a kv719 Device against FakeKv719Switch peers on loopback ports and checks both ends: the
 * state the device holds and the exact request bodies the fake received. A typical test starts a
 * switch, lets open() log in and poll, edits device.ports through route(), and sends the result
 * with sendRouting(). The fake then tells what arrived, and a further getAllSettings() reads its
 * state back. With two switches, the second one's ports follow the first one's in device.ports, so
 * with 24 ports each its port 14 is number 38.
 */
#include "core/common/value_helpers.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/services/http/http_client.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"
#include "peers/tcp_peer.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QtTest>
#include <memory>
#include <vector>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::FakeKv719Switch;
using kelzo::test::kv719Record;

namespace {

// Path and query together are the key that postsTo() is asked with; the post delay in
// quickRouteChangesEndInTheLastState is keyed by the cmd value alone.
const QString kRouting = QStringLiteral("/cgi/set.cgi?cmd=hdmi_hdmiportVlanEdit");

// A macro rather than a function, because QVERIFY2 returns from the function it stands in: here a
// failed listen() ends the test itself. It expands to two statements and declares the variable in
// the caller's scope, so it cannot be the body of an if without braces.
#define START_SWITCH(name, ports)                                                                                  \
    auto name = std::make_unique<FakeKv719Switch>(ports);                                                          \
    QVERIFY2(name->listen(), "no free loopback port for the fake switch")

// A device over the given switches, logged in and polled once.
void open(Device &device, FakeKv719Switch &primary, FakeKv719Switch *second = nullptr)
{
    device.item = kv719Record(primary.address());
    device.init();
    if (second) {
        // The second switch is added after init() and before login(), so that the login and the
        // first poll already cover both. Its id 2 is also the key under which activeMode(device,
        // 2) finds its pages.
        device.settings["options"]["switches"].push_back(
            {{"switchId", 2}, {"ipaddr", second->address()}, {"alias", "Switch2"}, {"portCount", second->portCount()}});
        device.settings["options"]["switchCount"] = 2;
    }
    // A failed check here leaves open() but not the calling test, which runs on with a device that
    // is not logged in; the first failure in the log is the one to read.
    QCOMPARE(kelzo::test::waitTask(device.login(device.item)), ConnResult::success);
    kelzo::test::waitTask(device.getAllSettings());
    QVERIFY(device.settingsLoaded);
}

// QCoro::waitFor never returns from a task that throws; this one tells.
template <typename T>
QCoro::Task<bool> refused(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const KelzoException &) {
        co_return true;
    }
    co_return false;
}

// Changes the device's local state alone; nothing reaches a switch until sendRouting(). The output
// is the number across all switches, and no input is stored as null, which sendRouting() leaves
// out of the body.
void route(Device &device, int output, std::optional<int> input)
{
    device.ports[std::to_string(output)]["input"] = input ? Json(*input) : Json(nullptr);
}

// Reads the mode from the polled page, filed under the switch id as text and then the page's path.
// The at() calls throw when the page was not read, so a missing poll cannot pass for a mode.
int activeMode(const Device &device, int switchId = 1)
{
    return device.settings.at(std::to_string(switchId)).at(kVlanPath.toStdString()).at("data").at("activemode").get<int>();
}

} // namespace

// The sandbox is shared by the tests, while each test makes its own fakes and device. The fakes
// are declared before the device, so they are destroyed after it and the device never outlives its
// peer.
class TestKv719SwitchPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
private Q_SLOTS:
    void loginPollAndReloginAfterExpiry()
    {
        START_SWITCH(fake, 24);
        fake->setRoutes({{0, {11, 12}}});
        Device device(m_sandbox.context());
        open(device, *fake);

        // The password crossed the wire only under the switch's key.
        QCOMPARE(fake->lastLoginPassword, QStringLiteral("admin"));
        // The body is checked as well as the fake's view of it: the fake ends up with "admin", yet
        // the raw bytes must not hold that word as the password field.
        const QByteArray loginBody = fake->postsTo(kLoginPath).constLast();
        QVERIFY(loginBody.startsWith("_ds=1&username=admin&password="));
        QVERIFY(!loginBody.contains("password=admin&"));

        QCOMPARE(device.ports.at("11").at("input").get<int>(), 0);
        QCOMPARE(device.ports.at("12").at("input").get<int>(), 0);
        QCOMPARE(device.outputList.size(), 11);
        QCOMPARE(device.setLinkupGraphic(), fake->links);
        QCOMPARE(activeMode(device), 9);
        QCOMPARE(jsonDecode(device.item.portnamelist.get()), device.ports);

        // The request log is emptied after the session is dropped, so the count below covers this
        // poll alone. The poll must notice the lost session, log in exactly once although it reads
        // several pages, and still bring back the route that was set meanwhile, input 1 to output
        // 13.
        fake->expireSession();
        fake->clearRequests();
        fake->setRoutes({{1, {13}}});
        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(fake->postsTo(kLoginPath).size(), 1);
        QVERIFY(fake->loggedIn());
        QCOMPARE(device.ports.at("13").at("input").get<int>(), 1);

        QCOMPARE(kelzo::test::waitTask(device.logout()), 1);
        QVERIFY(!fake->loggedIn());
    }

    // Each way a login can fail ends in words that name the cause, and no
    // password leaves the device without the switch's key.
    void loginRefusals_data()
    {
        // The cause selects the setup in loginRefusals(); the message is a fragment that
        // loginFailure must contain, so the wording around it may change freely.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "wrong password" << "refused the user name or password";
        QTest::newRow("empty key") << "empty key" << "offered no encryption key";
        QTest::newRow("no key") << "no key" << "offered no encryption key";
        QTest::newRow("no credentials") << "no credentials" << "has no user name or password";
        QTest::newRow("no address") << "no address" << "has no IP address";
        QTest::newRow("nothing listening") << "unreachable" << "refused the connection";
        QTest::newRow("never answers") << "time-out" << "did not answer in time";
    }
    void loginRefusals()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        // The fake runs in each row, even where the address is later pointed elsewhere or cleared,
        // so that the closing checks can ask it whether a login got through.
        START_SWITCH(fake, 24);
        QTcpServer silent; // accepts and never answers
        QString address = fake->address();
        QString password = QStringLiteral("admin");
        QString user = QStringLiteral("admin");
        if (cause == QLatin1String("wrong password"))
            password = QStringLiteral("nope");
        else if (cause == QLatin1String("empty key"))
            fake->keyOffer = FakeKv719Switch::KeyOffer::EmptyKey;
        else if (cause == QLatin1String("no key"))
            fake->keyOffer = FakeKv719Switch::KeyOffer::NoKey;
        else if (cause == QLatin1String("no credentials"))
            password.clear();
        else if (cause == QLatin1String("no address"))
            address.clear();
        else if (cause == QLatin1String("unreachable"))
            address = QStringLiteral("127.0.0.1:%1").arg(test::TcpPeer::closedPort());
        else if (cause == QLatin1String("time-out")) {
            // Port 0 lets the system pick a free port. The connection is completed by the system,
            // so the device gets as far as sending and then waits for a reply that does not come;
            // that is a different failure from the closed port above.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        }
        Device device(m_sandbox.context());
        device.item = kv719Record(address, QStringLiteral("719"), user, password);
        device.init();
        // An empty address in the record is not enough for this row: the switch list that stands
        // after init() is emptied too, so that login() has no switch to turn to.
        if (address.isEmpty())
            device.settings["options"]["switches"] = Json::array();
        // The wait is given 30 seconds because the silent server's row ends by the device's own
        // time limit, which has to run out before this one does.
        QVERIFY(kelzo::test::waitTask(device.login(device.item), std::chrono::seconds(30)) != ConnResult::success);
        QVERIFY2(device.loginFailure.contains(message), qPrintable(device.loginFailure));
        // The text shown to the user must not repeat the credentials: "admin" is the user name in
        // each row and the password in most.
        QVERIFY(!device.loginFailure.contains(QStringLiteral("admin")));
        QVERIFY(!fake->loggedIn());
        // Matches the causes "empty key" and "no key". In both the login must stop before its
        // post, since the password could not be encrypted.
        if (cause.endsWith(QLatin1String("key")))
            QVERIFY(fake->postsTo(kLoginPath).isEmpty());
    }

    // The first open of a record added with an address logs in at that
    // address and gives the new session a moment before proving it.
    void firstLoginGivesTheSessionAMoment()
    {
        START_SWITCH(fake, 24);
        // The new session becomes usable only after 300 ms. The single login() call below has to
        // bridge that time and end in success with no failure text left behind.
        fake->sessionReady_ms = 300;
        Device device(m_sandbox.context());
        device.item = kv719Record(fake->address());
        QCOMPARE(kelzo::test::waitTask(device.login(device.item)), ConnResult::success);
        QVERIFY2(device.loginFailure.isEmpty(), qPrintable(device.loginFailure));
        QVERIFY(fake->loggedIn());
    }

    // A switch that stops answering ends its reading with its first request:
    // its other pages are never sent, and the next switch is read in the
    // same pass.
    void hangingSwitchEndsItsReading()
    {
        START_SWITCH(hanging, 24);
        START_SWITCH(answering, 24);
        Device device(m_sandbox.context());
        open(device, *hanging, answering.get());
        // The switch stalls only after open() has logged in and polled, so the test meets a switch
        // lost in use and not a failed login. Clearing both logs makes the counts below those of
        // the second pass.
        hanging->stalled = true;
        hanging->clearRequests();
        answering->clearRequests();
        answering->setRoutes({{2, {14}}});
        kelzo::test::waitTask(device.getAllSettings());
        // Guards the next check: if a poll had no more pages than there are connections, the
        // stalled switch would receive the same number of requests whether or not its reading was
        // cut short.
        QVERIFY(pollPaths().size() > HttpClient::kConnectionsPerHost);
        QCOMPARE(hanging->requests.size(), HttpClient::kConnectionsPerHost);
        QCOMPARE(answering->requests.size(), pollPaths().size());
        // Output 14 of the second switch is number 24 + 14 = 38, so the new route was read
        // although the first switch hung.
        QCOMPARE(device.ports.at("38").at("input").get<int>(), 2);
    }

    void routingOneSwitch()
    {
        START_SWITCH(fake, 24);
        Device device(m_sandbox.context());
        open(device, *fake);

        // Each route travels as outport<input>_<output>=on. In outmap an output is the bit of its
        // number, so outputs 11 and 12 give 2048 + 4096 = 6144.
        route(device, 11, 0);
        route(device, 12, 0);
        QVERIFY(kelzo::test::waitTask(device.sendRouting(9)));
        QCOMPARE(fake->postsTo(kRouting).constLast(), "_ds=1&mode=9&&outport0_11=on&outport0_12=on&presets=9&_de=1");
        QCOMPARE(fake->outputsOf(0), (QList<int>{11, 12}));
        QCOMPARE(device.inputList.first().at("outmap").get<int>(), 6144);

        // Clearing the last route is sent too.
        route(device, 11, std::nullopt);
        // A route is removed by leaving its pair out, so with no routes the body carries just the
        // mode and the preset. Skipping the post because there is nothing to list would leave the
        // old routes standing on the switch.
        route(device, 12, std::nullopt);
        QVERIFY(kelzo::test::waitTask(device.sendRouting(9)));
        QCOMPARE(fake->postsTo(kRouting).constLast(), "_ds=1&mode=9&&presets=9&_de=1");
        QCOMPARE(fake->outputsOf(0), QList<int>());
    }

    void routingAbove32Ports()
    {
        // A 24-port model whose switch has 48 ports: routes to ports 32 and up
        // follow the switch's own size.
        START_SWITCH(fake, 48);
        // Output 40 does not fit a 32-bit map of outputs, where a shift by 40 is undefined. The
        // routes are set as 40 and then 24, but the body lists them in ascending order.
        Device device(m_sandbox.context());
        open(device, *fake);
        // The two sizes differ on purpose: portCount keeps the model's 24, while ports has grown
        // to the 48 that the switch reported.
        QCOMPARE(device.portCount, 24);
        QCOMPARE(device.ports.size(), size_t(48));

        route(device, 40, 0);
        route(device, 24, 0);
        QVERIFY(kelzo::test::waitTask(device.sendRouting(9)));
        QCOMPARE(fake->postsTo(kRouting).constLast(), "_ds=1&mode=9&&outport0_24=on&outport0_40=on&presets=9&_de=1");
        QCOMPARE(fake->outputsOf(0), (QList<int>{24, 40}));

        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(device.ports.at("40").at("input").get<int>(), 0);
    }

    void routingTwoSwitches()
    {
        START_SWITCH(first, 24);
        START_SWITCH(second, 24);
        second->setActiveMode(3);
        second->setRoutes({{2, {14}}});
        Device device(m_sandbox.context());
        open(device, *first, second.get());
        QCOMPARE(device.ports.at("38").at("input").get<int>(), 2);
        QCOMPARE(device.ports.at("27").at("inPort").get<int>(), 3);
        QCOMPARE(device.ports.at("27").at("switchId").get<int>(), 2);

        // Switch 2 runs mode 3: routing under mode 9 keeps the new routes.
        route(device, 35, 0);
        // Output 35 is port 11 of switch 2, as 35 - 24 = 11. The post replaces the whole route
        // list of mode 9, so switch 2's existing route 2 to 14, set while it ran mode 3, has to be
        // sent along or it would be lost. Switch 1 gets a post as well, with no routes in it.
        QVERIFY(kelzo::test::waitTask(device.sendRouting(9)));
        QCOMPARE(first->postsTo(kRouting).constLast(), "_ds=1&mode=9&&presets=9&_de=1");
        QCOMPARE(second->postsTo(kRouting).constLast(),
                 "_ds=1&mode=9&&outport0_11=on&outport2_14=on&presets=9&_de=1");
        QCOMPARE(second->outputsOf(0), QList<int>{11});
        QCOMPARE(second->outputsOf(2), QList<int>{14});
        QCOMPARE(second->activeMode(), 9);
        QCOMPARE(activeMode(device, 2), 9);
    }

    void presetRecallTwoSwitches()
    {
        START_SWITCH(first, 24);
        START_SWITCH(second, 24);
        first->storePreset(2, {{0, {11}}});
        second->storePreset(2, {{1, {12}}, {3, {13, 15}}});
        Device device(m_sandbox.context());
        open(device, *first, second.get());
        QCOMPARE(device.modes.at("2").at("name").get<std::string>(), "Preset2");

        // The first argument counts from 0, so 1 recalls preset 2. Each switch must get its own
        // stored routes, and comparing the complete lists also proves that each received a single
        // post. Number 37 is output 13 of switch 2.
        kelzo::test::waitTask(device.loadModeOnPressed(1, first->address()));
        QCOMPARE(first->postsTo(kRouting), QList<QByteArray>{"_ds=1&mode=2&&outport0_11=on&presets=2&_de=1"});
        QCOMPARE(second->postsTo(kRouting),
                 QList<QByteArray>{"_ds=1&mode=2&&outport1_12=on&outport3_13=on&outport3_15=on&presets=2&_de=1"});
        QCOMPARE(first->outputsOf(0), QList<int>{11});
        QCOMPARE(second->outputsOf(3), (QList<int>{13, 15}));
        QCOMPARE(activeMode(device, 1), 2);
        QCOMPARE(device.ports.at("37").at("input").get<int>(), 3);
    }

    void namesRolesAndPresetNames()
    {
        START_SWITCH(fake, 24);
        Device device(m_sandbox.context());
        open(device, *fake);

        // The index 5 counts from 0 and goes out as GE6. The name holds "&" and "=" so that a
        // missing escape shows: "&mode=1" would then arrive as a field of its own.
        const Json reply = kelzo::test::waitTask(device.setPortMode(QStringLiteral("Rack A&mode=1"), 5, QStringLiteral("Output")));
        QCOMPARE(fake->postsTo(kPortEditPath).constLast(),
                 "_ds=1&portList=GE6&descp=Rack%20A%26mode%3D1&modetype=Output&_de=1");
        QCOMPARE(fake->portName(5), QStringLiteral("Rack A&mode=1"));
        QCOMPARE(fake->portRole(5), kOutputRole);
        QCOMPARE(reply.at("data").at("ports").at(5).at("modetype").get<QString>(), kOutputRole);
        // The role takes effect in device.ports before the next poll, but inputList follows only
        // once updateLists() has run.
        QCOMPARE(device.ports.at("5").at("outPort").get<int>(), 5);
        device.updateLists();
        QCOMPARE(device.inputList.size(), 10);

        kelzo::test::waitTask(device.getAllSettings());
        QCOMPARE(device.getPortName(device.ports.at("5")), QStringLiteral("Rack A&mode=1"));

        Json names = device.modes;
        names["1"]["name"] = "News & Sport";
        // One name differs, yet the eight names are sent in order with one result each; the
        // unchanged eighth must come through as it was.
        const QList<bool> results = kelzo::test::waitTask(device.remoteSetPresetNames(names));
        QCOMPARE(results, QList<bool>(8, true));
        const QList<QByteArray> bodies = fake->postsTo(kPresetRenamePath);
        QCOMPARE(bodies.size(), 8);
        QCOMPARE(bodies.first(), "_ds=1&selPreset=1&presetRename=News%20%26%20Sport&_de=1");
        QCOMPARE(fake->presetName(1), QStringLiteral("News & Sport"));
        QCOMPARE(fake->presetName(8), QStringLiteral("Preset8"));
    }

    void accounts()
    {
        START_SWITCH(fake, 24);
        Device device(m_sandbox.context());
        open(device, *fake);

        // The user name tries to carry a field of its own. Escaped, it stays a name, and the fake
        // records privilege 1 and not 15.
        QVERIFY(kelzo::test::waitTask(device.manageAccount(QStringLiteral("add"), QStringLiteral("ops&priv=15"),
                                                    QStringLiteral("secret1"), QStringLiteral("1"))));
        const QByteArray body = fake->postsTo(kAccountAddPath).constLast();
        QVERIFY(body.startsWith("_ds=1&userName=ops%26priv%3D15&password="));
        QVERIFY(body.endsWith("&confirmPassword=&priv=1&_de=1"));
        QVERIFY(!body.contains("secret1"));
        QCOMPARE(fake->accounts.constLast().user, QStringLiteral("ops&priv=15"));
        QCOMPARE(fake->accounts.constLast().password, QStringLiteral("secret1"));
        QCOMPARE(fake->accounts.constLast().priv, 1);

        QVERIFY(kelzo::test::waitTask(device.manageAccount(QStringLiteral("delete"), QStringLiteral("ops&priv=15"))));
        QCOMPARE(fake->postsTo(kAccountDeletePath).constLast(), "_ds=1&user=ops%26priv%3D15&_de=1");
        QCOMPARE(fake->accounts.size(), 2);
        QVERIFY(!kelzo::test::waitTask(device.manageAccount(QStringLiteral("rename"), QStringLiteral("user"))));

        // A change the switch refuses is reported and leaves the list as it was.
        const auto listed = [&device] { return device.settings["1"][kAccountPath.toStdString()]["data"]["users"].dump(); };
        const std::string before = listed();
        fake->statusOverride.insert(kAccountAddPath, 500);
        QVERIFY(!kelzo::test::waitTask(device.manageAccount(QStringLiteral("add"), QStringLiteral("late"),
                                                            QStringLiteral("secret3"), QStringLiteral("1"))));
        QCOMPARE(listed(), before);
        fake->statusOverride.insert(kAccountDeletePath, 500);
        QVERIFY(!kelzo::test::waitTask(device.manageAccount(QStringLiteral("delete"), QStringLiteral("user"))));
        QCOMPARE(listed(), before);
        fake->statusOverride.clear();

        // Without the switch's key no password leaves the device.
        Device unkeyed(m_sandbox.context());
        unkeyed.item = device.item;
        unkeyed.init();
        // This device has not logged in and so holds no key. The flag is set by hand, so that
        // settings not yet loaded are not the reason for the refusal; an empty request log then
        // shows that it gave up before sending.
        unkeyed.settingsLoaded = true;
        fake->clearRequests();
        QVERIFY(!kelzo::test::waitTask(unkeyed.manageAccount(QStringLiteral("edit"), QStringLiteral("user"),
                                                      QStringLiteral("secret2"), QStringLiteral("1"))));
        QVERIFY(fake->requests.isEmpty());

        // A reboot counts only once the switch has taken it.
        QVERIFY(kelzo::test::waitTask(device.reboot()));
        QCOMPARE(fake->reboots, 1);
        fake->statusOverride.insert(kRebootPath, 500);
        QVERIFY(!kelzo::test::waitTask(device.reboot()));
    }

    void quickRouteChangesEndInTheLastState()
    {
        START_SWITCH(fake, 24);
        // The 20 ms delay keeps a post open while further changes arrive, so posts that overlapped
        // would show in maxPostsInFlight.
        fake->postDelay_ms.insert(QStringLiteral("hdmi_hdmiportVlanEdit"), 20);
        Device device(m_sandbox.context());
        open(device, *fake);

        std::vector<QCoro::Task<bool>> changes;
        for (int i = 0; i < 10; ++i) {
            for (int out = 11; out <= 21; ++out)
                route(device, out, std::nullopt);
            route(device, 11 + i, i % 3);
            // The task starts running when it is created, which is why isProcessing() holds before
            // anything is awaited. The tasks are kept and awaited after the loop, so the ten
            // changes really pile up.
            changes.push_back(device.sendRouting(9));
            QVERIFY(device.isProcessing());
        }
        for (auto &change : changes)
            QVERIFY(kelzo::test::waitTask(std::move(change)));

        QCOMPARE(fake->maxPostsInFlight, 1);
        // In the last round i is 9, which gives output 11 + 9 = 20 and input 9 % 3 = 0. How many
        // of the earlier states were sent is left open; the final one must be the last post.
        QCOMPARE(fake->postsTo(kRouting).constLast(), "_ds=1&mode=9&&outport0_20=on&presets=9&_de=1");
        QCOMPARE(fake->outputsOf(0), QList<int>{20});
        QCOMPARE(fake->outputsOf(1), QList<int>());
        QVERIFY(!device.isProcessing());
    }
};

// A main with a core application, enough for sockets and timers without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestKv719SwitchPeer)
#include "tst_kv719_switch_peer.moc"
