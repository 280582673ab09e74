// Press to bytes: the time from handing a layout command to the queue until
// its bytes reach a loopback TCP peer over a pooled connection, beside the
// loopback round trip of a plain socket measured in the same run.
#include "core/common/log.h"
#include "loopback_peer.h"
#include "core/layout/exec/command_executor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::bench::LoopbackPeer;
using kelzo::bench::spinUntil;

namespace {

// Mean microseconds per iteration of each benchmark, for the closing line.
double g_roundTripUs = 0;
double g_pressToBytesUs = 0;

void BM_LoopbackRoundTrip(benchmark::State &state)
{
    LoopbackPeer peer;
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; });
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    qint64 echoed = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { echoed += client.readAll().size(); });
    QElapsedTimer total;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = echoed + 1;
        total.start();
        client.write("x");
        spinUntil([&] { return echoed >= want; });
        nanos += total.nsecsElapsed();
    }
    g_roundTripUs = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_PressToBytesPooled(benchmark::State &state)
{
    LoopbackPeer peer;
    CommandExecutor executor;
    const auto command = LayoutCommand::custom(QStringLiteral("p"), QStringLiteral("Power on"), Protocol::tcp,
                                               QStringLiteral("POWER ON\r\n"), PayloadFormat::string,
                                               QStringLiteral("127.0.0.1"), peer.port());
    // The first command opens the pooled connection.
    QCoro::waitFor(executor.queue(command));
    spinUntil([&] { return !executor.isBusy(); });
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = peer.received + 10;
        pressed.start();
        auto task = executor.queue(command);
        spinUntil([&] { return peer.received >= want; });
        nanos += pressed.nsecsElapsed();
        state.PauseTiming();
        QCoro::waitFor(std::move(task));
        // The pause after a persistent send is not part of a press.
        spinUntil([&] { return !executor.isBusy(); });
        state.ResumeTiming();
    }
    g_pressToBytesUs = double(nanos) / 1000.0 / double(state.iterations());
    executor.tcpConnections().closeAll();
}

} // namespace

BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(BM_PressToBytesPooled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(60);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's own log print, throttled as it is when the program runs.
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_roundTripUs > 0 && g_pressToBytesUs > 0)
        std::printf("press-to-bytes (pooled TCP) %.1f us, loopback round trip %.1f us: %.2f times the round trip "
                    "(goal: at most 5)\n",
                    g_pressToBytesUs, g_roundTripUs, g_pressToBytesUs / g_roundTripUs);
    return 0;
}
