// The switch API family and its session against a scripted KV-735 switch on
// port 80 of loopback, inside this test's own network namespace: what
// isolating and opening ports sends and logs, the replies that fail an
// operation, what is refused before anything is sent (tshark shows nothing),
// the families that only a preview may use, and that the switch password
// never reaches a log line.
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/switch/kv735_switch_client.h"
#include "core/tools/provisioning/switch/switch_api_735736.h"
#include "core/tools/provisioning/switch/switch_login_exception.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/switch/switch_unreachable_exception.h"
#include "core/tools/provisioning/switch_mutation_log.h"
#include "peers/apache_peer.h"
#include "peers/listener_process.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using kelzo::test::waitTask;

namespace {

const QString kApiSwitch = QStringLiteral("127.0.0.1");
const QString kApiUser = QStringLiteral("admin");
// A canary: no log line may hold it, nor the header made from it.
const QString kApiPassword = QStringLiteral("Canary-7731:pw");

// Order is kept, so comparing the result also checks the sequence in which the switch received the
// requests.
QStringList apiRaws(const QList<Json> &requests)
{
    QStringList out;
    for (const Json &r : requests)
        out << jsonText(r, "raw");
    return out;
}

// "action port vlan detail" of each entry, "-" for what an entry lacks.
QStringList apiEntries(const SwitchMutationLog &log)
{
    QStringList out;
    // An empty detail differs from a missing one: it leaves nothing after the last blank, as in
    // "disablePorts - - ", while a missing one prints "-".
    for (const SwitchMutationEntry &e : log.entries)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(e.action, e.port ? QString::number(*e.port) : QStringLiteral("-"),
                        e.vlan ? QString::number(*e.vlan) : QStringLiteral("-"), e.detail.value_or(QStringLiteral("-")));
    return out;
}

// The job is returned by value and has to outlive the session made from it, because the session's
// API writes into the job's switchMutationLog. The tests declare the job first for that reason.
ProvisionJob apiJob(std::optional<SwitchModel> model, bool preview, const QString &ip = kApiSwitch,
                 const QString &password = kApiPassword)
{
    ProvisionJob j(QStringLiteral("1"), model, EndpointProductLine::kv687);
    j.switchIp = ip;
    j.switchUsername = kApiUser;
    j.switchPassword = password;
    j.portCount = 8;
    // dryRun is what separates a preview from a live job; everything else about the two is the
    // same.
    j.dryRun = preview;
    return j;
}

// Runs the task to its end and returns the failure's message, or an empty string when it
// succeeded. Exceptions other than KelzoException pass through and fail the test.
QString apiFailureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const KelzoException &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// The scripted switch keeps its port settings and its recording from one test to the next. init()
// puts the ports back, while the recording keeps growing, so tests compare counts taken before and
// after a step.
class TestProvisioningClientsSwitchApiNetnsPeer : public QObject
{
    Q_OBJECT

    test::FakeKv735Switch m_switch;
    test::Sandbox m_sandbox;

    // Each session gets a new factory, but all of them share the HTTP client of the one sandbox.
    SwitchApiFactory factory() { return SwitchSession::defaultFactory(m_sandbox.context().http()); }
    qsizetype sentCount() const { return m_switch.requests().size(); }

private Q_SLOTS:
    // Skipping here skips the whole class. The switch starts only after the check, since it takes
    // port 80 of loopback, and it knows the canary login that apiJob() hands out by default.
    void initTestCase()
    {
        if (!test::inOwnNetworkNamespace())
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        QVERIFY(m_switch.start(kApiUser, kApiPassword));
    }

    void init()
    {
        // The forced status has to go first: with one still in force, the port resets below would
        // fail and throw.
        m_switch.forceStatus(0);
        // Every port back on VLAN 1.
        Kv735SwitchClient client(m_sandbox.context().http(), kApiSwitch, kApiUser, kApiPassword);
        // A bare client does this without a SwitchApi, so no mutation log gets an entry. It does
        // add eight requests to the recording, which is why counts are taken inside the tests.
        for (int port = 1; port <= 8; ++port)
            waitTask(client.setPortAccessPvid(port, 1));
    }

