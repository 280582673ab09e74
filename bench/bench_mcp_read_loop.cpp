// The program's event loop while agents read a large layout in full over the
// endpoint: how late a 5 ms timer of the screens fires (p50, p99 and the
// worst), first on the bare loop with no agent, then while 1 and 16 agents
// read a layout of 500 components, whole or its one page. The endpoint runs
// on the loop, as in the program; the agents are blocking clients on threads
// of their own, so the loop does no client work.
//   Expected: with 16 agents the timer is a few ms late at the median and
//   tens of ms at worst, where the bare loop's is under a ms and a few ms;
//   reads done on the loop itself make it hundreds.
#include "core/data/device_data.h"
#include "core/mcp/compose/mcp_compose.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/mcp_http_transport.h"
#include "core/mcp/mcp_server.h"
#include "core/app/mcp_app_context_app.h"
#include "support/button_grid_layout.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelzo;

namespace {

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-pass");
constexpr int kComponents = 500;
constexpr qint64 kTickNs = 5'000'000;
// The bare loop is measured over as many ticks as a round of 16 readers
// takes, about.
constexpr int kBareTicks = 400;

// One POST and its whole answer over a connection of its own, blocking.
// Empty when the connection failed.
QByteArray post(quint16 port, const QByteArray &body)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return {};
    timeval limit{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        const QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nAuthorization: Basic "
                                   + (kUser + u':' + kPassword).toUtf8().toBase64()
                                   + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        char buffer[65536];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
    }
    ::close(fd);
    return answer;
}

// The endpoint over a sandboxed instance holding one device with the layout.
class ReadLoop
{
public:
    ReadLoop() : m_bridge(m_sandbox.context())
    {
        AppContext &context = m_sandbox.context();
        test::waitTask(context.devices().initDatabase());
        DeviceItem panel = DeviceItem::fromMap(Json{{"id", -1}, {"ipaddr", "10.0.0.1"}, {"tag", "Panel"}, {"modelid", -1},
                                                    {"kvId", "-2"}, {"kvIdAlt", ""}, {"displayName", "Panel"},
                                                    {"listorder", 0}, {"layoutData", test::buttonGridLayoutText(kComponents)}});
        m_deviceId = QString::number(test::waitTask(context.devices().insertDevices({panel})).first().id.get());
        m_server = buildMcpKelzoServer(context.agent(), context.mcpDeviceLock(), &m_bridge);
        m_listener.start(m_server);
        m_port = quint16(m_listener.boundPort().value_or(0));
    }
    quint16 port() const { return m_port; }
    QByteArray request(bool onePage) const
    {
        Json arguments{{"device_id", m_deviceId}, {"response_format", "detailed"}};
        if (onePage)
            arguments["page_id"] = "p0";
        return QByteArray::fromStdString(Json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"},
                                              {"params", Json{{"name", "kv2_get_layout"}, {"arguments", arguments}}}}
                                             .dump());
    }

private:
    test::Sandbox m_sandbox;
    AppLayoutMcpBridge m_bridge;
    std::shared_ptr<McpServer> m_server;
    McpHttpServer m_listener{0, QStringLiteral("127.0.0.1"), kUser, kPassword};
    QString m_deviceId;
    quint16 m_port = 0;
};

ReadLoop *g_readLoop = nullptr;

// Runs the loop with a timer re-armed on each firing, as a screen's, until
// what `start` set going quits it; appends how late each firing came, in ms.
template <typename Start>
void tick(std::vector<double> &lateness, QEventLoop &loop, Start start)
{
    QElapsedTimer clock;
    clock.start();
    qint64 due = kTickNs;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(double(std::max<qint64>(0, now - due)) / 1e6);
        due = now + kTickNs;
        timer.start(int(kTickNs / 1'000'000));
    });
    timer.start(int(kTickNs / 1'000'000));
    start();
    loop.exec();
    timer.stop();
}

void report(benchmark::State &state, std::vector<double> lateness)
{
    if (lateness.empty())
        return;
    std::sort(lateness.begin(), lateness.end());
    state.counters["late_p50_ms"] = lateness[lateness.size() / 2];
    state.counters["late_p99_ms"] = lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
    state.counters["late_max_ms"] = lateness.back();
    state.counters["ticks"] = double(lateness.size());
}

// The loop with nothing but the timer on it.
void BM_BareLoop(benchmark::State &state)
{
    std::vector<double> lateness;
    for (auto _ : state) {
        QEventLoop loop;
        tick(lateness, loop, [&] { QTimer::singleShot(int(kBareTicks * kTickNs / 1'000'000), &loop, &QEventLoop::quit); });
    }
    report(state, lateness);
}

// Agents (the first argument) reading the layout in full at once, the
// whole of it or (second argument 1) its one page.
void BM_AgentsReading(benchmark::State &state)
{
    const int agents = int(state.range(0));
    const QByteArray request = g_readLoop->request(state.range(1) != 0);
    const quint16 port = g_readLoop->port();
    std::vector<double> lateness;
    int failed = 0;
    for (auto _ : state) {
        QEventLoop loop;
        std::vector<QByteArray> answers(static_cast<size_t>(agents));
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        tick(lateness, loop, [&] {
            for (int i = 0; i < agents; ++i)
                threads.emplace_back([&, i] {
                    answers[size_t(i)] = post(port, request);
                    if (++done == agents)
                        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
                });
        });
        for (std::thread &thread : threads)
            thread.join();
        for (const QByteArray &answer : answers)
            failed += answer.startsWith("HTTP/1.1 200") ? 0 : 1;
    }
    if (failed)
        state.SkipWithError("an agent's read failed");
    report(state, lateness);
}

} // namespace

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AgentsReading)
    ->ArgNames({"agents", "one_page"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({16, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto readLoop = std::make_unique<ReadLoop>();
    g_readLoop = readLoop.get();
    benchmark::RunSpecifiedBenchmarks();
    readLoop.reset();
    benchmark::Shutdown();
    return 0;
}
