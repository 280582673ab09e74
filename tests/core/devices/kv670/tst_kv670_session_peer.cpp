// The KV-670 against its fake controller: the banner logs in, the poll's
// requests go out a fixed time apart and every reply is filed however the
// controller cuts its writes; routes go out after the model shows them; the
// session closes when asked and stays closed until the next login.
#include "core/common/line_session.h"
#include "core/devices/kv670/commands.h"
#include "core/devices/kv670/device.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv670;
using kelzo::test::FakeKv670Controller;
using kelzo::test::kPeerWait_ms;
using kelzo::test::waitTask;

Q_DECLARE_METATYPE(kelzo::test::FakeKv670Controller::Replies)

namespace {

const QStringList kAllKinds = {"matrix get", "matrix audio get", "matrix video get", "vw get", "config get devicejsonstring",
                               "config get scenejsonstring", "config get device status"};

bool hasAll(const Device &device, const QStringList &kinds)
{
    return std::all_of(kinds.cbegin(), kinds.cend(), [&](const QString &kind) { return device.settings.contains(kind.toStdString()); });
}

const Json *outputOf(const Device &device, const char *alias)
{
    for (const Json &entry : device.ports["outputs"])
        if (entry["aliasName"] == alias)
            return &entry;
    return nullptr;
}

} // namespace

class TestKv670SessionPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> loggedIn(const QString &address)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv670Record(address);
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        return device;
    }

    // One poll and one route, as on loopback so behind a telnet daemon.
    void pollAndRoute(Device &device, FakeKv670Controller &fake)
    {
        QTRY_VERIFY_WITH_TIMEOUT(device.settings.contains("Welcome to the KV-IP604C"), kPeerWait_ms);
        waitTask(device.getAllSettings());
        QTRY_VERIFY_WITH_TIMEOUT(hasAll(device, kAllKinds), kPeerWait_ms);
        QCOMPARE(fake.commands(), kAllKinds);
        device.parsePorts(device.settings);
        QCOMPARE(device.ports["inputs"].size(), 2u);
        QCOMPARE(device.ports["groups"].size(), 2u);
        QCOMPARE((*outputOf(device, "Wall-R"))["videoWallName"], Json("Hall_2x1"));
        QCOMPARE((*outputOf(device, "Screen"))["inputMatrix"], Json("Laptop"));

        device.routeImmediate(QStringLiteral("matrix"), QStringLiteral("Screen"), QStringLiteral("Camera"));
        QCOMPARE((*outputOf(device, "Screen"))["inputMatrix"], Json("Camera"));
        QTRY_COMPARE_WITH_TIMEOUT(fake.commands().value(kAllKinds.size()), QStringLiteral("matrix set Camera Screen"), kPeerWait_ms);
    }