    void isolateThenRestorePlannedVlans()
    {
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        SwitchSession session(j, factory());
        SwitchApi *api = waitTask(session.connect());
        QCOMPARE(&session.requireConnected(), api);
        const qsizetype before = sentCount();

        // The ports are given as 4, 3 and handled in ascending order. Each gets VLAN 3800 plus its
        // number, so port 3 goes to 3803 with the alias debug3, and the VLAN is created before the
        // port is moved to it.
        waitTask(api->disablePorts({4, 3}));
        const QList<Json> isolation = m_switch.requests().mid(before);
        QCOMPARE(apiRaws(isolation), (QStringList{"/switch.cgi?cmd=set&target=vlan&select=3803&vlanAlias=debug3&enabled=true",
                                               "/switch.cgi?cmd=set&target=ports&select=3&pvid=3803&mode=access",
                                               "/switch.cgi?cmd=set&target=vlan&select=3804&vlanAlias=debug4&enabled=true",
                                               "/switch.cgi?cmd=set&target=ports&select=4&pvid=3804&mode=access"}));
        for (qsizetype i = 0; i < isolation.size(); ++i) {
            QVERIFY(isolation[i].value("authorised", false));
            if (i > 0)
                QVERIFY2(isolation[i].value("start", 0.0) >= isolation[i - 1].value("end", 0.0), "requests overlapped");
        }

        // An isolated port only records its VLAN; opening the ports brings it.
        waitTask(api->setPortVlan(3, 20));
        // The four are the two requests for each isolated port; setPortVlan added none.
        QCOMPARE(sentCount(), before + 4);
        SwitchPortSnapshot snapshot = waitTask(api->getPortSnapshot());
        QCOMPARE(snapshot.ports.size(), 8);
        // The snapshot shows where the port is now, isolated on 3803, and not the VLAN 20 that has
        // just been planned for it.
        QCOMPARE(snapshot.ports[2], (SwitchPortState{3, false, 3803}));
        QCOMPARE(snapshot.ports[3], (SwitchPortState{4, false, 3804}));
        QCOMPARE(snapshot.ports[4], (SwitchPortState{5, true, 1}));

        // Connecting again keeps what this instance isolated and planned.
        waitTask(session.disconnect());
        // The API instance stays usable after the session disconnects, so the pointer can be
        // connected again directly. The cast is needed for isolatedPorts() and
        // plannedVlanByPort(), which are read through the concrete type.
        auto *kv735 = dynamic_cast<SwitchApi735736 *>(api);
        QVERIFY(kv735);
        waitTask(kv735->connect(session.connectionConfig()));
        QCOMPARE(kv735->isolatedPorts(), (QSet<int>{3, 4}));
        // Port 3 keeps the VLAN 20 set while it was isolated. Port 4 was given none and is planned
        // for VLAN 1.
        QCOMPARE(kv735->plannedVlanByPort(), (QMap<int, int>{{3, 20}, {4, 1}}));

        const qsizetype beforeRestore = sentCount();
        // Port 3 needs VLAN 20 created before it can move there. Port 4 returns to VLAN 1, for
        // which no VLAN request is sent, so three requests are enough for two ports.
        waitTask(api->enablePorts({4, 3}));
        QCOMPARE(apiRaws(m_switch.requests().mid(beforeRestore)),
                 (QStringList{"/switch.cgi?cmd=set&target=vlan&select=20&vlanAlias=vlan20&enabled=true",
                              "/switch.cgi?cmd=set&target=ports&select=3&pvid=20&mode=access",
                              "/switch.cgi?cmd=set&target=ports&select=4&pvid=1&mode=access"}));
        QVERIFY(kv735->isolatedPorts().isEmpty());
        // enablePort opens on VLAN 1 whatever is planned.
        waitTask(api->enablePort(3));
        QCOMPARE(apiRaws(m_switch.requests()).last(), QStringLiteral("/switch.cgi?cmd=set&target=ports&select=3&pvid=1&mode=access"));
        waitTask(api->saveToBoot());
        QCOMPARE(apiRaws(m_switch.requests()).last(), QStringLiteral("/protected/enCurrentCfgFile.do?applyChanges=1"));

        // One call makes one entry however many requests it sends, with the ports in ascending
        // order. "deferred" marks a VLAN recorded for an isolated port. The snapshot changes
        // nothing and leaves no entry.
        QCOMPARE(apiEntries(j.switchMutationLog),
                 (QStringList{"connect - - 127.0.0.1", "disablePorts - - 3,4", "setPortVlan 3 20 deferred", "disconnect - - -",
                              "connect - - 127.0.0.1", "enablePorts - - 3,4", "enablePort 3 1 -", "saveToBoot - - -"}));
    }

