/*
 * Runs a KV-759 device over loopback HTTP against two fake switches and checks both ends: the
 * forms the fakes received and the JSON the device keeps. A test starts the fakes, sets their
 * state or queues replies, waits for the device's coroutines and then compares. Port numbers in
 * the device count from 0 across switches, 24 to each, while the forms carry a port number from 1
 * on its own switch. The session ids noted along the way are searched for in the captured log once
 * the tests have run.
 */
#include "core/devices/kv759/device.h"
#include "core/devices/kv759/parser.h"
#include "peers/kv759/fake_kv759_switch.h"
#include "peers/kv759/kv759_records.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo;
using namespace kelzo::kv759;
using kelzo::test::FakeKv759Switch;
using kelzo::test::HttpPeerReply;
using kelzo::test::kPeerWait_ms;
using kelzo::test::kv759Record;
using kelzo::test::LogCapture;
using kelzo::test::waitTask;
using Expiry = FakeKv759Switch::Expiry;

namespace {

// A macro because QVERIFY2 returns from the function it stands in, which must therefore return
// void, and because a and b have to live in the caller's scope.
#define START_SWITCHES(a, b)                                                                                       \
    auto a = std::make_unique<FakeKv759Switch>();                                                                  \
    auto b = std::make_unique<FakeKv759Switch>();                                                                  \
    QVERIFY2(a->listen() && b->listen(), "no free loopback port for the fake switches")

// Decodes the newest form posted to a path. With no post the map is empty, so a comparison on one
// of its values fails instead of last() being called on an empty list.
QMap<QString, QString> lastForm(const FakeKv759Switch &fake, const QString &path)
{
    const QList<QByteArray> bodies = fake.postsTo(path);
    return bodies.isEmpty() ? QMap<QString, QString>() : FakeKv759Switch::formOf(bodies.last());
}

// A loopback listener that completes handshakes but never accepts.
class SilentListener
{
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads
        // it back for port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname takes the size as input and output, so it must hold the buffer's size before
        // the call.
        socklen_t size = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(m_fd, 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    quint16 port() const { return m_port; }

private:
    // Owned by the listener and closed in its destructor, so the port answers only as long as the
    // object lives.
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace

// Lets Expiry be stored in the QVariant-based test table of renewal_data(). The macro has to stand
// at global scope, hence the fully qualified name.
Q_DECLARE_METATYPE(kelzo::test::FakeKv759Switch::Expiry)

class TestKv759SwitchPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;
    // Every line the run logs: no session id may be among them.
    std::unique_ptr<LogCapture> m_log;
    // Holds each id once. Just the ids passed through noteSession() are searched for at the end,
    // so a test that logs in or renews a session should call it afterwards.
    QStringList m_sessionIds;

    void noteSession(const FakeKv759Switch &fake)
    {
        // An empty id must stay out: every string contains the empty string, so the final log
        // check would fail on it.
        if (!fake.sessionId().isEmpty() && !m_sessionIds.contains(fake.sessionId()))
            m_sessionIds.append(fake.sessionId());
    }

    // A device over both fakes, switch 1 first, logged in and read twice
    // (the second reading reads the port configuration pages too).
    std::unique_ptr<Device> open(FakeKv759Switch &one, FakeKv759Switch &two)
    {
        // The result is null when the login fails, because QVERIFY cannot be used in a function
        // that returns a value; callers check it. They also declare the fakes first, so the device
        // is destroyed before its peers.
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv759Record({one.address(), two.address()});
        device->init();
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        noteSession(one);
        noteSession(two);
        waitTask(device->getAllSettings());
        waitTask(device->getAllSettings());
        return device;
    }

private Q_SLOTS:
    // Capturing starts before the first test, so the lines of every login are covered.
    void initTestCase() { m_log = std::make_unique<LogCapture>(); }

    void cleanupTestCase()
    {
        // The lines are joined into a string of their own before reset() drops the capture.
        const QString all = m_log->lines().join(QLatin1Char('\n'));
        // Without a single noted id the loop below would check nothing and still pass.
        QVERIFY(!m_sessionIds.isEmpty());
        m_log.reset();
        for (const QString &id : std::as_const(m_sessionIds))
            QVERIFY2(!all.contains(id), qPrintable(id));
    }

    // The login's redirect gives the cookie, kept per trimmed address; the
    // values are form-encoded; a redirect naming no session id fails.
    void login()
    {
        START_SWITCHES(one, two);
        // & and = separate fields in a form, so an unencoded password would break into pieces. The
        // body expected below has them as %26 and %3D.
        one->password = QStringLiteral("pa&ss=word");
        two->password = one->password;
        auto device = std::make_unique<Device>(m_sandbox.context());
        // The spaces around the first address test the trimming: the cookie is looked up by the
        // bare address, and _getHeaders() is given a padded one too.
        device->item = kv759Record({QStringLiteral("  ") + one->address() + QStringLiteral(" "), two->address()},
                                   one->password);
        device->init();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        noteSession(*one);
        QCOMPARE(device->sessionCookies.value(one->address()), QStringLiteral("BROSWERLANG=en; SESSIONID=") + one->sessionId());
        const HttpHeaders headers = device->_getHeaders(QStringLiteral(" ") + one->address());
        QVERIFY(headers.contains(qMakePair(QByteArray("Cookie"), device->sessionCookies.value(one->address()).toUtf8())));
        QVERIFY(headers.contains(qMakePair(QByteArray("X-Requested-With"), QByteArray("XMLHttpRequest"))));
        // value(0) yields an empty body if nothing was posted, so the comparison fails without
        // reading past the list.
        QCOMPARE(one->postsTo(kLoginPath).value(0),
                 QByteArray("JUMP=login.asp&userId=Username&userName=admin&passwordId=Password&password=pa%26ss%3Dword"));
        QCOMPARE(one->requests().value(0).header("Referer"), QByteArray("http://") + one->address().toUtf8() + "/login.asp");

        // Setting the optional to an empty QString makes the fake's redirect name no session;
        // reset() further down ends that override before the wrong password is tried.
        two->loginSessionId = QString();
        // The cookie of the successful login has to go first, or the check after the failed one
        // could not tell whether a new cookie was stored.
        device->sessionCookies.remove(two->address());
        QCOMPARE(waitTask(device->_loginToSwitch(two->address(), "admin", one->password)), ConnResult::failed);
        QVERIFY(!device->sessionCookies.contains(two->address()));
        two->loginSessionId.reset();
        two->password = QStringLiteral("other");
        QCOMPARE(waitTask(device->_loginToSwitch(two->address(), "admin", one->password)), ConnResult::failed);

        // The second switch has no cookie left by now, since neither failed login stored one, and
        // logout() still returns 1.
        QCOMPARE(waitTask(device->logout()), 1);
        QVERIFY(!one->loggedIn());
        QCOMPARE(one->postsTo(kLogoutPath), QList<QByteArray>{"name=a"});
        QVERIFY(!device->sessionCookies.contains(one->address()));
    }

    // Switches that show their login page again refused the user name or
    // password, and the user is told so; one that answers otherwise is not
    // taken for a wrong password.
    void wrongPassword()
    {
        START_SWITCHES(one, two);
        one->password = QStringLiteral("other");
        two->password = QStringLiteral("other");
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv759Record({one->address(), two->address()});
        device->init();
        // Both switches refuse here. The checks that follow vary one answer at a time: two
        // refusals give nameOrPassError, a refusal beside a 404 gives failed, and so do two 404s.
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::nameOrPassError);
        QVERIFY2(device->loginFailure.contains(QStringLiteral("refused the user name or password")),
                 qPrintable(device->loginFailure));
        QVERIFY(device->loginFailure.contains(one->address()));

        // Sent back to the login page: refused as well.
        one->enqueue(HttpPeerReply::redirect("/login.asp"));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::nameOrPassError);
        two->enqueue(HttpPeerReply::text(404, "Not Found"));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::failed);
        // The result is the general failure, yet the text still names the refusal by the other
        // switch.
        QVERIFY(device->loginFailure.contains(QStringLiteral("refused the user name or password")));
        // A switch that answers otherwise is not taken for a wrong password.
        one->enqueue(HttpPeerReply::text(404, "Not Found"));
        two->enqueue(HttpPeerReply::text(404, "Not Found"));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::failed);
        QVERIFY2(device->loginFailure.contains(QStringLiteral("answered the login with status 404")),
                 qPrintable(device->loginFailure));
        // One switch is enough for success: the first still has the password "other" and refuses,
        // but the second lets the device in, and the failure text of earlier attempts is cleared.
        two->password = QStringLiteral("admin");
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QVERIFY(device->loginFailure.isEmpty());
        noteSession(*two);
    }

    // What the switches answer becomes ports, VLAN texts and routes.
    void reading()
    {
        START_SWITCHES(one, two);
        one->ports[0].untagged = {1};
        one->ports[0].pvid = 1;
        one->ports[0].tagged = {20};
        one->ports[1].tagged = {5};
        // An output shows its route by its VLAN: 20 is the VLAN of input 1, as (1 + 1) * 10, so
        // port 12 is expected to read "input" 1 below.
        one->ports[12].pvid = 20;
        one->ports[12].untagged = {20};
        // Port 3 of the second switch is global port 24 + 3 = 27.
        two->ports[3].linkup = true;
        two->ports[3].descp = QStringLiteral("Lobby");
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv759Record({one->address(), two->address()});
        device->init();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        waitTask(device->getAllSettings());
        // The first reading leaves the port configuration pages out.
        QVERIFY(!one->requests().isEmpty());
        for (const auto &request : one->requests())
            QVERIFY(!request.target.startsWith(kPortConfigPagePath.toUtf8()));
        // The whole VLAN range is asked for in one request, and the first reading sends it once.
        QCOMPARE(one->postsTo(kVlanTablePath), QList<QByteArray>{"start=1&length=4094"});
        waitTask(device->getAllSettings());
        // U marks an untagged VLAN, P the port's own VLAN (its pvid) and T a tagged one. Port 0
        // has 1 untagged as pvid and 20 tagged, hence "1UP 20T"; port 1 gives "20UP 5T", untagged
        // first although 5 is the lower number.
        QCOMPARE(device->settings["1"][kVlanTableKey]["data"]["ports"][0]["adminVlans"], Json("1UP 20T"));
        QCOMPARE(device->settings["1"][kVlanTableKey]["data"]["ports"][1]["adminVlans"], Json("20UP 5T"));
        QCOMPARE(device->ports["12"]["input"], Json(1));
        // Port 13 was left as the fake sets it up, so it carries no input's VLAN and the key is
        // absent rather than null or 0.
        QVERIFY(!device->ports["13"].contains("input"));
        QCOMPARE(device->ports["27"]["descp"], Json("Lobby"));
        QVERIFY(device->linkedPorts.contains(27));
        QCOMPARE(device->getPortName(device->ports["27"]), QStringLiteral("Lobby"));
        // The stored port name list carries the VLAN texts, and the session must not end up in it
        // with them.
        QVERIFY(device->item.portnamelist.get().contains(QStringLiteral("1UP 20T")));
        QVERIFY(!device->item.portnamelist.get().contains(QStringLiteral("SESSIONID")));

        // A VLAN port page that is not answered keeps the switch as it was.
        two->ports[14].pvid = 10;
        two->vlanPortPageStatus = 404;
        // A copy, not a reference: the next reading may write to the same place, and the
        // comparison would then hold of itself.
        const Json kept = device->settings["2"][kVlanPortKey];
        waitTask(device->getAllSettings());
        QCOMPARE(device->settings["2"][kVlanPortKey], kept);
        QCOMPARE(device->ports["38"]["portType"], Json("Output"));
        QVERIFY(!device->ports["38"].contains("input"));
        QCOMPARE(countInputs(*device), 22);
    }

    // A lost session is renewed once and the request repeated once, for
    // readings and every write, whichever way the switch says it.
    void renewal_data()
    {
        QTest::addColumn<Expiry>("expiry");
        QTest::newRow("redirect to the login page") << Expiry::RedirectToLogin;
        QTest::newRow("401") << Expiry::Unauthorized;
        QTest::newRow("a page naming the login page") << Expiry::LoginPageBody;
    }

    void renewal()
    {
        QFETCH(Expiry, expiry);
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        one->expiry = expiry;
        auto logins = [&] { return one->postsTo(kLoginPath).size(); };
        struct Step
        {
            // The path whose posts are counted, and a function that starts the work when called,
            // so that the session can be expired just before it.
            QString path;
            std::function<QCoro::Task<bool>()> run;
        };
        // The coroutine lambda reaches its captures through its closure object, so the list must
        // outlive the task it starts; here it lives until the end of the test. The wrapper gives
        // getAllSettings() the same bool result as the writes.
        const QList<Step> steps = {
            {kVlanTablePath,
             [&]() -> QCoro::Task<bool> {
                 co_await device->getAllSettings();
                 co_return true;
             }},
            {kSetPortVlanPath, [&] { return device->updatePortVlanCfg(14, 0, 30); }},
            {kSetPortPath, [&] { return device->updatePortName(5, QStringLiteral("Stage")); }},
            {kSetVlanPath, [&] { return device->createVlan({30}, one->address()); }},
            {kSaveConfigPath, [&] { return device->saveConfig(); }},
        };
        for (const Step &step : steps) {
            one->expireSession();
            // Both counts are taken after the expiry and before the step. The step must add one
            // login and two posts to its path, the one turned away and its repeat.
            const qsizetype before = logins();
            const qsizetype sent = one->postsTo(step.path).size();
            QVERIFY2(waitTask(step.run()), qPrintable(step.path));
            noteSession(*one);
            QCOMPARE(logins(), before + 1);
            QCOMPARE(one->postsTo(step.path).size(), sent + 2);
        }
        // The fake's own state shows that the repeated requests took effect and were not merely
        // sent.
        QCOMPARE(one->ports[14].pvid, 30);
        QCOMPARE(one->ports[5].descp, QStringLiteral("Stage"));
        QVERIFY(one->vlans.contains(30));

        // A switch that refuses the renewal fails the write.
        one->expireSession();
        // The device still holds the old password, so the renewal login is refused. Each write
        // must then return false, and port 14 stays on 30 instead of moving to 40.
        one->password = QStringLiteral("changed");
        QVERIFY(!waitTask(device->updatePortVlanCfg(14, 0, 40)));
        QVERIFY(!waitTask(device->updatePortName(5, QStringLiteral("Back"))));
        QVERIFY(!waitTask(device->createVlan({40}, one->address())));
        QCOMPARE(one->ports[14].pvid, 30);
    }

    // The form carries the port's whole VLAN setup: untagged first, each
    // VLAN once, no tagged VLAN that is untagged already, no 0.
    void portVlanForm()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        // Untagged is 40,50. From the tagged list 50 goes because it is untagged already and 0
        // because it is no VLAN, which leaves 60. Port 2 is sent as port=3, and the comma in the
        // list is encoded as %2C.
        QVERIFY(waitTask(device->updatePortVlanCfg(2, 2, 40, std::nullopt, {50, 60, 0}, {40, 50})));
        QCOMPARE(one->postsTo(kSetPortVlanPath).last(),
                 QByteArray("JUMP=save%2Fethernet_vlan_portCfg.asp&port=3&operateTag=1&operateUtag=1&portMode=2&portPvid=40"
                            "&tagRadio=1&tagVlanList=60&utagRadio=1&untagVlanList=40%2C50"));
        QCOMPARE(one->ports[2].tagged, QList<int>{60});
        // The VLANs are sorted and VLAN 1 is added, so {30, 10} goes out as 1,10,30.
        QVERIFY(waitTask(device->createVlan({30, 10}, one->address())));
        QCOMPARE(one->postsTo(kSetVlanPath).last(), QByteArray("JUMP=save%2Fethernet_vlan_basic.asp&operate=1&vlanId=1%2C10%2C30&state=1"));
        // An input that was one keeps its VLAN as an output.
        const Json ports = waitTask(device->setPortMode(QStringLiteral("P3"), 2, QStringLiteral("Output")));
        QCOMPARE(ports["2"]["portType"], Json("Output"));
        QCOMPARE(lastForm(*one, kSetPortVlanPath).value("portMode"), QStringLiteral("0"));
        QCOMPARE(lastForm(*one, kSetPortVlanPath).value("portPvid"), QStringLiteral("30"));
        QCOMPARE(lastForm(*one, kSetPortVlanPath).value("untagVlanList"), QStringLiteral("30"));
    }

    // Routes go out on the queue, one write per output on its own switch;
    // route, disconnect and route again of one output end on the last one.
    void routing()
    {
        START_SWITCHES(one, two);
        // The port starts on VLAN 1, so it has no route before the test gives it one.
        two->ports[3] = FakeKv759Switch::Port{0, 1, {1}, {}, {}, true, false, false};
        auto device = open(*one, *two);
        QVERIFY(device);
        // Output 27 is port 4 of the second switch and input 2 is on the first. Only the output's
        // switch is written to, with the input's VLAN 30.
        QVERIFY(waitTask(device->sendRouting({{27, 2}})));
        // The device shows the route before the queue has been waited for; what the switch itself
        // has is checked after the queue is idle.
        QCOMPARE(device->ports["27"]["input"], Json(2));
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing(), kPeerWait_ms);
        QCOMPARE(lastForm(*two, kSetPortVlanPath).value("port"), QStringLiteral("4"));
        QCOMPARE(lastForm(*two, kSetPortVlanPath).value("portPvid"), QStringLiteral("30"));
        QCOMPARE(two->ports[3].untagged, QList<int>{30});
        QVERIFY(one->postsTo(kSetPortVlanPath).isEmpty());

        // The write for output 12 occupies the queue, so the three requests for output 13 meet
        // while waiting. Just the last is sent: two posts in all, and port 13 ends on (4 + 1) * 10
        // = 50.
        waitTask(device->sendRouting({{12, 0}})); // keeps the queue busy
        waitTask(device->sendRouting({{13, 1}}));
        device->disconnectOutputs({13});
        waitTask(device->sendRouting({{13, 4}}));
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing(), kPeerWait_ms);
        QCOMPARE(one->postsTo(kSetPortVlanPath).size(), 2);
        QCOMPARE(one->ports[13].pvid, 50);
        QCOMPARE(one->ports[12].pvid, 10);

        device->disconnectOutputs({12});
        // An idle queue alone could mean that the write has not started yet, so the wait also asks
        // for the VLAN on the fake.
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing() && one->ports[12].pvid == 1, kPeerWait_ms);
        QCOMPARE(lastForm(*one, kSetPortVlanPath).value("untagVlanList"), QStringLiteral("1"));
        QCOMPARE(lastForm(*one, kSetPortVlanPath).value("portMode"), QStringLiteral("0"));
        // A fresh reading confirms from the switches' answers what the device had noted itself: 13
        // keeps input 4, and 12 has none.
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["13"]["input"], Json(4));
        QVERIFY(!device->ports["12"].contains("input"));
    }

    // A route the switch refuses or leaves unanswered is reported, and the
    // output no longer keeps the input it was given: the next reading shows
    // what the switch has.
    void routeNotTaken_data()
    {
        QTest::addColumn<HttpPeerReply>("reply");
        QTest::newRow("refused with 400") << HttpPeerReply::text(400, "Bad Request");
        // The fake leaves the request open, so the device has to give up by itself.
        QTest::newRow("not answered") << HttpPeerReply::stall();
    }

    void routeNotTaken()
    {
        QFETCH(HttpPeerReply, reply);
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        const std::optional<MatrixPort> output = portNumbered(device->outputPorts(), 12);
        const std::optional<MatrixPort> input = portNumbered(device->inputPorts(), 0);
        QVERIFY(output && input);
        // Queued after open() has finished its readings, so the reply meets the route's write and
        // nothing before it.
        one->enqueue(reply);
        const Outcome refused = waitTask(device->routeOutputs({*output}, *input));
        QVERIFY(!refused.ok);
        QVERIFY2(refused.problem.contains(QStringLiteral("did not take")), qPrintable(refused.problem));
        QCOMPARE(one->ports[12].pvid, 1);
        // Checked before and after a reading: the device must drop the input by itself, and the
        // reading must not bring it back.
        QVERIFY(!device->ports["12"].contains("input"));
        waitTask(device->getAllSettings());
        QVERIFY(!device->ports["12"].contains("input"));

        // The queued reply is used up, so the same route now goes through and sets input 0's VLAN,
        // 10.
        QVERIFY(waitTask(device->routeOutputs({*output}, *input)).ok);
        QCOMPARE(one->ports[12].pvid, 10);
        QCOMPARE(device->ports["12"]["input"], Json(0));
        // A disconnect the switch refuses is reported too; the reading then
        // shows the route the switch kept.
        one->enqueue(HttpPeerReply::text(400, "Bad Request"));
        // No input means disconnect. After the refusal the reading has to show input 0 again, as
        // the switch never left VLAN 10.
        QVERIFY(!waitTask(device->routeOutputs({*output}, std::nullopt)).ok);
        waitTask(device->getAllSettings());
        QCOMPARE(device->ports["12"]["input"], Json(0));
    }

    // Requests to save while one runs are covered by one more pass.
    void coalescedSave()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        // A QCoro task starts running when it is created, so the first save is under way when the
        // other two ask. They share the second pass, which makes two saves on each switch instead
        // of three.
        QCoro::Task<bool> first = device->saveConfig();
        QCoro::Task<bool> second = device->saveConfig();
        QCoro::Task<bool> third = device->saveConfig();
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QVERIFY(waitTask(std::move(third)));
        QCOMPARE(one->saves, 2);
        QCOMPARE(two->saves, 2);
        QVERIFY(!device->lastSaveError);
        const QList<QByteArray> saves = one->postsTo(kSaveConfigPath);
        QCOMPARE(saves.value(0), QByteArray("JUMP=save%2Fhead.asp&operate=save"));
        for (const auto &request : one->requests())
            if (request.target == kSaveConfigPath.toUtf8())
                QCOMPARE(request.header("Origin"), QByteArray("http://") + one->address().toUtf8());
    }

    // Callers that ask while a pass fails are not given that failure: they
    // wait for the next run, which covers their requests in one pass.
    void coalescedSaveAfterAFailedPass()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        // The 404 fails the first pass on one switch. Two posts to each switch in all show that
        // the 404 was not repeated and that the failed pass still went to the other switch.
        one->enqueue(HttpPeerReply::text(404, "Busy"));
        QCoro::Task<bool> first = device->saveConfig();
        QCoro::Task<bool> second = device->saveConfig();
        QCoro::Task<bool> third = device->saveConfig();
        QVERIFY(!waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QVERIFY(waitTask(std::move(third)));
        QCOMPARE(one->postsTo(kSaveConfigPath).size(), 2);
        QCOMPARE(two->postsTo(kSaveConfigPath).size(), 2);
        QVERIFY(!device->lastSaveError);
        // A request left standing here would make a later save run an extra pass; the single new
        // post below depends on it being cleared.
        QVERIFY(!device->saveRequested);
        // Once idle, a save runs a pass of its own.
        QVERIFY(waitTask(device->saveConfig()));
        QCOMPARE(one->postsTo(kSaveConfigPath).size(), 3);
    }

    // A save answered with the login page recovers once; a switch that
    // cannot be connected to is not asked twice, one that does not answer is.
    void saveFailures()
    {
        START_SWITCHES(one, two);
        auto device = open(*one, *two);
        QVERIFY(device);
        // Short time-outs, so that the stalled replies below are given up on quickly.
        device->saveTimeouts = {200, 2000, 300};
        one->enqueue(HttpPeerReply::redirect("/login.asp"));
        const qsizetype logins = one->postsTo(kLoginPath).size();
        QVERIFY(waitTask(device->saveConfig()));
        noteSession(*one);
        QCOMPARE(one->postsTo(kLoginPath).size(), logins + 1);
        // The post answered with the redirect saved nothing, so the fake counts just the repeat.
        QCOMPARE(one->saves, 1);

        // Two stalled replies are needed: one for the request and one for its repeat. With a
        // single one the repeat would succeed.
        two->enqueue(HttpPeerReply::stall());
        two->enqueue(HttpPeerReply::stall());
        QVERIFY(!waitTask(device->saveConfig()));
        // One post from the successful save before, plus the unanswered request and its repeat.
        QCOMPARE(two->postsTo(kSaveConfigPath).size(), 3);
        QCOMPARE(device->lastSaveError.value_or(QString()),
                 QStringLiteral("Failed to save configuration for switch 2 (%1)").arg(two->address()));
        two->enqueue(HttpPeerReply::stall());
        two->enqueue(HttpPeerReply::stall());
        // The same failure through saveConfiguration(), which hands the text back in its Outcome
        // instead of leaving the caller to read lastSaveError.
        const Outcome failed = waitTask(device->saveConfiguration());
        QCOMPARE(failed.problem, QStringLiteral("Failed to save configuration for switch 2 (%1)").arg(two->address()));

        // A connect time-out: the backlog of a listener that accepts nothing is full.
        SilentListener silent;
        QTcpSocket filler;
        filler.connectToHost(QHostAddress::LocalHost, silent.port());
        QVERIFY(filler.waitForConnected(kPeerWait_ms));
        QTcpSocket second;
        second.connectToHost(QHostAddress::LocalHost, silent.port());
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.port());
        // Marks the end of the log so far, so that lines from the earlier saves cannot satisfy or
        // spoil the checks below.
        const qsizetype logged = m_log->lines().size();
        QVERIFY(!waitTask(device->_saveConfigForSwitch(3, address)));
        const QString lines = m_log->lines().mid(logged).join(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("Error saving config for switch 3: ")));
        QVERIFY(!lines.contains(QStringLiteral("Retry save failed for switch 3")));
    }

    // A rename keeps what the switch reported of the port; addresses that are
    // no IPv4 host get no request, credentials least of all.
    void renameAndAddresses()
    {
        START_SWITCHES(one, two);
        // Both settings differ from the usual state, so a rename that sent defaults for the other
        // fields would switch the port on or its flow control off.
        one->ports[5].enabled = false;
        one->ports[5].flowControl = true;
        // This fake does listen, and localhost leads to it. An empty request list at the end
        // therefore shows that the device sent nothing, not that nobody could be reached.
        FakeKv759Switch named;
        QVERIFY(named.listen());
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = kv759Record({one->address(), two->address(), QStringLiteral("evil.example"),
                                    QStringLiteral("localhost:%1").arg(named.port())});
        device->init();
        // The two usable switches are enough for the login to succeed; the other two addresses do
        // not fail it.
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        noteSession(*one);
        waitTask(device->getAllSettings());
        // The second reading is the one that fetches the port configuration pages, which the
        // rename needs for the fields it must keep.
        waitTask(device->getAllSettings());
        QCOMPARE(device->settings["1"][kPortConfigKey]["data"]["ports"][5]["adminStatus"], Json("off"));
        QVERIFY(waitTask(device->updatePortName(5, QStringLiteral("Renamed"))));
        QCOMPARE(one->ports[5].descp, QStringLiteral("Renamed"));
        QVERIFY(!one->ports[5].enabled);
        QVERIFY(one->ports[5].flowControl);
        QCOMPARE(lastForm(*one, kSetPortPath).value("speed"), QStringLiteral("2"));
        QCOMPARE(lastForm(*one, kSetPortPath).value("portLinkEnable"), QStringLiteral("0"));

        // The outputs are 84 on the fourth switch and 60 on the third, both with addresses that
        // get no request. The queue must still run empty instead of waiting on them.
        waitTask(device->sendRouting({{24 * 3 + 12, 24 * 3 + 1}, {24 * 2 + 12, 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(!device->commandQueue()->isProcessing(), kPeerWait_ms);
        QVERIFY(!waitTask(device->updatePortVlanCfg(24 * 3 + 12, 0, 20)));
        // A save reports failure when some switch was not saved, while reboot() is expected to be
        // ok with the same addresses.
        QVERIFY(!waitTask(device->saveConfig()));
        QVERIFY(waitTask(device->reboot()).ok);
        // The reboot requests may arrive after the task has finished, so the counters are polled.
        QTRY_COMPARE_WITH_TIMEOUT(one->reboots, 1, kPeerWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(two->reboots, 1, kPeerWait_ms);
        QCOMPARE(waitTask(device->logout()), 1);
        // Covers the whole run: login, readings, routes, save, reboot and logout.
        QVERIFY(named.requests().isEmpty());
    }

private:
    static std::optional<MatrixPort> portNumbered(const PortList &list, int number)
    {
        // Looks for the port's number, not its place in the list, because the lists of inputs and
        // outputs each hold a part of the ports. An unknown number gives nullopt.
        for (const MatrixPort &port : list)
            if (port.port == number)
                return port;
        return std::nullopt;
    }

    static int countInputs(const Device &device)
    {
        // The comparison adds 1 or 0. An entry without "portType" reads as an empty string and is
        // not counted.
        int n = 0;
        for (const auto &[key, port] : device.ports.items())
            n += port.value("portType", std::string()) == "Input";
        return n;
    }
};

// The tests need an event loop for sockets and coroutines but no windows, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestKv759SwitchPeer)
#include "tst_kv759_switch_peer.moc"
