// Press to bytes: the time from handing a layout command to the queue until
// its bytes reach a loopback peer on a thread of its own, for a pooled TCP
// connection, a pooled telnet session and UDP, beside the loopback round trip of a plain socket
// measured in the same run; and a thousand commands queued at once to one
// echo peer beside a plain socket that writes each and reads its echo.
//
// Each press is measured twice: after the loop slept through the queue's
// pause (as a user's press comes, to a thread woken from a wait), and with
// the thread and the peer's kept awake (the queue's own cost). Each is set beside the round
// trip measured the same way.
#include "core/common/log.h"
#include "loopback_peer.h"
#include "core/layout/exec/command_executor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::bench::LoopbackPeer;
using kelzo::bench::PeerOnOwnThread;
using kelzo::bench::spinUntil;
using kelzo::bench::UdpPeer;

namespace {

constexpr int kIdleMs = 150;
constexpr int kBurst = 1000;

struct Results
{
    double roundTripUs = 0;
    double idleRoundTripUs = 0;
    double tcpUs = 0, tcpHotUs = 0;
    double telnetUs = 0, telnetHotUs = 0;
    double udpUs = 0, udpHotUs = 0;
    double plainBurstUs = 0;
    double queuedBurstUs = 0;
};
Results g_results;

LayoutCommand powerOn(Protocol protocol, quint16 port, std::optional<ConnectionStrategy> strategy,
                      std::optional<QString> profile = std::nullopt)
{
    CustomCommandOptions options;
    options.connectionStrategy = strategy;
    options.tcpTransportProfile = std::move(profile);
    return LayoutCommand::custom(QStringLiteral("p"), QStringLiteral("Power on"), protocol, QStringLiteral("POWER ON\r\n"),
                                 PayloadFormat::string, QStringLiteral("127.0.0.1"), port, options);
}

void pressToBytes(benchmark::State &state, const LayoutCommand &command, const bench::PeerCounters &peer, bool hot,
                  double &result)
{
    CommandExecutor executor;
    // The first command opens the pooled connection.
    QCoro::waitFor(executor.queue(command));
    spinUntil([&] { return !executor.isBusy(); });
    std::optional<QCoro::Task<QString>> task;
    result = bench::timePresses(
        state, hot, peer, 10, [&] { task.emplace(executor.queue(command)); }, [&] { return !executor.isBusy(); });
    executor.tcpConnections().closeAll();
    executor.telnetConnections().closeAll();
}

void BM_LoopbackRoundTrip(benchmark::State &state)
{
    g_results.roundTripUs = bench::loopbackRoundTripUs(state, 0);
}

void BM_LoopbackRoundTripAfterIdle(benchmark::State &state)
{
    g_results.idleRoundTripUs = bench::loopbackRoundTripUs(state, kIdleMs);
}

void BM_PressToBytesTcp(benchmark::State &state)
{
    PeerOnOwnThread<LoopbackPeer> peer;
    const bool hot = state.range(0) != 0;
    peer.keepAwake(hot);
    pressToBytes(state, powerOn(Protocol::tcp, peer.port(), ConnectionStrategy::tcpPersistent), peer.counters(), hot,
                 hot ? g_results.tcpHotUs : g_results.tcpUs);
}

void BM_PressToBytesTelnet(benchmark::State &state)
{
    PeerOnOwnThread<LoopbackPeer> peer;
    const bool hot = state.range(0) != 0;
    peer.keepAwake(hot);
    pressToBytes(state, powerOn(Protocol::tcp, peer.port(), ConnectionStrategy::telnetPersistent), peer.counters(), hot,
                 hot ? g_results.telnetHotUs : g_results.telnetUs);
}

void BM_PressToBytesUdp(benchmark::State &state)
{
    PeerOnOwnThread<UdpPeer> peer;
    const bool hot = state.range(0) != 0;
    peer.keepAwake(hot);
    pressToBytes(state, powerOn(Protocol::udp, peer.port(), std::nullopt), peer.counters(), hot,
                 hot ? g_results.udpHotUs : g_results.udpUs);
}

// The yardstick for a burst: a plain socket that writes each command and
// reads its echo before the next.
void BM_PlainWriteEcho1000(benchmark::State &state)
{
    PeerOnOwnThread<LoopbackPeer> peer;
    QTcpSocket client;
    bench::connectClient(client, peer.port());
    qint64 echoed = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { echoed += client.readAll().size(); });
    const QByteArray line("POWER ON\r\n");
    QElapsedTimer total;
    qint64 nanos = 0;
    for (auto _ : state) {
        total.start();
        for (int i = 0; i < kBurst; ++i) {
            const qint64 want = echoed + line.size();
            client.write(line);
            client.flush();
            spinUntil([&] { return echoed >= want; });
        }
        nanos += total.nsecsElapsed();
    }
    g_results.plainBurstUs = double(nanos) / 1000.0 / double(state.iterations());
}