    void freshInstanceReadsIsolationFromPvids()
    {
        Kv735SwitchClient client(m_sandbox.context().http(), kApiSwitch, kApiUser, kApiPassword);
        // A separate client moves the ports, so the API below has no memory of isolating them and
        // must judge by the PVIDs it reads.
        waitTask(client.setPortAccessPvid(7, 3852));
        waitTask(client.setPortAccessPvid(8, 3853));
        ProvisionJob j = apiJob(SwitchModel::kv736, false);
        SwitchSession session(j, factory());
        SwitchApi *api = waitTask(session.connect());
        const SwitchPortSnapshot snapshot = waitTask(api->getPortSnapshot());
        // 3852 is 3800 plus 52, the highest port number accepted. It counts as isolated on port 7
        // although that port's own isolation VLAN would be 3807.
        QCOMPARE(snapshot.ports[6], (SwitchPortState{7, false, 3852}));
        // 3853 lies just past the isolation VLANs, so it is an ordinary VLAN and the port counts
        // as open.
        QCOMPARE(snapshot.ports[7], (SwitchPortState{8, true, 3853}));
    }

    // A switch that lists no ports: the snapshot is made up from what this instance knows.
    void snapshotOfASwitchListingNoPorts()
    {
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        // With no ports in the reply, the job's port count decides how long the snapshot is.
        j.portCount = 5;
        SwitchSession session(j, factory());
        SwitchApi *api = waitTask(session.connect());
        waitTask(api->disablePorts({2}));
        waitTask(api->enablePort(3));
        waitTask(api->setPortVlan(4, 30));
        // Only requests containing this fragment get the forced reply. Its one list element is a
        // text and not a port object, and the trailing commas are tolerated, so it decodes without
        // error into no ports at all.
        m_switch.forceStatus(200, QStringLiteral("target=ports&select=all"), QStringLiteral("{\"ports\": [\"none\",],}"));
        const SwitchPortSnapshot snapshot = waitTask(api->getPortSnapshot());
        // Port 2 was isolated, giving 3800 + 2 = 3802, and port 4 was set to VLAN 30. The others
        // stand open on VLAN 1.
        QCOMPARE(snapshot.ports, (QList<SwitchPortState>{{1, true, 1}, {2, false, 3802}, {3, true, 1}, {4, true, 30}, {5, true, 1}}));
    }

