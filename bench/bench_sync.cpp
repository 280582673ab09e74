// A sync apply of 1,000 received records into a device store on disk: an
// upsert into an empty store, then the same list again (every row skipped).
#include "core/data/device_data.h"
#include "core/sync/sync_merge.h"
#include "store_fixture.h"
#include "support/device_maps.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;

namespace {

// Sizes the list and is also the count each apply is checked against, so the checks follow when it
// changes.
constexpr int kRecords = 1000;

QList<Json> records()
{
    QList<Json> list;
    for (int i = 0; i < kRecords; ++i)
        list.append(test::deviceRecordMap(i + 1, QStringLiteral("Room %1").arg(i),
                                          QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1), i,
                                          QStringLiteral(R"({"tvHwId":"ser:%1","transport":"tcp"})").arg(i)));
    return list;
}

// Inserts into an empty store.
void BM_SyncApplyInsert(benchmark::State &state)
{
    const QList<Json> incoming = records();
    for (auto _ : state) {
        // Each iteration needs an empty store, or the second would find the rows of the first.
        // Creating it is kept off the clock.
        state.PauseTiming();
        auto store = std::make_unique<bench::TempDeviceStore>();
        state.ResumeTiming();
        const SyncApplyResult r
            = test::waitTask(applySyncedDevices(store->devices(), incoming, SyncReceiveOperation::upsertKeepOthers));
        // Paused again so that neither the check nor tearing down the store counts as apply time.
        // The clock has to run again before the iteration ends.
        state.PauseTiming();
        if (r.inserted != kRecords)
            state.SkipWithError("not every record was inserted");
        store.reset();
        state.ResumeTiming();
    }
    // The library divides a rate counter by the measured time. Five iterations make 5,000 records,
    // so half a second in total would read as 10,000 per second.
    state.counters["records_per_s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

// The same list again: every row matched and found unchanged.
void BM_SyncApplyUnchanged(benchmark::State &state)
{
    const QList<Json> incoming = records();
    bench::TempDeviceStore store;
    // This untimed apply fills the store, so already the first timed one meets only known rows.
    test::waitTask(applySyncedDevices(store.devices(), incoming, SyncReceiveOperation::upsertKeepOthers));
    for (auto _ : state) {
        const SyncApplyResult r
            = test::waitTask(applySyncedDevices(store.devices(), incoming, SyncReceiveOperation::upsertKeepOthers));
        // Guards the meaning of the figure: a single rewritten row would mix write time into what
        // should be pure matching.
        if (r.skipped != kRecords)
            state.SkipWithError("rows were rewritten");
    }
    state.counters["records_per_s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

// The whole store replaced.
void BM_SyncApplyReplace(benchmark::State &state)
{
    const QList<Json> incoming = records();
    bench::TempDeviceStore store;
    for (auto _ : state) {
        // The store starts empty, so the first iteration has nothing to replace and the later ones
        // each replace 1,000 rows. The inserted count is the same in both cases.
        const SyncApplyResult r
            = test::waitTask(applySyncedDevices(store.devices(), incoming, SyncReceiveOperation::replaceAll));
        if (r.inserted != kRecords)
            state.SkipWithError("replace failed");
    }
    state.counters["records_per_s"] = benchmark::Counter(double(kRecords) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_SyncApplyInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SyncApplyUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SyncApplyReplace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
