// Importing found hosts into an empty device list: 100, 1,000 and 3,000
// hosts as a sweep leaves them (each answered its probe at once), each with a
// product and a tag of its own, through the importer that the scanner page
// and the agent's import use. The time per host is the figure to watch: it
// should not grow with the number of hosts.
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "store_fixture.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::scanner;

namespace {

QList<DeviceImportDraft> foundHosts(const ProductItem &product, int count)
{
    QList<DeviceImportDraft> drafts;
    for (int i = 0; i < count; ++i) {
        const QString ip = QStringLiteral("10.20.%1.%2").arg(i / 250).arg(i % 250 + 1);
        auto host = std::make_shared<ScannedHost>(ip, ScannedHost::Init{.state = ScannedHostState::alive});
        host->latencyMs = 2;
        host->discoverySource = HostDiscoverySource::tcp;
        host->tag = QStringLiteral("Host ") + ip;
        host->applyProductDefaults(product);
        host->managed = true;
        drafts.append(DeviceImportDraft{host, product});
    }
    return drafts;
}

void BM_ImportFoundHosts(benchmark::State &state)
{
    const int count = int(state.range(0));
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<bench::TempDeviceStore>();
        test::waitTask(store->context().catalog().getAllProduct());
        QList<DeviceImportDraft> drafts = foundHosts(store->context().catalog().allProducts.value(1), count);
        DeviceListImporter importer(store->devices());
        state.ResumeTiming();
        const DeviceImportResult result = test::waitTask(importer.importDrafts(std::move(drafts)));
        state.PauseTiming();
        imported = result.imported;
        store.reset();
        state.ResumeTiming();
    }
    state.counters["imported"] = double(imported);
    state.counters["per_host"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportFoundHosts)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
