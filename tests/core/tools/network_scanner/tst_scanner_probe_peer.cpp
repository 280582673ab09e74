// The host probe and the sweep against real listeners on loopback addresses:
// accepted, refused and stalled connects, batches, cancel, and callbacks or
// probes that throw.
#include "core/tools/network_scanner/host_probe.h"
#include "peers/tcp_peer.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <algorithm>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelzo::scanner;
using kelzo::test::waitTask;

namespace {

// A port whose connects neither succeed nor fail: a listener with a full
// backlog that never accepts drops further connection attempts.
class StalledPort
{
public:
    // Returns false if a socket call fails or if no filler connects within qWaitFor's default
    // wait. A descriptor opened before a failure stays in m_fd for the destructor to close.
    bool open()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still zero at bind(), so the kernel picks a free one. getsockname() then
        // writes the chosen number back into address, which is why it has to come before m_port is
        // read.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 || ::listen(m_fd, 0) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        // These connections take up the listener's queue. Nothing calls accept(), so the places
        // they occupy are not given back while the fillers live.
        for (int i = 0; i < 3; ++i) {
            auto *s = new QTcpSocket(&m_owner);
            s->connectToHost(QHostAddress::LocalHost, m_port);
            m_fillers.append(s);
        }
        // One connected filler is enough. Waiting for all three would run out of time, because
        // those that find the queue full stay in the connecting state.
        return QTest::qWaitFor([this] {
            return std::any_of(m_fillers.cbegin(), m_fillers.cend(),
                               [](const QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; });
        });
    }
    ~StalledPort()
    {
        // A deleted child removes itself from its parent, so m_owner does not delete the fillers a
        // second time when it is destroyed after this body.
        qDeleteAll(m_fillers);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    // -1 marks "no socket", since 0 is a valid descriptor.
    int m_fd = -1;
    quint16 m_port = 0;
    QObject m_owner;
    QList<QTcpSocket *> m_fillers;
};

// A listener that records what each accepted connection sent before it ended.
class Listener : public QObject
{
    Q_OBJECT
public:
    // With port 0 the system picks a free port, which port() then reports. Passing a number lets
    // several listeners share one port on different loopback addresses. Returns false if the
    // address and port cannot be bound.
    bool listen(const QString &address, quint16 port = 0)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The loop empties the queue of pending connections, so none is left waiting if
            // several have arrived by the time the slot runs.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++accepted;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    ++ended;
                    // The socket is still emitting its own signal here, so it must not be deleted
                    // directly.
                    s->deleteLater();
                });
            }
        });
        return m_server.listen(QHostAddress(address), port);
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted = 0;
    int ended = 0;
    QByteArray received;

private:
    // Declared last and therefore destroyed first. Its sockets are its children and can still
    // signal a disconnect while they are torn down, which writes to ended, so the counters have to
    // outlive the server.
    QTcpServer m_server;
};

quint16 closedPort()
{
    return kelzo::test::TcpPeer::closedPort();
}

// Both ends are included: (1, 40) gives 40 addresses, with 127.0.0.N at index N - 1. An empty list
// results when first is greater than last.
QStringList loopbackRange(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("127.0.0.%1").arg(i);
    return out;
}

} // namespace

class TestScannerProbePeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A host that accepts on one port among stalled and refused ones is
    // reachable as soon as that port accepts, in parallel and in turn.
    void oneAcceptingPortDecides_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("parallel") << true;
        QTest::newRow("sequential") << false;
    }
    void oneAcceptingPortDecides()
    {
        QFETCH(bool, parallel);
        Listener listener;
        QVERIFY(listener.listen(QStringLiteral("127.0.0.1")));
        StalledPort stalled;
        QVERIFY(stalled.open());
        // Long enough that waiting for the stalled port would outlast the wait below.
        const int timeout_ms = 120000;
        // The closed port stands before the listener, so the sequential probe has to get past a
        // refusal first. The stalled port joins the parallel case alone: tried in turn ahead of
        // the listener, it would hold the probe for the full 120 s.
        QList<quint16> ports{closedPort(), listener.port()};
        if (parallel)
            ports.prepend(stalled.port());
        const HostProbeResult result = waitTask(
            HostProbe::probe(QStringLiteral("127.0.0.1"), {.ports = ports, .timeout_ms = timeout_ms, .parallelPorts = parallel}),
            std::chrono::milliseconds(30000));
        QVERIFY(result.reachable);
        QVERIFY(result.latencyMs >= 0);
        // The probe closes what it opened and sends nothing over it.
        QTRY_COMPARE(listener.ended, listener.accepted);
        QCOMPARE(listener.accepted, 1);
        QVERIFY(listener.received.isEmpty());
    }

    void refusingHostEndsBeforeTheTimeout()
    {
        // Both ports refuse at once, so the result has to come from the refusals and not from the
        // clock.
        const HostProbeResult result =
            waitTask(HostProbe::probe(QStringLiteral("127.0.0.9"), {.ports = {closedPort(), closedPort()}, .timeout_ms = 120000}),
                     std::chrono::milliseconds(30000));
        QCOMPARE(result, HostProbeResult::unreachable());
    }

    void stalledHostEndsAtTheTimeout_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("parallel") << true;
        QTest::newRow("sequential") << false;
    }
    void stalledHostEndsAtTheTimeout()
    {
        QFETCH(bool, parallel);
        StalledPort stalled;
        QVERIFY(stalled.open());
        // The stalled port is the only one given, so nothing but the 300 ms timeout can end this
        // probe.
        const HostProbeResult result = waitTask(
            HostProbe::probe(QStringLiteral("127.0.0.1"), {.ports = {stalled.port()}, .timeout_ms = 300, .parallelPorts = parallel}));
        QCOMPARE(result, HostProbeResult::unreachable());
    }

    void emptyPortListIsUnreachable()
    {
        QCOMPARE(waitTask(HostProbe::probe(QStringLiteral("127.0.0.1"), {.ports = {}})), HostProbeResult::unreachable());
        // Text that is not an address ends as an ordinary unreachable result, not as an exception
        // out of the task.
        QCOMPARE(waitTask(HostProbe::probe(QStringLiteral("not an address"), {.ports = {80}, .timeout_ms = 2000})).reachable,
                 false);
    }

    // Listeners on three loopback addresses among forty: the sweep finds
    // exactly those, in address order, reachable over TCP.
    void sweepFindsTheListeners()
    {
        Listener a, b, c;
        QVERIFY(a.listen(QStringLiteral("127.0.0.3")));
        // The probe below tries a single port on every address, so b and c must listen on the
        // number that a was given.
        const quint16 port = a.port();
        QVERIFY(b.listen(QStringLiteral("127.0.0.17"), port));
        QVERIFY(c.listen(QStringLiteral("127.0.0.40"), port));
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        // Forty addresses at 16 a batch make batches of 16, 16 and 8. The listeners sit at .3 in
        // the first, at .17 as the first of the second, and at .40 as the last of the third, so
        // the order check spans the batch borders.
        args.concurrency = 16;
        args.probe = [port](QString host) {
            return HostProbe::probe(std::move(host), {.ports = {port}, .timeout_ms = 5000});
        };
        const QList<ScannedHostPtr> hosts = waitTask(service.scan(loopbackRange(1, 40), std::move(args)));
        QCOMPARE(hosts.size(), 40);
        QStringList alive;
        for (const ScannedHostPtr &h : hosts) {
            if (h->state == ScannedHostState::alive) {
                alive << h->ip;
                QCOMPARE(h->discoverySource, HostDiscoverySource::tcp);
            } else {
                QCOMPARE(h->state, ScannedHostState::unreachable);
                // An unreachable host carries a latency of 0, not an empty one; the -1 makes a
                // missing value fail the comparison.
                QCOMPARE(h->latencyMs.value_or(-1), 0);
            }
        }
        QCOMPARE(alive, (QStringList{"127.0.0.3", "127.0.0.17", "127.0.0.40"}));
        QCOMPARE(hosts.at(16)->ip, QStringLiteral("127.0.0.17"));
    }

    // 49 addresses in batches of 48: never more than 48 probes at once, the
    // second batch only after the first, progress up to (49, 49).
    void batches()
    {
        int inFlight = 0;
        int most = 0;
        int started = 0;
        QList<QPair<int, int>> progress;
        QStringList updates;
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        args.concurrency = 48;
        // The counters need no lock, because the probes are coroutines on the test's own thread.
        // They are captured by reference, which holds because waitTask returns before these locals
        // go out of scope.
        args.probe = [&](QString host) -> QCoro::Task<HostProbeResult> {
            ++inFlight;
            ++started;
            most = std::max(most, inFlight);
            // Suspending here lets the rest of the batch start before this probe ends. Without it
            // each probe would run straight through and most would stay at 1.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            --inFlight;
            co_return HostProbeResult{host.endsWith(QStringLiteral(".7")), 3};
        };
        args.onProgress = [&](int done, int total) { progress.append({done, total}); };
        // The state is written out at the moment of the call, since the shared host changes later
        // and a kept pointer would show its final state.
        args.onHostUpdated = [&](const ScannedHostPtr &h) { updates << h->ip + QLatin1Char(':') + QString::number(int(h->state)); };
        const QList<ScannedHostPtr> hosts = waitTask(service.scan(loopbackRange(1, 49), std::move(args)));
        QCOMPARE(hosts.size(), 49);
        QCOMPARE(most, 48);
        QCOMPARE(started, 49);
        QCOMPARE(progress.size(), 49);
        QCOMPARE(progress.last(), qMakePair(49, 49));
        // Two updates for each of the 49 hosts: one when it turns to probing and one with its
        // result.
        QCOMPARE(updates.size(), 98);
        QCOMPARE(updates.first(), QStringLiteral("127.0.0.1:%1").arg(int(ScannedHostState::probing)));
        QCOMPARE(hosts.at(6)->state, ScannedHostState::alive);
        QCOMPARE(*hosts.at(6)->latencyMs, 3);
    }

    void emptyListCallsNothing()
    {
        int calls = 0;
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        args.onProgress = [&](int, int) { ++calls; };
        args.onHostUpdated = [&](const ScannedHostPtr &) { ++calls; };
        QVERIFY(waitTask(service.scan({}, std::move(args))).isEmpty());
        // An empty sweep does not even report a progress of (0, 0).
        QCOMPARE(calls, 0);
    }

    // A cancel during the first batch: its probes still end and report as
    // pending, and no second batch starts.
    void cancelDuringTheFirstBatch()
    {
        NetworkScanService service;
        int started = 0;
        int progressCalls = 0;
        NetworkScanService::ScanArgs args;
        args.concurrency = 4;
        args.probe = [&](QString) -> QCoro::Task<HostProbeResult> {
            // The fourth start is the last of the first batch, so the cancel arrives when all four
            // probes have begun and none has answered.
            if (++started == 4)
                service.cancel();
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return HostProbeResult{true, 1};
        };
        args.onProgress = [&](int, int) { ++progressCalls; };
        // All four probes answer reachable, yet their hosts come back as pending: a result that
        // arrives after the cancel is not applied. The returned list holds those four hosts, not
        // the ten requested.
        const QList<ScannedHostPtr> hosts = waitTask(service.scan(loopbackRange(1, 10), std::move(args)));
        QCOMPARE(started, 4);
        QCOMPARE(hosts.size(), 4);
        QCOMPARE(progressCalls, 4);
        for (const ScannedHostPtr &h : hosts)
            QCOMPARE(h->state, ScannedHostState::pending);
        // The flag is still set after scan() has returned.
        QVERIFY(service.cancelled());
    }

    // A caller's probe or callback that throws does not end the sweep: the
    // batch finishes and the host of a throwing probe is unreachable.
    void throwingCallersDoNotEndTheSweep()
    {
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        args.concurrency = 3;
        args.probe = [](QString host) -> QCoro::Task<HostProbeResult> {
            // Thrown inside a coroutine, the exception is kept in the task and surfaces where the
            // task is awaited, which is inside the sweep.
            if (host.endsWith(QStringLiteral(".2")))
                throw std::runtime_error("probe broke");
            co_return HostProbeResult{true, 2};
        };
        int progress = 0;
        args.onProgress = [&](int done, int) {
            // Recorded before the throw, so the final value of 5 shows that later calls still came
            // through after the first one failed.
            progress = done;
            if (done == 1)
                throw std::runtime_error("progress broke");
        };
        args.onHostUpdated = [](const ScannedHostPtr &h) {
            if (h->ip.endsWith(QStringLiteral(".4")))
                throw std::runtime_error("update broke");
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("probe of 127.0.0.2 failed: probe broke")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("progress callback failed: progress broke")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("host callback failed: update broke")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("host callback failed: update broke")));
        const QList<ScannedHostPtr> hosts = waitTask(service.scan(loopbackRange(1, 5), std::move(args)));
        QCOMPARE(hosts.size(), 5);
        QCOMPARE(progress, 5);
        QCOMPARE(hosts.at(1)->state, ScannedHostState::unreachable);
        // The failing callback belongs to this host, but its state still comes from its probe.
        QCOMPARE(hosts.at(3)->state, ScannedHostState::alive);
    }
};

QTEST_GUILESS_MAIN(TestScannerProbePeer)
#include "tst_scanner_probe_peer.moc"
