// LAN discovery's own work once the network has answered: ordering a list of
// found hosts for the page, and one write of a kind's discovery cache (load,
// merge, keep 24, store) in a real settings store.
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "store_fixture.h"

#include <QList>

using namespace kelzo;
using namespace kelzo::discovery;

namespace {

QList<RemoteDiscoveredHost> hosts(int count)
{
    QList<RemoteDiscoveredHost> list;
    for (int i = 0; i < count; ++i) {
        RemoteDiscoveredHost h;
        h.kvId = QStringLiteral("-10");
        h.ip = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        if (i % 3)
            h.name = QStringLiteral("Roku %1").arg(count - i);
        if (i % 4 == 0)
            h.reachable = i % 8 == 0;
        if (i % 5 == 0)
            h.addedTag = QStringLiteral("Room %1").arg(i);
        h.sources = RemoteDiscoverySource::ssdp;
        list << h;
    }
    return list;
}

void BM_SortFoundHosts(benchmark::State &state)
{
    const QList<RemoteDiscoveredHost> found = hosts(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RemoteBrandDiscovery::sorted(found));
}
BENCHMARK(BM_SortFoundHosts)->Arg(24)->Arg(250);

void BM_RememberInCache(benchmark::State &state)
{
    bench::TempDeviceStore store;
    AppData &settings = store.context().settings();
    const QList<RemoteDiscoveredHost> found = hosts(int(state.range(0)));
    for (auto _ : state)
        test::waitTask(RemoteDiscoveryCache::remember(settings, QStringLiteral("-10"), found));
}
BENCHMARK(BM_RememberInCache)->Arg(6)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