private Q_SLOTS:
    void loopback()
    {
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        pollAndRoute(*device, fake);
    }

    void behindTelnetDaemon()
    {
        if (test::TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        FakeKv670Controller fake;
        test::TelnetdPeer daemon(fake.stdioProgram());
        QVERIFY(daemon.isListening());
        auto device = loggedIn(QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
        QVERIFY(device);
        pollAndRoute(*device, fake);
    }

    void replyCuts_data()
    {
        QTest::addColumn<FakeKv670Controller::Replies>("replies");
        QTest::newRow("split over chunks") << FakeKv670Controller::Replies::split;
        QTest::newRow("two in one write") << FakeKv670Controller::Replies::joined;
        QTest::newRow("after the next command") << FakeKv670Controller::Replies::late;
    }
    void replyCuts()
    {
        QFETCH(FakeKv670Controller::Replies, replies);
        FakeKv670Controller fake(replies);
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        waitTask(device->getAllSettings());
        QTRY_VERIFY_WITH_TIMEOUT(hasAll(*device, kAllKinds), kPeerWait_ms);
        QCOMPARE(device->settings["vw get"]["Hall_2x1"]["rx"], Json::array({Json::array({"Wall-L", "Wall-R"})}));
        QCOMPARE(device->settings["config get devicejsonstring"]["response"].size(), 5u);
    }

    // Frames that share a segment are both taken, whichever header comes first.
    void framesInOneSegment_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("matrix and walls") << "test two" << QStringList{"matrix get", "vw get"};
        QTest::newRow("audio matrix beside the matrix") << "test beside" << QStringList{"matrix audio get", "matrix get"};
    }
    void framesInOneSegment()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, kinds);
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        QSignalSpy filed(device.get(), &Device::replyProcessed);
        QVERIFY(device->session().send(command + QLatin1Char('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(filed.size(), 2, kPeerWait_ms);
        QCOMPARE(filed[0][0].toString(), kinds[0]);
        QCOMPARE(filed[1][0].toString(), kinds[1]);
    }

    // n requests go 3000 / n ms apart.
    void pollSpacing_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("gap_ms");
        QTest::newRow("7 requests") << 0 << 428;
        QTest::newRow("6 requests") << 1 << 500;
        QTest::newRow("5 requests") << 2 << 600;
        QTest::newRow("4 requests") << 3 << 750;
    }
    void pollSpacing()
    {
        QFETCH(int, stored);
        QFETCH(int, gap_ms);
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        const QStringList dumps = Commands::dumpPolls();
        for (int i = 0; i < stored; ++i)
            device->settings[dumps[i].toStdString()] = Json::object();
        QStringList expected = Commands::routePolls() + dumps.mid(stored);
        waitTask(device->getAllSettings());
        QTRY_COMPARE_WITH_TIMEOUT(fake.commands(), expected, kPeerWait_ms);
        // The fake stamps a request when it reads it, and a loaded machine can
        // delay that read for one request and not for the next: half the gap
        // still tells paced requests from ones sent back to back.
        const QList<FakeKv670Controller::Arrival> arrivals = fake.arrivals();
        for (qsizetype i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i].at_ms - arrivals[i - 1].at_ms >= gap_ms / 2,
                     qPrintable(QStringLiteral("%1 ms after the one before").arg(arrivals[i].at_ms - arrivals[i - 1].at_ms)));
    }

    void secondLoginWithoutBanner()
    {
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QCOMPARE(fake.connections(), 1);
    }

    // Closing leaves no socket and no retry behind; the next login connects again.
    void logoutClosesForGood()
    {
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        device->session().setTiming({.connect_ms = 5000, .reconnect_ms = 1, .greetingQuiet_ms = 1000});
        device->logout();
        QTRY_COMPARE_WITH_TIMEOUT(fake.closedConnections(), 1, kPeerWait_ms);
        QVERIFY(!device->session().isConnected());
        // Another client comes and goes meanwhile; the closed device never came back.
        auto other = loggedIn(fake.address());
        QVERIFY(other);
        waitTask(device->getAllSettings());
        QTRY_COMPARE_WITH_TIMEOUT(fake.connections(), 2, kPeerWait_ms);
        QCOMPARE(fake.commands().size(), 0);
        other.reset();
        QTRY_COMPARE_WITH_TIMEOUT(fake.closedConnections(), 2, kPeerWait_ms);
        QCOMPARE(fake.connections(), 2);

        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QCOMPARE(fake.connections(), 3);
        device.reset();
        QTRY_COMPARE_WITH_TIMEOUT(fake.closedConnections(), 3, kPeerWait_ms);
    }

    // A session the controller closed is opened again at once, not after the retry wait.
    void reconnectsAtOnceWhenClosed()
    {
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        LineSession::Timing timing = device->session().timing();
        timing.reconnect_ms = 600000;
        device->session().setTiming(timing);
        QVERIFY(device->session().send(QStringLiteral("test close\n")));
        QTRY_COMPARE_WITH_TIMEOUT(fake.connections(), 2, kPeerWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(device->session().isGreeted(), kPeerWait_ms);
        QCOMPARE(device->reach(), DeviceReach::reachable);
    }

    // An attempt that ended before the banner waits for the retry: no storm of connections.
    void failedAttemptWaits()
    {
        test::TcpPeer closing(test::TcpPeer::CloseAtOnce);
        Device device(m_sandbox.context());
        device.item = test::kv670Record(QStringLiteral("127.0.0.1:%1").arg(closing.port()));
        LineSession::Timing timing = device.session().timing();
        timing.reconnect_ms = 600000;
        device.session().setTiming(timing);
        waitTask(device.getAllSettings());
        QTRY_COMPARE_WITH_TIMEOUT(device.reach(), DeviceReach::unreachable, kPeerWait_ms);
        QCOMPARE(closing.connections(), 1);
    }

    // What the page's banner shows: a controller that refuses after the login, and one that stops answering.
    void reachFollowsTheController()
    {
        auto fake = std::make_unique<FakeKv670Controller>();
        QVERIFY(fake->listen());
        const QString address = fake->address();
        auto device = loggedIn(address);
        QVERIFY(device);
        QCOMPARE(device->reach(), DeviceReach::reachable);
        QVERIFY(device->session().send(QStringLiteral("test mute\n")));
        waitTask(device->getAllSettings());
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY2(device->reachProblem().contains(QLatin1String("answered none")), qPrintable(device->reachProblem()));

        // The controller goes away: the session dials again at once and is refused.
        fake.reset();
        QTRY_VERIFY_WITH_TIMEOUT(device->reachProblem().contains(QLatin1String("does not answer on its telnet port")), kPeerWait_ms);
        QVERIFY(device->reachProblem().contains(address));
        QCOMPARE(device->reach(), DeviceReach::unreachable);
    }

    // Without a connection a route is neither drawn nor sent, and the page is told.
    void routeWithoutConnectionIsNotSent()
    {
        auto fake = std::make_unique<FakeKv670Controller>();
        QVERIFY(fake->listen());
        auto device = loggedIn(fake->address());
        QVERIFY(device);
        waitTask(device->getAllSettings());
        QTRY_VERIFY_WITH_TIMEOUT(hasAll(*device, kAllKinds), kPeerWait_ms);
        device->parsePorts(device->settings);
        fake.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!device->canSend(), kPeerWait_ms);
        QSignalSpy notSent(device.get(), &Device::notSent);
        QSignalSpy changes(device.get(), &DeviceObject::changed);
        QVERIFY(!device->route(avip::RouteMode::all, QStringLiteral("Screen"), QStringLiteral("Camera")));
        QCOMPARE((*outputOf(*device, "Screen"))["inputMatrix"], Json("Laptop"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(notSent.size(), 1);
        QVERIFY(notSent[0][0].toString().startsWith(QLatin1String("Not sent")));
    }

    // A poll that starts before the banner: no request goes out before it, and none closer than the gap.
    void pollWaitsForTheBanner()
    {
        FakeKv670Controller fake;
        fake.setBannerDelay(1000);
        QVERIFY(fake.listen());
        Device device(m_sandbox.context());
        device.item = test::kv670Record(fake.address());
        waitTask(device.getAllSettings());
        const QList<FakeKv670Controller::Arrival> arrivals = fake.arrivals();
        QVERIFY(!arrivals.isEmpty());
        // The first requests found no banner and were dropped; the rest went in order.
        QCOMPARE(fake.commands(), kAllKinds.mid(kAllKinds.size() - arrivals.size()));
        for (qsizetype i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i].at_ms - arrivals[i - 1].at_ms >= 428 / 2,
                     qPrintable(QStringLiteral("%1 ms after the one before").arg(arrivals[i].at_ms - arrivals[i - 1].at_ms)));
    }

    void staleReplyKeepsTheRoute_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("matrix") << "matrix get" << int(avip::RouteMode::all) << "inputMatrix";
        QTest::newRow("video") << "matrix video get" << int(avip::RouteMode::video) << "inputVideo";
        QTest::newRow("audio") << "matrix audio get" << int(avip::RouteMode::audio) << "inputAudio";
    }
    // A route made after the poll asked for a matrix is kept against that
    // answer; the answer to a request made after the route is taken.
    void staleReplyKeepsTheRoute()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, key);
        const std::string field = key.toStdString();
        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        waitTask(device->getAllSettings());
        QTRY_VERIFY_WITH_TIMEOUT(hasAll(*device, kAllKinds), kPeerWait_ms);
        device->parsePorts(device->settings);
        QCOMPARE((*outputOf(*device, "Screen"))[field], Json("Laptop"));

        QSignalSpy filed(device.get(), &Device::replyProcessed);
        QCoro::Task<> poll = device->getAllSettings();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(filed.cbegin(), filed.cend(), [&](const QList<QVariant> &args) { return args[0] == kind; }),
                                 kPeerWait_ms);
        QVERIFY(device->route(avip::RouteMode(mode), QStringLiteral("Screen"), QStringLiteral("Camera")));
        waitTask(std::move(poll));
        QCOMPARE(device->settings[kind.toStdString()]["Screen"], Json("Laptop"));
        device->parsePorts(device->settings);
        QCOMPARE((*outputOf(*device, "Screen"))[field], Json("Camera"));

        // Someone routes Laptop back at the controller; the next poll shows it.
        QVERIFY(device->session().send(QStringLiteral("matrix set Laptop Screen\n")));
        filed.clear();
        waitTask(device->getAllSettings());
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(filed.cbegin(), filed.cend(), [&](const QList<QVariant> &args) { return args[0] == kind; }),
                                 kPeerWait_ms);
        device->parsePorts(device->settings);
        QCOMPARE((*outputOf(*device, "Screen"))[field], Json("Laptop"));
    }

    // An attempt that fails (refused, or closed before the banner) ends the
    // login at once, in words of what happened, not of a missing banner.
    void failedAttemptEndsTheLogin_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QString>("words");
        QTest::newRow("refused") << true << "The KV-670 at %1 refused the connection";
        QTest::newRow("hangs up at once") << false << "The KV-670 at %1 dropped the connection";
    }
    void failedAttemptEndsTheLogin()
    {
        QFETCH(bool, refuses);
        QFETCH(QString, words);
        const test::RefusingPort refusing;
        QVERIFY(refusing.isHeld());
        test::TcpPeer closing(test::TcpPeer::CloseAtOnce);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(refuses ? refusing.port() : closing.port());
        Device device(m_sandbox.context());
        device.item = test::kv670Record(address);
        QCOMPARE(waitTask(device.login(device.item)), ConnResult::failed);
        QVERIFY2(device.loginFailure.startsWith(words.arg(address)), qPrintable(device.loginFailure));
        QVERIFY(!device.session().reconnectEnabled());
    }

    // No banner within 5 s: the login fails and no attempt follows until the next login.
    void silentController()
    {
        test::TcpPeer silent(test::TcpPeer::Silent);
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv670Record(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::failed);
        QVERIFY(device->loginFailure.contains(QLatin1String("banner")));
        QVERIFY(!device->session().reconnectEnabled());
        waitTask(device->getAllSettings());
        QCOMPARE(silent.connections(), 1);

        FakeKv670Controller fake;
        QVERIFY(fake.listen());
        device->item = test::kv670Record(fake.address());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
    }
};

QTEST_GUILESS_MAIN(TestKv670SessionPeer)
#include "tst_kv670_session_peer.moc"
