// A fast-profile sweep with real connects on loopback: 1,025 addresses of
// 127.0.x.y with 20 listeners, beside 48 addresses (one batch) in the same
// run, so the ratio shows what the batching costs.
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/ip_range.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace kelzo::scanner;

namespace {

// Holds the listening servers for one run; destroying it closes them. The port is shared so that a
// sweep can probe a single port on every address.
struct Listeners {
    std::vector<std::unique_ptr<QTcpServer>> servers;
    quint16 port = 0;

    explicit Listeners(const QStringList &addresses)
    {
        // Spread over the range, one port for all of them.
        const qsizetype step = std::max<qsizetype>(1, (addresses.size() - 1) / 20);
        // Index 0 is left out. For 1,025 addresses the step is 1024 / 20 = 51, giving indices 1,
        // 52 and so on to 970; for 48 it is 2, giving 1, 3 and so on to 39.
        for (int i = 0; i < 20 && 1 + i * step < addresses.size(); ++i) {
            auto server = std::make_unique<QTcpServer>();
            // Port 0 lets the system choose for the first server, and later ones ask for that same
            // port. An address that cannot be bound is passed over, so there may be fewer than 20.
            if (!server->listen(QHostAddress(addresses.at(1 + i * step)), port))
                continue;
            port = server->serverPort();
            // Accepted and dropped, so the backlog never fills over the iterations.
            QTcpServer *raw = server.get();
            QObject::connect(raw, &QTcpServer::newConnection, raw, [raw] {
                while (QTcpSocket *s = raw->nextPendingConnection())
                    s->deleteLater();
            });
            servers.push_back(std::move(server));
        }
    }
};

void BM_FastSweep(benchmark::State &state)
{
    const QStringList all = *IpRange::enumerate(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.4.1"));
    const QStringList addresses = all.mid(0, state.range(0));
    const Listeners listeners(addresses);
    const ScanRunOptions fast = ScanRunOptions::fast();
    const quint16 port = listeners.port;
    int alive = 0;
    for (auto _ : state) {
        // A new service for each sweep, so no state is carried over from the one before.
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        args.concurrency = fast.probeConcurrency;
        // Port and options are captured by value, so the probe does not depend on this scope's
        // variables.
        args.probe = [port, fast](QString host) {
            return HostProbe::probe(std::move(host), {.ports = {port}, .timeout_ms = fast.probeTimeout_ms});
        };
        const QList<ScannedHostPtr> hosts = kelzo::test::waitTask(service.scan(addresses, std::move(args)));
        // Reset for each sweep: the counter shows the hosts found by the last one, not a sum, and
        // can be set against the listeners counter.
        alive = 0;
        for (const ScannedHostPtr &h : hosts)
            alive += h->state == ScannedHostState::alive;
    }
    state.counters["alive"] = alive;
    state.counters["listeners"] = double(listeners.servers.size());
    state.counters["addresses"] = double(addresses.size());
}
// With no fixed iteration count the library may call the function several times to find one, and
// the listeners are set up again in each call, outside the timed loop.
BENCHMARK(BM_FastSweep)->Arg(48)->Arg(1025)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Sockets and event processing need the application object, so it is created before the
    // benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
