/*
 * Runs a Device against a fake switch on loopback and checks both ends: what the device reports to
 * its caller, and what requests the fake received. A typical test starts the fake, scripts its
 * routes, names, delays or refusals, lets open() log in and read once, and then runs device
 * coroutines to their end with waitTask. The fake holds the switch's state, so a change scripted
 * there reaches the device only with its next read. Tests that count requests call clearRequests()
 * after the setup, since login and first read are recorded too. Functions ending in _data supply
 * the rows that the test of the same name fetches.
 */
#include "core/devices/kv612/device.h"
#include "core/services/http/http_client.h"
#include "peers/kv612/fake_kv612_switch.h"
#include "peers/kv612/kv612_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv612;
using kelzo::test::FakeCgiSwitch;
using kelzo::test::FakeKv612Switch;
using kelzo::test::kv612Record;
using kelzo::test::waitTask;

namespace {

// Tests look up posts under this path to inspect a login body, to count repeated logins, or to
// show that no login was posted.
const QString kLoginPath = QStringLiteral("/cgi/set.cgi?cmd=home_loginAuth");

// This has to be a macro: QVERIFY2 returns from the function it stands in, so inside a helper a
// failed listen() would leave only the helper and the test would run on. It also declares the
// variable in the test's own scope, ahead of the device, so the fake outlives the device that
// talks to it. It expands to several statements and cannot be the body of an unbraced if.
#define START_SWITCH(name, ports)                                                                                  \
    auto name = std::make_unique<FakeKv612Switch>(ports);                                                          \
    QVERIFY2(name->listen(), "no free loopback port for the fake switch")

// Numbers are zero-based, while display names count from one: port 11 is "P12". The result is a
// copy, so it keeps its values when the device's lists change afterwards.
MatrixPort port(const PortList &ports, int number)
{
    for (const MatrixPort &entry : ports) {
        if (entry.port == number)
            return entry;
    }
    // A number that is not in the list gives a default-constructed port instead of a failure, so a
    // wrong number shows only in the comparison made by the caller.
    return {};
}

// Keeps the order and any repeats of the numbers, and takes each port as the device shows it at
// the time of the call.
PortList outputs(const Device &device, const QList<int> &numbers)
{
    PortList list;
    for (const int number : numbers)
        list << port(device.outputPorts(), number);
    return list;
}

} // namespace

