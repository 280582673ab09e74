// The HTTP server under the loads that shut clients out: many parallel calls
// on fresh connections, one peer churning idle connections, slow senders,
// and head tricklers from several peers. The server runs on a thread of its
// own with the settings the program's servers use; the clients come from
// loopback addresses of their own (127.0.0.x), one per peer. Each case counts
// how the measured calls were answered (200, 503 with Retry-After, 429,
// anything else, no status line at all) and the process's resident memory
// before and after.
#include "core/services/server/http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

// After the allocator has given back what it can, so what stays is what is held.
qint64 residentKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The server with the program's settings on a thread of its own.
class ServerThread : public QThread
{
public:
    std::atomic<quint16> port{0};
    std::atomic<int> served{0};

protected:
    void run() override
    {
        HttpServer server;
        server.addRoute("GET", QStringLiteral("/ping"), [](HttpExchangePtr ex) -> QCoro::Task<> {
            ex->respondJson(200, Json{{"ok", true}});
            co_return;
        });
        server.addRoute("POST", QStringLiteral("/echo"), [](HttpExchangePtr ex) -> QCoro::Task<> {
            const HttpBody body = co_await ex->readBody();
            if (body.ok())
                ex->respondJson(200, Json{{"bytes", body.bytes.size()}});
        }, {.maxBodyBytes = 1 << 20, .bodyTimeout = 30s});
        if (!server.listen(QHostAddress::AnyIPv4, 0))
            return;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] { served = server.connectionCount(); });
        sampler.start(50);
        port = server.serverPort();
        exec();
        server.close();
    }
};

struct Tally {
    int ok = 0;
    int busyWithRetry = 0;  // 503 with a Retry-After
    int busyNoRetry = 0;    // 503 without one
    int tooMany = 0;        // 429
    int other = 0;          // any other status
    int noStatus = 0;       // closed or reset without a status line
    int noReply = 0;        // nothing within the call's wait

    int total() const { return ok + busyWithRetry + busyNoRetry + tooMany + other + noStatus + noReply; }
    void report(benchmark::State &state, const char *prefix = "") const
    {
        const std::string p(prefix);
        state.counters[p + "calls"] = total();
        state.counters[p + "200"] = ok;
        state.counters[p + "503_retry_after"] = busyWithRetry;
        state.counters[p + "503_bare"] = busyNoRetry;
        state.counters[p + "429"] = tooMany;
        state.counters[p + "other_status"] = other;
        state.counters[p + "no_status_line"] = noStatus;
        state.counters[p + "no_reply"] = noReply;
    }
};

// One request on a fresh connection from a given source address; counts its
// outcome when the server closes, resets, or the wait ends.
class Call : public QObject
{
public:
    Call(const QHostAddress &from, quint16 port, QByteArray request, Tally *tally, std::function<void()> done,
         std::chrono::milliseconds wait = 60s)
        : m_request(std::move(request)), m_tally(tally), m_done(std::move(done))
    {
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_request); });
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_in += m_socket.readAll(); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { finish(false); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                finish(false);
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(true); });
        m_timer.start(wait);
        m_socket.bind(from, 0);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

private:
    void finish(bool timedOut)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        m_in += m_socket.readAll();
        if (!m_in.startsWith("HTTP/1.1 "))
            ++(timedOut && m_in.isEmpty() && m_socket.state() == QAbstractSocket::ConnectedState ? m_tally->noReply
                                                                                                   : m_tally->noStatus);
        else if (m_in.startsWith("HTTP/1.1 200"))
            ++m_tally->ok;
        else if (m_in.startsWith("HTTP/1.1 503"))
            ++(m_in.contains("\r\nRetry-After: ") ? m_tally->busyWithRetry : m_tally->busyNoRetry);
        else if (m_in.startsWith("HTTP/1.1 429"))
            ++m_tally->tooMany;
        else
            ++m_tally->other;
        m_socket.abort();
        deleteLater();
        if (m_done)
            m_done();
    }

    QTcpSocket m_socket;
    QTimer m_timer;
    QByteArray m_request;
    QByteArray m_in;
    Tally *m_tally;
    std::function<void()> m_done;
    bool m_finished = false;
};

const QByteArray kPing = "GET /ping HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n";
const QByteArray kEcho =
    "POST /echo HTTP/1.1\r\nHost: bench\r\nConnection: close\r\nContent-Length: 16\r\n\r\n{\"a\":\"12345678\"}";

QHostAddress peer(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void settle(std::chrono::milliseconds quiet)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < quiet.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A client that keeps a connection sending nothing but a head byte now and
// then (or a body byte, after a whole head), and reconnects when cut off.
class Trickler : public QObject
{
public:
    Trickler(const QHostAddress &from, quint16 port, QByteArray start, std::chrono::milliseconds every, bool reconnect)
        : m_from(from), m_port(port), m_start(std::move(start)), m_reconnect(reconnect)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
                m_socket->write("a");
        });
        m_timer.start(every);
        open();
    }
    int cutOff = 0;

private:
    void open()
    {
        if (m_socket)
            m_socket->deleteLater();
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, m_socket, [s = m_socket, this] { s->write(m_start); });
        connect(m_socket, &QTcpSocket::readyRead, m_socket, [s = m_socket] { s->readAll(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            ++cutOff;
            if (m_reconnect)
                QTimer::singleShot(0, this, [this] { open(); });
        });
        m_socket->bind(m_from, 0);
        m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    QHostAddress m_from;
    quint16 m_port;
    QByteArray m_start;
    bool m_reconnect;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
};