    void failingRepliesChangeNothingInTheLog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("login");
        QTest::newRow("401") << 401 << "Switch refused the login (HTTP 401)" << true;
        QTest::newRow("404") << 404 << "Switch answered HTTP 404" << false;
        QTest::newRow("500") << 500 << "500" << false;
    }
    void failingRepliesChangeNothingInTheLog()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, login);
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        SwitchSession session(j, factory());
        SwitchApi *api = waitTask(session.connect());
        // The status is forced after connecting, because connect() asks the switch itself and
        // would already fail.
        m_switch.forceStatus(status);
        const qsizetype logged = j.switchMutationLog.entries.size();
        // Each lambda has a type of its own; the plus turns it into a plain function pointer, so
        // that the braced list has one element type.
        for (QCoro::Task<> (*call)(SwitchApi *) : {
                 +[](SwitchApi *a) { return a->disablePorts({3, 4}); },
                 +[](SwitchApi *a) { return a->setPortVlan(5, 30); },
                 +[](SwitchApi *a) { return a->saveToBoot(); },
             }) {
            bool refusedLogin = false;
            QString got;
            try {
                waitTask(call(api));
            } catch (const SwitchLoginException &e) {
                // The flag is set in this handler alone, which must come before the one for
                // KelzoException because that would catch a refused login as well.
                refusedLogin = true;
                got = e.message();
            } catch (const KelzoException &e) {
                got = e.message();
            }
            QVERIFY2(got.contains(message), qPrintable(got));
            QCOMPARE(refusedLogin, login);
        }
        // The connect entry is already in the count. Here disablePorts fails on its first request,
        // before any port is isolated, so there is not even a partial entry.
        QCOMPARE(j.switchMutationLog.entries.size(), logged);
    }

    void partialIsolationIsLogged()
    {
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        SwitchSession session(j, factory());
        auto *api = dynamic_cast<SwitchApi735736 *>(waitTask(session.connect()));
        QVERIFY(api);
        // Matches the request that creates VLAN 3804. Ports 2 and 3 are done by then, port 4
        // fails, and port 5 is not tried.
        m_switch.forceStatus(500, QStringLiteral("select=3804"));
        QVERIFY(apiFailureOf(api->disablePorts({2, 3, 4, 5})).contains("500"));
        // The instance remembers the ports that were really isolated, so a later enablePorts can
        // still bring them back.
        QCOMPARE(api->isolatedPorts(), (QSet<int>{2, 3}));
        QCOMPARE(apiEntries(j.switchMutationLog).last(), QStringLiteral("disablePorts - - partial: 2,3"));
        // Matches port 3 being opened on VLAN 1. The closing ampersand keeps the fragment from
        // also matching a PVID that merely begins with 1.
        m_switch.forceStatus(500, QStringLiteral("select=3&pvid=1&"));
        QVERIFY(apiFailureOf(api->enablePorts({2, 3})).contains("500"));
        // Port 2 was opened before the failure and is no longer held as isolated. Port 3 stays in
        // the set, and the log names only the port that was finished.
        QCOMPARE(api->isolatedPorts(), (QSet<int>{3}));
        QCOMPARE(apiEntries(j.switchMutationLog).last(), QStringLiteral("enablePorts - - partial: 2"));
    }

    void connectTellsLoginFromSilence_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << kApiSwitch << "guess" << false << "Switch refused the login (HTTP 401)";
        // Nothing listens at this loopback address, so no HTTP answer comes at all. That must be
        // reported as an unreachable switch and not as a refused login.
        QTest::newRow("nothing listens") << "127.0.0.9" << kApiPassword << true << "Switch at 127.0.0.9 did not answer switch.cgi";
    }
    void connectTellsLoginFromSilence()
    {
        QFETCH(QString, ip);
        QFETCH(QString, password);
        QFETCH(bool, unreachable);
        QFETCH(QString, message);
        ProvisionJob j = apiJob(SwitchModel::kv735, false, ip, password);
        SwitchSession session(j, factory());
        bool lost = false;
        QString got;
        try {
            waitTask(session.connect());
        } catch (const SwitchUnreachableException &e) {
            lost = true;
            got = e.message();
        } catch (const KelzoException &e) {
            got = e.message();
        }
        QCOMPARE(got, message);
        QCOMPARE(lost, unreachable);
        // A failed connect leaves no entry in the log, and the session hands out no API
        // afterwards.
        QVERIFY(j.switchMutationLog.entries.isEmpty());
        QVERIFY_THROWS_EXCEPTION(KelzoException, session.requireConnected());
    }

    void refusedBeforeAnythingIsSent()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
            QFAIL("needs tshark (package tshark)");
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        SwitchSession session(j, factory());
        // The session connects before the capture starts, so its own request is not among the
        // traffic examined below.
        SwitchApi *api = waitTask(session.connect());
        QTemporaryDir dir;
        test::PacketCapture capture(dir.filePath(QStringLiteral("switch.pcapng")));
        QVERIFY2(capture.start(QStringLiteral("lo"), QStringLiteral("udp port 9999 or tcp port 80"), QHostAddress(kApiSwitch)),
                 qPrintable("tshark cannot capture here: " + capture.printed()));
        const qsizetype before = sentCount();
        const qsizetype logged = j.switchMutationLog.entries.size();

        // The whole list is checked before the first request. Port 3 is valid and would come
        // first, yet nothing is sent for it.
        QCOMPARE(apiFailureOf(api->disablePorts({3, 53})), QStringLiteral("Invalid port 53: expected 1–52"));
        QCOMPARE(apiFailureOf(api->enablePorts({0, 3})), QStringLiteral("Invalid port 0: expected 1–52"));
        QCOMPARE(apiFailureOf(api->setPortVlan(53, 20)), QStringLiteral("Invalid port 53: expected 1–52"));
        for (const QString &address : {QStringLiteral("127.0.0.1@127.0.0.2"), QStringLiteral("127.0.0.1/x"),
                                       QStringLiteral("127.0.0.1:80"), QStringLiteral("localhost")}) {
            ProvisionJob elsewhere = apiJob(SwitchModel::kv735, false, address);
            SwitchSession refused(elsewhere, factory());
            bool lost = false;
            try {
                waitTask(refused.connect());
            } catch (const SwitchUnreachableException &) {
                lost = true;
            } catch (const KelzoException &e) {
                QCOMPARE(e.message(), QStringLiteral("Switch IP must be an IPv4 address"));
            }
            // A malformed address must not be reported as a switch that failed to answer.
            QVERIFY(!lost);
            QVERIFY(elsewhere.switchMutationLog.entries.isEmpty());
        }
        QVERIFY(capture.catchUp(QHostAddress(kApiSwitch)));
        // This text is taken before the allowed call below, whose requests would otherwise be
        // mixed in with it.
        const QString refusedTraffic = capture.printed();
        QCOMPARE(sentCount(), before);
        QCOMPARE(j.switchMutationLog.entries.size(), logged);

        // What an allowed call sends does show.
        waitTask(api->getPortSnapshot());
        QVERIFY(capture.catchUp(QHostAddress(kApiSwitch)));
        // Without this check, a capture that recorded nothing would make the search through the
        // refused traffic pass for the wrong reason.
        QVERIFY2(capture.printed().contains(QStringLiteral("GET /switch.cgi")), qPrintable(capture.printed()));
        QVERIFY(capture.stop());
        // tshark prints [SYN] for the packet that opens a TCP connection, so even an attempt that
        // sent no request would be found.
        for (const QString &line : refusedTraffic.split(u'\n'))
            QVERIFY2(!line.contains(QStringLiteral("GET /")) && !line.contains(QStringLiteral("[SYN]")), qPrintable(line));
    }

    void familiesNotDrivenServeOnlyAPreview_data()
    {
        QTest::addColumn<int>("intModel");
        QTest::addColumn<QString>("label");
        QTest::newRow("KV-652") << int(SwitchModel::kv652) << "KV-652";
        QTest::newRow("KV-613") << int(SwitchModel::kv613) << "KV-613";
    }
    void familiesNotDrivenServeOnlyAPreview()
    {
        QFETCH(int, intModel);
        const auto model = SwitchModel(intModel);
        QFETCH(QString, label);
        const qsizetype before = sentCount();

        ProvisionJob live = apiJob(model, false);
        SwitchSession liveSession(live, factory());
        // connect() yields a pointer and apiFailureOf() takes a task without a result, so a small
        // coroutine drops it. The session is a parameter and not a capture: parameters live in the
        // coroutine's frame, captures in the lambda object.
        QCOMPARE(apiFailureOf([](SwitchSession &s) -> QCoro::Task<> { co_await s.connect(); }(liveSession)),
                 "Switch model " + label + " cannot be driven by provisioning yet");
        QVERIFY(live.switchMutationLog.entries.isEmpty());

        ProvisionJob preview = apiJob(model, true);
        SwitchSession previewSession(preview, factory());
        SwitchApi *api = waitTask(previewSession.connect());
        waitTask(api->disablePorts({5, 2}));
        // The entry has no "deferred" although port 5 is isolated at this point, unlike the API
        // that drives a real switch.
        waitTask(api->setPortVlan(5, 20));
        waitTask(api->enablePorts({5, 2}));
        waitTask(api->saveToBoot());
        const SwitchPortSnapshot snapshot = waitTask(api->getPortSnapshot());
        QCOMPARE(snapshot.ports.size(), 8);
        // The simulated snapshot shows all eight ports open on VLAN 1, even port 5, for which VLAN
        // 20 was logged.
        for (const SwitchPortState &port : snapshot.ports)
            QVERIFY(port.enabled && port.pvid == 1);
        waitTask(previewSession.disconnect());
        QCOMPARE(apiEntries(preview.switchMutationLog),
                 (QStringList{"connect - - 127.0.0.1", "disablePorts - - 2,5", "setPortVlan 5 20 -", "enablePorts - - 2,5",
                              "saveToBoot - - -", "disconnect - - -"}));
        // Once disconnected, this API refuses even an empty port list. The live KV-735 API accepts
        // one, as sessionRefusals() shows.
        QCOMPARE(apiFailureOf(api->disablePorts({})), QStringLiteral("Switch not connected"));
        QCOMPARE(sentCount(), before);
    }

    void sessionRefusals()
    {
        ProvisionJob none = apiJob(std::nullopt, false);
        SwitchSession session(none, factory());
        QCOMPARE(apiFailureOf([](SwitchSession &s) -> QCoro::Task<> { co_await s.connect(); }(session)),
                 QStringLiteral("No switch model configured"));
        try {
            session.requireConnected();
            QFAIL("no API");
        } catch (const KelzoException &e) {
            QCOMPARE(e.message(), QStringLiteral("Switch session not connected"));
        }
        // A preview of a switch the engine drives reaches no switch.
        const qsizetype before = sentCount();
        ProvisionJob preview = apiJob(SwitchModel::kv735, true);
        SwitchSession previewSession(preview, factory());
        // A dry run does not make connect() succeed for this model. It fails, and the unchanged
        // request count shows that it did so without contacting the switch.
        QVERIFY(!apiFailureOf([](SwitchSession &s) -> QCoro::Task<> { co_await s.connect(); }(previewSession)).isEmpty());
        QCOMPARE(sentCount(), before);
        // Nothing isolated needs no switch; the disconnected API still logs it.
        SwitchMutationLog log;
        // The API is made without a session and is not connected. It writes into the log declared
        // just before it, which therefore has to outlive it.
        auto api = SwitchApi::forModel(SwitchModel::kv735, log, m_sandbox.context().http(), SwitchDrive::live);
        waitTask(api->disablePorts({}));
        QCOMPARE(apiEntries(log), QStringList{"disablePorts - - "});
        // Saving needs the switch, so here the missing connection does matter.
        QCOMPARE(apiFailureOf(api->saveToBoot()), QStringLiteral("Switch not connected"));
    }

    // A real server's Basic authentication takes the client's header: behind
    // it the switch's path is merely missing, and a wrong password is refused.
    void apacheAcceptsTheLogin()
    {
        if (test::ApachePeer::httpdPath().isEmpty() || test::ListenerProcess::find(QStringLiteral("socat")).isEmpty())
            QFAIL("needs apache2 and socat (packages apache2, socat)");
        test::ApachePeer apache;
        test::ApachePeer::DecoderOptions basic;
        basic.auth = test::ApachePeer::DecoderOptions::Auth::Basic;
        QVERIFY2(apache.startDecoder(kApiUser, kApiPassword, basic), qPrintable(apache.error()));
        // The client speaks to port 80 only.
        const QString front = QStringLiteral("127.0.0.2");
        test::ListenerProcess forward;
        QVERIFY2(forward.start(test::ListenerProcess::find(QStringLiteral("socat")),
                               {"TCP-LISTEN:80,bind=" + front + ",fork,reuseaddr", "TCP:" + apache.hostAndPort()}, front, 80),
                 qPrintable(forward.error()));
        Kv735SwitchClient right(m_sandbox.context().http(), front, kApiUser, kApiPassword);
        QVERIFY(apiFailureOf(right.saveToBoot()).contains(QStringLiteral("Switch answered HTTP 404")));
        Kv735SwitchClient wrong(m_sandbox.context().http(), front, kApiUser, QStringLiteral("guess"));
        QVERIFY_THROWS_EXCEPTION(SwitchLoginException, waitTask(wrong.saveToBoot()));
        const QString expected = "Basic " + QString::fromLatin1((kApiUser + ':' + kApiPassword).toUtf8().toBase64());
        // The server may write its log line after the client has its reply, so the test waits for
        // both lines.
        QTRY_VERIFY_WITH_TIMEOUT(apache.accessLog().size() >= 2, test::kPeerWait_ms);
        // The first line already carries the header and a 404. The client therefore sends the
        // login unasked instead of waiting for a 401 challenge.
        QCOMPARE(apache.accessLog().first(), "404 " + expected);
        QVERIFY(apache.accessLog().at(1).startsWith(QStringLiteral("401 Basic ")));
    }

    void canaryPasswordReachesNoLogLine()
    {
        // The capture starts before the first session, so lines written while connecting are
        // covered too.
        test::LogCapture logs;
        ProvisionJob j = apiJob(SwitchModel::kv735, false);
        SwitchSession session(j, factory());
        SwitchApi *api = waitTask(session.connect());
        waitTask(api->disablePorts({6}));
        waitTask(api->enablePorts({6}));
        // Error paths count as well: this refused login and the malformed address below may each
        // lead to messages about the connection.
        m_switch.forceStatus(401);
        QVERIFY(!apiFailureOf(api->saveToBoot()).isEmpty());
        m_switch.forceStatus(0);
        waitTask(session.disconnect());
        ProvisionJob wrong = apiJob(SwitchModel::kv735, false, QStringLiteral("127.0.0.1@127.0.0.2"));
        SwitchSession refused(wrong, factory());
        QVERIFY(!apiFailureOf([](SwitchSession &s) -> QCoro::Task<> { co_await s.connect(); }(refused)).isEmpty());
        // For each model the live job must fail to connect and the preview runs through its calls,
        // so both paths get the chance to log something.
        for (const SwitchModel model : {SwitchModel::kv612, SwitchModel::kv652}) {
            ProvisionJob simulated = apiJob(model, false);
            SwitchSession simulatedSession(simulated, factory());
            QVERIFY(!apiFailureOf([](SwitchSession &s) -> QCoro::Task<> { co_await s.connect(); }(simulatedSession)).isEmpty());
            ProvisionJob preview = apiJob(model, true);
            SwitchSession previewSession(preview, factory());
            SwitchApi *simulatedApi = waitTask(previewSession.connect());
            waitTask(simulatedApi->disablePorts({6}));
            waitTask(simulatedApi->saveToBoot());
            waitTask(previewSession.disconnect());
        }

        // The header holds the login in Base64, where a search for the plain password would not
        // find it, so the encoded form is looked for separately.
        const QByteArray header = (kApiUser + ':' + kApiPassword).toUtf8().toBase64();
        for (const QString &line : logs.lines()) {
            QVERIFY2(!line.contains(kApiPassword), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(header)), qPrintable(line));
        }
        // The mutation log is kept apart from the captured log lines, so its details are searched
        // as well.
        for (const SwitchMutationEntry &entry : j.switchMutationLog.entries)
            QVERIFY(!entry.detail.value_or(QString()).contains(kApiPassword));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningClientsSwitchApiNetnsPeer)
#include "tst_provisioning_clients_switch_api_netns_peer.moc"
