// The scanner page's result list: one render and repaint after a change
// notification, with 1,025 hosts in the list beside 48, in the same run.
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "screen_bench_app.h"
#include "store_fixture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/tools/network_scanner/network_scanner_page.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::scanner;

namespace {

void BM_ResultsRepaint(benchmark::State &state)
{
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
    services.localNetworkPermission = nullptr;
    services.probe = [](QString) -> QCoro::Task<HostProbeResult> { co_return HostProbeResult{true, 2}; };
    NetworkScannerPage page(sandbox.context(), services);
    page.resize(1920, 1080);
    page.show();
    NetworkScannerController &c = page.controller();
    test::waitTask(c.initialize());
    c.setAutoEnrich(false);
    c.setStartIp(QStringLiteral("127.0.0.1"));
    const int count = int(state.range(0));
    c.setEndIp(count == 48 ? QStringLiteral("127.0.0.48") : QStringLiteral("127.0.4.1"));
    test::waitTask(c.startScan());
    int round = 0;
    for (auto _ : state) {
        // What a throttled flush after 48 host updates does: one rebuild of
        // the visible list, the tiles in view refreshed, one repaint.
        for (int i = 0; i < 48; ++i)
            c.hosts().at(i)->latencyMs = ++round % 7 + 1;
        c.setFilter(round % 2 ? ScanResultsFilter::all : ScanResultsFilter::alive);
        page.repaint();
    }
    state.counters["hosts"] = double(c.hosts().size());
}
BENCHMARK(BM_ResultsRepaint)->Arg(48)->Arg(1025)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