// A thousand commands queued at once to one echo peer over the pooled
// connection, the profile's pause between commands at 0.
void BM_Queued1000(benchmark::State &state)
{
    PeerOnOwnThread<LoopbackPeer> peer;
    CommandExecutor executor;
    const auto command = powerOn(Protocol::tcp, peer.port(), ConnectionStrategy::tcpPersistent,
                                 QStringLiteral(R"j({"send":{"interCommandDelayMs":0}})j"));
    QCoro::waitFor(executor.queue(command));
    spinUntil([&] { return !executor.isBusy(); });
    QElapsedTimer total;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = peer.counters().received + 10 * kBurst;
        total.start();
        std::vector<QCoro::Task<QString>> tasks;
        tasks.reserve(kBurst);
        for (int i = 0; i < kBurst; ++i)
            tasks.push_back(executor.queue(command));
        spinUntil([&] { return peer.counters().received >= want && !executor.isBusy(); });
        nanos += total.nsecsElapsed();
        state.PauseTiming();
        for (auto &task : tasks)
            QCoro::waitFor(std::move(task));
        state.ResumeTiming();
    }
    g_results.queuedBurstUs = double(nanos) / 1000.0 / double(state.iterations());
    executor.tcpConnections().closeAll();
}

void printRatio(const char *what, double us, double hotUs, double goal)
{
    const Results &r = g_results;
    if (us <= 0 || hotUs <= 0 || r.roundTripUs <= 0 || r.idleRoundTripUs <= 0)
        return;
    std::printf("%s: after an idle loop %.1f us = %.2f idle round trips (%.1f us); thread awake %.1f us = %.2f round "
                "trips (%.1f us); goal: at most %.0f\n",
                what, us, us / r.idleRoundTripUs, r.idleRoundTripUs, hotUs, hotUs / r.roundTripUs, r.roundTripUs, goal);
}

} // namespace

BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(BM_LoopbackRoundTripAfterIdle)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PressToBytesTcp)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PressToBytesTelnet)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PressToBytesUdp)->ArgName("awake")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PlainWriteEcho1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Queued1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's own log print, throttled as it is when the program runs.
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Results &r = g_results;
    printRatio("queue to bytes, pooled TCP", r.tcpUs, r.tcpHotUs, 3);
    printRatio("queue to bytes, pooled telnet", r.telnetUs, r.telnetHotUs, 3);
    printRatio("queue to bytes, UDP", r.udpUs, r.udpHotUs, 3);
    if (r.plainBurstUs > 0 && r.queuedBurstUs > 0)
        std::printf("%d queued commands (pooled TCP, no pause) %.1f ms, plain write-and-echo loop %.1f ms: %.2f times "
                    "(goal: at most 2)\n",
                    kBurst, r.queuedBurstUs / 1000.0, r.plainBurstUs / 1000.0, r.queuedBurstUs / r.plainBurstUs);
    return 0;
}