// The server of one case, the memory before it, and the case's closing
// figures once what it opened has gone.
struct ServerFixture {
    ServerThread thread;
    qint64 residentBefore = 0;
    ServerFixture()
    {
        thread.start();
        runUntil([&] { return thread.port != 0 || thread.isFinished(); });
        residentBefore = residentKb();
    }
    ~ServerFixture()
    {
        thread.quit();
        thread.wait();
    }
    quint16 port() const { return thread.port; }
    void finish(benchmark::State &state, const Tally &tally, const char *prefix = "")
    {
        settle(2s);
        tally.report(state, prefix);
        state.counters["rss_kb_before"] = double(residentBefore);
        state.counters["rss_kb_after"] = double(residentKb());
    }
};

// Rounds of N calls started at once, each on a fresh connection.
void BM_ParallelCalls(benchmark::State &state)
{
    const int parallel = int(state.range(0));
    const int rounds = int(state.range(1));
    ServerFixture server;
    if (!server.port()) {
        state.SkipWithError("listen failed");
        return;
    }
    Tally tally;
    qint64 afterFirst = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            int open = parallel;
            for (int i = 0; i < parallel; ++i)
                new Call(peer(1), server.port(), kPing, &tally, [&open] { --open; });
            runUntil([&] { return open == 0; });
            if (round == 0) {
                settle(2s);
                afterFirst = residentKb();
            }
        }
    }
    server.finish(state, tally);
    state.counters["rss_kb_round1"] = double(afterFirst);
}

// One peer opens an idle connection every 5 ms and keeps it; another pings
// every 100 ms on a fresh connection.
void BM_IdleChurnAgainstPings(benchmark::State &state)
{
    ServerFixture server;
    const quint16 port = server.port();
    Tally pings;
    for (auto _ : state) {
        QObject churner;
        QTimer churn;
        QObject::connect(&churn, &QTimer::timeout, &churner, [&] {
            auto *s = new QTcpSocket(&churner);
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            s->bind(peer(2), 0);
            s->connectToHost(QHostAddress::LocalHost, port);
        });
        churn.start(5);
        int sent = 0;
        int open = 0;
        QTimer ping;
        QObject::connect(&ping, &QTimer::timeout, &churner, [&] {
            if (sent == 100) {
                ping.stop();
                return;
            }
            ++sent;
            ++open;
            new Call(peer(1), port, kPing, &pings, [&open] { --open; });
        });
        // Let the churner fill the server first, as it would before an agent comes.
        settle(1s);
        ping.start(100);
        runUntil([&] { return sent == 100 && open == 0; });
        churn.stop();
    }
    server.finish(state, pings, "ping_");
}

// 40 slow heads and 10 slow bodies from one peer while another makes 2,000
// mixed calls, 32 at a time.
void BM_SlowSendersAgainstCalls(benchmark::State &state)
{
    ServerFixture server;
    const quint16 port = server.port();
    Tally calls;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Trickler>> slow;
        for (int i = 0; i < 40; ++i)
            slow.push_back(std::make_unique<Trickler>(peer(2), port, "GET /ping HTTP/1.1\r\nHost: bench\r\nX-Slow: ", 500ms, true));
        for (int i = 0; i < 10; ++i)
            slow.push_back(std::make_unique<Trickler>(
                peer(2), port, "POST /echo HTTP/1.1\r\nHost: bench\r\nContent-Length: 100000\r\n\r\n", 500ms, true));
        settle(1s);
        int started = 0;
        int open = 0;
        std::function<void()> next = [&] {
            while (open < 32 && started < 2000) {
                ++started;
                ++open;
                new Call(peer(3), port, started % 2 ? kPing : kEcho, &calls, [&] {
                    --open;
                    QTimer::singleShot(0, qApp, [&] { next(); });
                });
            }
        };
        next();
        runUntil([&] { return started == 2000 && open == 0; });
    }
    server.finish(state, calls);
}

// Four peers keep 16 connections each on a head that grows by a byte every
// 500 ms (reconnecting when cut off); a fifth peer calls, one call after the
// other, for 10 s.
void BM_HeadTricklersAgainstCalls(benchmark::State &state)
{
    ServerFixture server;
    const quint16 port = server.port();
    Tally calls;
    int cutOff = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Trickler>> tricklers;
        for (int p = 2; p <= 5; ++p)
            for (int i = 0; i < 16; ++i)
                tricklers.push_back(
                    std::make_unique<Trickler>(peer(p), port, "GET /ping HTTP/1.1\r\nHost: bench\r\nX-Slow: ", 500ms, true));
        settle(1s);
        QElapsedTimer elapsed;
        elapsed.start();
        bool open = false;
        while (elapsed.elapsed() < 10000) {
            open = true;
            new Call(peer(6), port, kPing, &calls, [&open] { open = false; });
            runUntil([&] { return !open; });
        }
        for (const auto &t : tricklers)
            cutOff += t->cutOff;
    }
    server.finish(state, calls);
    state.counters["tricklers_cut_off"] = cutOff;
}

} // namespace

BENCHMARK(BM_ParallelCalls)->Args({256, 5})->Args({1024, 1})->Args({1024, 20})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleChurnAgainstPings)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowSendersAgainstCalls)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadTricklersAgainstCalls)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A thousand clients and their server connections live in this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