// Qt Test calls the private slots one after another on a single object, so the sandbox is shared
// by the tests and their rows, while each test makes its own devices and, where it needs one, its
// own fake.
class TestKv612SwitchPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // A device for the fake, logged in as `user` and read once.
    std::unique_ptr<Device> open(FakeKv612Switch &fake, const QString &user = QStringLiteral("admin"))
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        // The model follows the fake's port count: 24 gives "612", any other count "613". The user
        // name serves as the password too, so the login succeeds only for an account of the fake
        // set up that way.
        device->item = kv612Record(fake.address(), fake.portCount() == 24 ? "612" : "613", user, user);
        device->init();
        // A refused login comes back as null, which is why callers verify the pointer before they
        // use it.
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        // The outcome of this read is not passed on; a test that depends on it checks reach() or
        // the ports.
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // The password crosses the wire only sealed under the switch's key; each
    // refusal says why, and without a key nothing is posted at all.
    void login_data()
    {
        // The enums travel through the table as int and are cast back or compared as int in
        // login().
        QTest::addColumn<int>("keyOffer");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("quirk");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        const int key = int(FakeCgiSwitch::KeyOffer::Key);
        QTest::newRow("good") << key << "s3cret-pw" << "" << int(ConnResult::success) << "";
        QTest::newRow("wrong password") << key << "nope" << "" << int(ConnResult::nameOrPassError)
                                        << "refused the user name or password";
        // An offer with an empty key must end exactly like no offer at all: the result is failed,
        // not nameOrPassError, because the credentials were never judged.
        QTest::newRow("empty key") << int(FakeCgiSwitch::KeyOffer::EmptyKey) << "s3cret-pw" << "" << int(ConnResult::failed)
                                   << "offered no encryption key";
        QTest::newRow("no key") << int(FakeCgiSwitch::KeyOffer::NoKey) << "s3cret-pw" << "" << int(ConnResult::failed)
                                << "offered no encryption key";
        QTest::newRow("no password") << key << "" << "" << int(ConnResult::nameOrPassError)
                                     << "has no user name or password";
        // The switch's own pages are read as leniently as the switch writes them.
        QTest::newRow("login page with trailing commas") << key << "s3cret-pw" << "commas" << int(ConnResult::success) << "";
        // The message is expected to quote the reply itself, so a user can tell what the switch
        // sent.
        QTest::newRow("login page unreadable") << key << "s3cret-pw" << "garbled" << int(ConnResult::failed)
                                               << "sent a login page that cannot be read (\"{data: nope\")";
        // Something in between answers the proof with a page of its own.
        QTest::newRow("proof is a proxy's page") << key << "s3cret-pw" << "proxy" << int(ConnResult::exception)
                                                 << "answered the first read after the login with an HTML page";
    }
    void login()
    {
        QFETCH(int, keyOffer);
        QFETCH(QString, password);
        QFETCH(QString, quirk);
        QFETCH(int, result);
        QFETCH(QString, message);
        START_SWITCH(fake, 24);
        // The key offer and the quirks must be in place before login() runs, because it reads the
        // pages they alter.
        fake->keyOffer = FakeCgiSwitch::KeyOffer(keyOffer);
        fake->trailingCommas = quirk == QLatin1String("commas");
        if (quirk == QLatin1String("garbled"))
            fake->rawOverride.insert(QStringLiteral("/cgi/get.cgi?cmd=home_login"), "{data: nope");
        // Only the page read after the login is replaced. The login post itself is answered as
        // usual, so the failure has to be reported as an exception and not as refused credentials.
        if (quirk == QLatin1String("proxy"))
            fake->bodyOverride.insert(kVlanPath, "<html><body>Proxy sign-in</body></html>");
        // The fake's password is the same for each row; only the password in the device's record
        // varies, which is what makes the "wrong password" row fail.
        fake->accounts.append({QStringLiteral("ops"), 15, QStringLiteral("s3cret-pw")});
        Device device(m_sandbox.context());
        device.item = kv612Record(fake->address(), "612", "ops", password);
        QCOMPARE(int(waitTask(device.login(device.item))), result);
        QVERIFY2(device.loginFailure.contains(message), qPrintable(device.loginFailure));
        // Checked before the branch on the result, so failed logins are covered as well as
        // successful ones.
        QVERIFY(!fake->sawOnWire("s3cret-pw"));
        if (result == int(ConnResult::success)) {
            // This is the password as the fake recovered it from the sealed field, so it shows
            // that the sealing can be undone with the switch's key. The check of the body below
            // therefore stops at "password=" and leaves the sealed text open.
            QCOMPARE(fake->lastLoginPassword, QStringLiteral("s3cret-pw"));
            QVERIFY(fake->postsTo(kLoginPath).constLast().startsWith("_ds=1&username=ops&password="));
            QCOMPARE(waitTask(device.logout()), 1);
            QVERIFY(!fake->loggedIn());
        }
        // For the rows without a usable key the login must end before its post, not merely be
        // refused after it.
        if (keyOffer != int(FakeCgiSwitch::KeyOffer::Key))
            QVERIFY(fake->postsTo(kLoginPath).isEmpty());
    }

    // A poll reads the eight pages; an ended session logs in again and
    // keeps the state until the next poll reads the switch.
    void pollAndLoginAgain()
    {
        START_SWITCH(fake, 24);
        // Routes are written as input to outputs: here input 0 feeds outputs 11 and 12, which the
        // input's side lists as "P12" and "P13".
        fake->setRoutes({{0, {11, 12}}});
        // The lone opening brace must not be mistaken for a sign that the reply lacks a closing
        // one, since the decoder also mends such replies.
        fake->setPortName(0, QStringLiteral("Camera {A"));
        auto device = open(*fake);
        QVERIFY(device);
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(port(device->outputPorts(), 11).feed, 0);
        QCOMPARE(port(device->outputPorts(), 12).connected, QStringList{"Camera {A"});
        QCOMPARE(port(device->inputPorts(), 0).connected, (QStringList{"P12", "P13"}));
        for (int p = 0; p < 24; ++p)
            QCOMPARE(device->allPorts().at(p).link, fake->links.at(p) ? LinkState::up : LinkState::down);
        QVERIFY(device->isAdmin());
        // The read also brings the port names in the device's own record up to date.
        QVERIFY(device->item.portnamelist.get().contains("Camera {A"));

        // The session ends first and the routes change second, so the two polls can be told apart.
        // The first poll only logs in again and still shows output 11 fed by input 0; the second
        // reads the switch and shows 11 unfed and 13 fed by input 1.
        fake->expireSession();
        fake->setRoutes({{1, {13}}});
        // Drops the login made by open(), so the count of one below is the repeated login alone.
        fake->clearRequests();
        waitTask(device->getAllSettings());
        QCOMPARE(fake->postsTo(kLoginPath).size(), 1);
        QCOMPARE(port(device->outputPorts(), 11).feed, 0);
        waitTask(device->getAllSettings());
        QCOMPARE(port(device->outputPorts(), 11).feed, -1);
        QCOMPARE(port(device->outputPorts(), 13).feed, 1);

        // A reply cut short of its last brace still reads.
        QByteArray names = "{\"data\":{\"ports\":[";
        // Each of the 24 entries gets a name from its number and the unknown role "x", with a
        // comma before all but the first.
        for (int p = 0; p < 24; ++p)
            names += QByteArray(p ? "," : "") + "{\"descp\":\"N" + QByteArray::number(p) + "\",\"modetype\":\"x\"}";
        // Two objects and one array are open at this point, so "]}" closes the array and the inner
        // object and leaves the outer brace missing.
        fake->bodyOverride.insert(kPortPath, names + "]}");
        waitTask(device->getAllSettings());
        QCOMPARE(device->allPorts().at(5).name, QStringLiteral("N5"));
        // A role text the parser does not know makes the port a management port.
        QCOMPARE(device->allPorts().at(5).role, PortRole::management);
    }

    // Each change posts the whole routing of the mode in force, or of mode 1
    // (then in force) for a plain user.
    void routing_data()
    {
        // An action reads "outputs<-input": "12,14<-0" feeds outputs 12 and 14 from input 0,
        // nothing after the arrow disconnects, and "all" goes through routeAllOutputs().
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("activeAfter");
        // The body names pairs as outport, input, underscore, output, sorted by output. The route
        // from 3 to 13 was set up beforehand and has to be posted again, because the body carries
        // the complete routing and not just the change.
        QTest::newRow("one output") << "admin" << "12<-0" << QByteArray("_ds=1&mode=2&outport0_12=on&outport3_13=on&_de=1") << 2;
        QTest::newRow("two outputs") << "admin" << "12,14<-0"
                                     << QByteArray("_ds=1&mode=2&outport0_12=on&outport3_13=on&outport0_14=on&_de=1") << 2;
        // Output 13 held the only route, so the body is left with the mode and no pairs.
        QTest::newRow("disconnect") << "admin" << "13<-" << QByteArray("_ds=1&mode=2&_de=1") << 2;
        // On 24 ports the outputs are 11 to 21, so eleven pairs are posted, and output 13 moves
        // from input 3 to input 5.
        QTest::newRow("all") << "admin" << "all<-5"
                             << QByteArray("_ds=1&mode=2&outport5_11=on&outport5_12=on&outport5_13=on&outport5_14=on&"
                                           "outport5_15=on&outport5_16=on&outport5_17=on&outport5_18=on&outport5_19=on&"
                                           "outport5_20=on&outport5_21=on&_de=1")
                             << 2;
        // The switch is in mode 2, but a plain user's change is posted as mode 1. The existing
        // route to 13 is carried over, and mode 1 is in force afterwards.
        QTest::newRow("plain user") << "user" << "12<-0" << QByteArray("_ds=1&mode=1&outport0_12=on&outport3_13=on&_de=1") << 1;
    }
    void routing()
    {
        QFETCH(QString, user);
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        QFETCH(int, activeAfter);
        START_SWITCH(fake, 24);
        // Mode and route are set before open(), whose read is how the device learns of them.
        fake->setActiveMode(2);
        fake->setRoutes({{3, {13}}});
        auto device = open(*fake, user);
        QVERIFY(device);
        QCOMPARE(device->isAdmin(), user == QLatin1String("admin"));

        const QString targets = action.section(QStringLiteral("<-"), 0, 0);
        const QString source = action.section(QStringLiteral("<-"), 1);
        std::optional<MatrixPort> input;
        // Without a source the optional stays empty, and routeOutputs() takes that as a request to
        // disconnect.
        if (!source.isEmpty())
            input = port(device->inputPorts(), source.toInt());
        Outcome outcome;
        if (targets == QLatin1String("all")) {
            // A row with "all" must name a source, because the optional is dereferenced here.
            outcome = waitTask(device->routeAllOutputs(*input));
        } else {
            QList<int> numbers;
            for (const QString &n : targets.split(u','))
                numbers << n.toInt();
            outcome = waitTask(device->routeOutputs(outputs(*device, numbers), input));
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        QCOMPARE(fake->postsTo(kRoutingEditPath), QList<QByteArray>{body});
        QCOMPARE(device->presetList().active, activeAfter);
        QCOMPARE(fake->activeMode(), activeAfter);
        // What the switch now holds is what the pages show after the next read.
        const MatrixState shown = device->state();
        // The state was copied before this read, so equal outputs mean that the device's own
        // update after the post matches what the switch reports.
        waitTask(device->getAllSettings());
        QCOMPARE(device->state().outputs, shown.outputs);
    }

    // A mode is recalled by posting its stored routing; the mode in force
    // sends nothing.
    void recallMode()
    {
        START_SWITCH(fake, 24);
        // The route is stored in mode 3 while mode 1 is in force, so recalling 1 posts nothing and
        // recalling 3 has something to send.
        fake->setRoutes({{1, {15}}}, 3);
        auto device = open(*fake);
        QVERIFY(device);
        QVERIFY(waitTask(device->recallPreset(1)).ok);
        QVERIFY(fake->postsTo(kRoutingEditPath).isEmpty());
        const Outcome recalled = waitTask(device->recallPreset(3));
        QVERIFY2(recalled.ok, qPrintable(recalled.problem));
        const QByteArray body = "_ds=1&mode=3&outport1_15=on&_de=1";
        QCOMPARE(fake->postsTo(kRoutingEditPath), QList<QByteArray>{body});
        // The length must count the bytes of the body. The check relies on the routing post being
        // the last request the fake received.
        QCOMPARE(fake->requests.constLast().contentLength, QByteArray::number(body.size()));
        QCOMPARE(device->presetList().active, 3);
        QCOMPARE(port(device->outputPorts(), 15).feed, 1);
        QCOMPARE(fake->activeMode(), 3);
    }

    // A role and name change is one port edit with every value encoded.
    void portRole()
    {
        START_SWITCH(fake, 24);
        auto device = open(*fake);
        QVERIFY(device);
        // The new name contains text that would add a second modetype field if it were sent
        // unencoded. Port 5 is posted as "P6", since the switch counts from one.
        const Outcome outcome = waitTask(device->setPortRole(port(device->inputPorts(), 5), PortRole::output,
                                                             QStringLiteral("Rack A&modetype=Mgmt")));
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        const QByteArray body = "_ds=1&portList=P6&descp=Rack%20A%26modetype%3DMgmt&modetype=Output&_de=1";
        QCOMPARE(fake->postsTo(kPortEditPath), QList<QByteArray>{body});
        QCOMPARE(fake->requests.constLast().contentLength, QByteArray::number(body.size()));
        QCOMPARE(fake->portRole(5), QStringLiteral("Output"));
        QCOMPARE(fake->portName(5), QStringLiteral("Rack A&modetype=Mgmt"));
        QCOMPARE(port(device->outputPorts(), 5).name, QStringLiteral("Rack A&modetype=Mgmt"));
        // A 24-port model starts with 11 inputs, and one has just become an output.
        QCOMPARE(device->inputPorts().size(), 10);
    }

    void resetRoles_data()
    {
        QTest::addColumn<int>("ports");
        QTest::addColumn<QList<QByteArray>>("bodies");
        // The default layout gives ports / 2 - 1 inputs, as many outputs, and the last two ports
        // to management: 11, 11 and 2 here, 23, 23 and 2 on 48 ports.
        QTest::newRow("24") << 24
                            << QList<QByteArray>{"_ds=1&portList=P1-P11&descp=&modetype=Input&_de=1",
                                                 "_ds=1&portList=P12-P22&descp=&modetype=Output&_de=1",
                                                 "_ds=1&portList=P23-P24&descp=&modetype=Mgmt&_de=1"};
        QTest::newRow("48") << 48
                            << QList<QByteArray>{"_ds=1&portList=P1-P23&descp=&modetype=Input&_de=1",
                                                 "_ds=1&portList=P24-P46&descp=&modetype=Output&_de=1",
                                                 "_ds=1&portList=P47-P48&descp=&modetype=Mgmt&_de=1"};
    }
    void resetRoles()
    {
        QFETCH(int, ports);
        QFETCH(QList<QByteArray>, bodies);
        START_SWITCH(fake, ports);
        auto device = open(*fake);
        QVERIFY(device);
        // Takes port 0 away from the inputs first, so that the reset has something to restore.
        QVERIFY(waitTask(device->setPortRole(port(device->inputPorts(), 0), PortRole::management, "x")).ok);
        fake->clearRequests();
        const Outcome outcome = waitTask(device->resetPortRoles());
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        // The comparison covers number and order: exactly three edits, for inputs, outputs and
        // management ports in turn.
        QCOMPARE(fake->postsTo(kPortEditPath), bodies);
        QCOMPARE(fake->portRole(0), QStringLiteral("Input"));
        QCOMPARE(device->inputPorts().size(), ports / 2 - 1);
    }

    // Accounts: every value encoded, passwords sealed, and only status 200 is success.
    void accounts()
    {
        START_SWITCH(fake, 24);
        auto device = open(*fake);
        QVERIFY(device);
        // Sent unencoded, this name would end at the ampersand and pass a privilege of 15 along.
        // The account is created with privilege 1, and the fake must hold exactly that.
        const QString name = QStringLiteral("eve&priv=15");
        Outcome outcome = waitTask(device->addAccount(name, QStringLiteral("pw-eve-1"), 1));
        QVERIFY2(outcome.ok, qPrintable(outcome.problem));
        QCOMPARE(fake->accounts.constLast().user, name);
        QCOMPARE(fake->accounts.constLast().priv, 1);
        QCOMPARE(fake->accounts.constLast().password, QStringLiteral("pw-eve-1"));
        QVERIFY(fake->postsTo(kAccountAddPath).constLast().startsWith("_ds=1&userName=eve%26priv%3D15&password="));
        QVERIFY(fake->postsTo(kAccountAddPath).constLast().endsWith("&confirmPassword=&priv=1&_de=1"));
        QVERIFY(!fake->sawOnWire("pw-eve-1"));
        QCOMPARE(device->accounts().constLast(), (DeviceAccount{name, 1}));

        QVERIFY(waitTask(device->editAccount(name, QStringLiteral("pw-eve-2"), 15)).ok);
        QCOMPARE(fake->accounts.constLast().priv, 15);
        QCOMPARE(fake->accounts.constLast().password, QStringLiteral("pw-eve-2"));

        // The override stays in force for the add page only, so the deletion further down still
        // goes through.
        fake->statusOverride.insert(kAccountAddPath, 403);
        outcome = waitTask(device->addAccount(QStringLiteral("bob"), QStringLiteral("pw"), 1));
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.problem.contains("403"), qPrintable(outcome.problem));
        // The fake's two other accounts and the one just added; the refused one must not appear in
        // the device's list.
        QCOMPARE(device->accounts().size(), 3);

        QVERIFY(waitTask(device->deleteAccount(name)).ok);
        // Deleting names the account in a field called "user", whereas adding uses "userName".
        QCOMPARE(fake->postsTo(kAccountDeletePath), QList<QByteArray>{"_ds=1&user=eve%26priv%3D15&_de=1"});
        QCOMPARE(fake->accounts.size(), 2);
        QCOMPARE(device->accounts().size(), 2);

        // A session without the switch's key sends no password.
        Device keyless(m_sandbox.context());
        // This device never logs in and so has no key, yet its read succeeds. The refusal below is
        // therefore due to the key and not to settings that were not loaded.
        keyless.item = kv612Record(fake->address());
        waitTask(keyless.getAllSettings());
        QVERIFY(keyless.loaded());
        fake->clearRequests();
        QVERIFY(!waitTask(keyless.addAccount(QStringLiteral("carl"), QStringLiteral("pw-carl"), 1)).ok);
        QVERIFY(fake->requests.isEmpty());
    }

    // Reboot is sent once the switch was read, and reports failure otherwise.
    void reboot()
    {
        START_SWITCH(fake, 24);
        Device device(m_sandbox.context());
        device.item = kv612Record(fake->address());
        QVERIFY(waitTask(device.login(device.item)) == ConnResult::success);
        // Being logged in is not enough: before the first read the call must fail without reaching
        // the switch.
        QVERIFY(!waitTask(device.reboot()).ok);
        QCOMPARE(fake->reboots, 0);
        waitTask(device.getAllSettings());
        QVERIFY(waitTask(device.reboot()).ok);
        // The whole form text is the single key of a JSON object, with an empty object as its
        // value.
        QCOMPARE(fake->postsTo(kRebootPath), QList<QByteArray>{"{\"_ds=1&empty=1&_de=1\":{}}"});
        QCOMPARE(fake->reboots, 1);
    }

    // A route made while a slow poll is under way is not undone by that poll.
    void changeDuringSlowPoll()
    {
        START_SWITCH(fake, 24);
        auto device = open(*fake);
        QVERIFY(device);
        // Set after open(), so that only the poll under test is slowed down.
        fake->pageDelay_ms = 800;
        fake->clearRequests();
        // A QCoro task starts running when it is called, so the poll is under way while the test
        // goes on. The task is kept, to be waited for after the route is made.
        QCoro::Task<> poll = device->getAllSettings();
        // Spins the event loop until the poll's requests have reached the fake; without it the
        // route could be posted before the poll had asked for anything.
        QTRY_VERIFY(fake->requests.size() >= 6);
        QVERIFY(waitTask(device->routeOutputs(outputs(*device, {12}), port(device->inputPorts(), 0))).ok);
        // The poll may still deliver pages from before the route, so it has to finish before the
        // check means anything. The last read then confirms that the switch holds the route too.
        waitTask(std::move(poll));
        QCOMPARE(port(device->outputPorts(), 12).feed, 0);
        fake->pageDelay_ms = 0;
        waitTask(device->getAllSettings());
        QCOMPARE(port(device->outputPorts(), 12).feed, 0);
    }

    // A route the switch refuses or never answers says why and is not left
    // drawn: the pages show what the switch last said.
    void failedRouteIsNotLeftDrawn_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QString>("problem");
        QTest::newRow("server error") << false << "The switch refused the change (status 500)";
        QTest::newRow("no answer") << true << "did not answer in time";
    }
    void failedRouteIsNotLeftDrawn()
    {
        QFETCH(bool, hangs);
        QFETCH(QString, problem);
        START_SWITCH(fake, 24);
        // One target starts without a feed and the other with input 3, so the test sees both kinds
        // of old state come back.
        fake->setRoutes({{3, {13}}});
        auto device = open(*fake);
        QVERIFY(device);
        // The failure is switched on after open(), so login and first read succeed and only the
        // route is affected.
        if (hangs)
            fake->stalled = true;
        else
            fake->statusOverride.insert(kRoutingEditPath, 500);
        QSignalSpy changes(device.get(), &Device::changed);
        const Outcome outcome = waitTask(device->routeOutputs(outputs(*device, {12, 13}), port(device->inputPorts(), 0)));
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.problem.contains(problem), qPrintable(outcome.problem));
        // Two signals leave room for showing the new route and for taking it back; with fewer, a
        // view could stay on the failed one.
        QVERIFY(changes.size() >= 2);
        QCOMPARE(port(device->outputPorts(), 12).feed, -1);
        QCOMPARE(port(device->outputPorts(), 13).feed, 3);
    }

    // A switch that takes seconds over each page, but answers every one in
    // time, is read in full: the pages that wait for a connection are not
    // given up on before they are sent.
    void slowSwitchIsRead()
    {
        START_SWITCH(fake, 24);
        auto device = open(*fake);
        QVERIFY(device);
        // Changed after the first read, so a feed of 2 can only come from the slow one.
        fake->setRoutes({{2, {14}}});
        fake->pageDelay_ms = 3000;
        fake->clearRequests();
        waitTask(device->getAllSettings());
        // Each page is asked for exactly once: none is dropped while it waits, and none is
        // repeated.
        QCOMPARE(fake->requests.size(), pollPaths().size());
        QVERIFY2(device->reach() == DeviceReach::reachable, qPrintable(device->reachProblem()));
        QCOMPARE(port(device->outputPorts(), 14).feed, 2);
    }

    // A switch that stops answering ends the poll pass with its first
    // request: the pages still to ask for are never sent, so it is known to
    // be unreachable after one request's time.
    void hangingSwitchEndsThePass()
    {
        START_SWITCH(fake, 24);
        auto device = open(*fake);
        QVERIFY(device);
        QCOMPARE(device->reach(), DeviceReach::reachable);
        fake->stalled = true;
        fake->clearRequests();
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY2(device->reachProblem().contains("did not answer in time"), qPrintable(device->reachProblem()));
        // The next check depends on this: if there were a connection for each page, no request
        // would have to wait and the count would prove nothing.
        QVERIFY(pollPaths().size() > HttpClient::kConnectionsPerHost);
        // Only the requests that got a connection at once reached the fake; those still queued
        // were dropped when the pass ended.
        QCOMPARE(fake->requests.size(), HttpClient::kConnectionsPerHost);
    }

    // A route pressed before the switch answered reads it first, so routes
    // made at the switch meanwhile are kept.
    void routeReadsSwitchFirst()
    {
        START_SWITCH(fake, 24);
        fake->setRoutes({{3, {13}}});
        Device device(m_sandbox.context());
        device.item = kv612Record(fake->address());
        device.init();
        QVERIFY(waitTask(device.login(device.item)) == ConnResult::success);
        // The device is logged in but has read no routing yet, so it does not know the route the
        // switch already has.
        QCOMPARE(port(device.outputPorts(), 13).feed, -1);
        fake->clearRequests();
        QVERIFY(waitTask(device.routeOutputs(outputs(device, {12}), port(device.inputPorts(), 0))).ok);
        QCOMPARE(fake->requests.first().method, QByteArray("GET"));
        // The pair for output 13 can only come from the read made first; a body built from the
        // defaults would have wiped that route on the switch.
        QCOMPARE(fake->postsTo(kRoutingEditPath), QList<QByteArray>{"_ds=1&mode=1&outport0_12=on&outport3_13=on&_de=1"});
    }

    // A switch that does not answer is shown unreachable, and nothing is sent.
    void unreachable()
    {
        START_SWITCH(fake, 24);
        Device device(m_sandbox.context());
        device.item = kv612Record(fake->address());
        QVERIFY(waitTask(device.login(device.item)) == ConnResult::success);
        // The switch stalls after the login, so it is the read ahead of the route that fails, and
        // the route is given up before its post.
        fake->stalled = true;
        const Outcome outcome = waitTask(device.routeOutputs(outputs(device, {12}), port(device.inputPorts(), 0)));
        QVERIFY(!outcome.ok);
        QCOMPARE(device.reach(), DeviceReach::unreachable);
        QVERIFY2(device.reachProblem().contains("did not answer in time"), qPrintable(device.reachProblem()));
        // The caller gets the same text that the device keeps as the reason for being unreachable.
        QCOMPARE(outcome.problem, device.reachProblem());
        QVERIFY(fake->postsTo(kRoutingEditPath).isEmpty());
        QCOMPARE(port(device.outputPorts(), 12).feed, -1);
    }

    // The demo address and addresses that are no IPv4 address send nothing.
    void offlineAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("routes");
        // The demo row expects routes to be applied to the device's own state with no switch
        // behind it; the invalid row expects them to be refused and the device to count as
        // unreachable.
        QTest::newRow("demo") << "999.999.999.999" << true;
        QTest::newRow("invalid") << "000.000.000.000" << false;
    }
    void offlineAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, routes);
        Device device(m_sandbox.context());
        device.item = kv612Record(address, "613");
        waitTask(device.getAllSettings());
        // The 23 inputs come from the defaults of the 48-port model, as no switch was read.
        QCOMPARE(device.inputPorts().size(), 23);
        QCOMPARE(device.reach() == DeviceReach::unreachable, !routes);
        const Outcome outcome = waitTask(device.routeOutputs(outputs(device, {30}), port(device.inputPorts(), 2)));
        QCOMPARE(outcome.ok, routes);
        // Output 30 lies within the default outputs 23 to 45, so on the demo device it takes input
        // 2, and otherwise it stays unfed.
        QCOMPARE(port(device.outputPorts(), 30).feed, routes ? 2 : -1);
        QVERIFY(!waitTask(device.reboot()).ok);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the network and the
// coroutines need without requiring a display.
QTEST_GUILESS_MAIN(TestKv612SwitchPeer)
#include "tst_kv612_switch_peer.moc"
