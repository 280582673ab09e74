// Loading, inserting and updating 1,000 device records carrying 100 KB of
// layout data each, in the encrypted devices box on a real file.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "store_fixture.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;

namespace {

// Each iteration handles 1,000 x 102,400 = 102,400,000 characters of layout. The byte rates below
// count only this text, one byte per character, and leave out the other fields.
constexpr int kRecords = 1000;
constexpr int kLayoutBytes = 100 * 1024;

// The tag and address follow from the id: 999 gives "Device 999" at 10.0.3.249.
DeviceItem record(qint64 id)
{
    DeviceItem d;
    d.id = id;
    d.tag = QStringLiteral("Device %1").arg(id);
    d.ipaddr = QStringLiteral("10.0.%1.%2").arg(id / 250).arg(id % 250);
    d.username = QStringLiteral("admin");
    d.password = QStringLiteral("secret");
    d.modelid = 10002;
    d.kvId = QStringLiteral("-2");
    d.kvIdAlt = QString();
    d.displayName = QStringLiteral("Layout Device");
    d.modenamelist = QString();
    d.portnamelist = QString();
    d.savemodelist = QString();
    d.data = QStringLiteral("{}");
    d.layoutData = QString(kLayoutBytes, QChar(u'x'));
    d.listorder = id;
    return d;
}

// All records are built with the id -1 and so share one tag and address; only listorder tells them
// apart.
QList<DeviceItem> records()
{
    QList<DeviceItem> list;
    for (int i = 0; i < kRecords; ++i) {
        list << record(-1);
        list.last().listorder = i;
    }
    return list;
}

// Each iteration inserts into a new, empty store, so the list does not grow from one to the next.
// Creating the store, building the records and removing the store all happen while the timer is
// paused.
void BM_InsertBatch(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<bench::TempDeviceStore>();
        QList<DeviceItem> list = records();
        state.ResumeTiming();
        benchmark::DoNotOptimize(test::waitTask(store->devices().insertDevices(list)));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

// The batch write alone, without the load that follows an insert.
void BM_BoxPutAll(benchmark::State &state)
{
    // Built once, as putAll gets the same batch in each iteration. The keys 0 to 999 equal the ids
    // inside the records.
    std::vector<std::pair<KvKey, Json>> batch;
    for (int i = 0; i < kRecords; ++i)
        batch.emplace_back(qint64(i), record(i).toMap());
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<bench::TempDeviceStore>();
        state.ResumeTiming();
        // Writes straight to the box, past insertDevices, so the difference to BM_InsertBatch
        // shows what the device layer adds.
        store->devices().devicesBox()->putAll(batch);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

void BM_Load(benchmark::State &state)
{
    bench::TempDeviceStore store;
    // The store is filled once before the loop, where no time is taken; each iteration then loads
    // the same 1,000 records.
    test::waitTask(store.devices().insertDevices(records()));
    for (auto _ : state)
        benchmark::DoNotOptimize(test::waitTask(store.devices().getAllDevice()));
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

void BM_UpdateEach(benchmark::State &state)
{
    bench::TempDeviceStore store;
    test::waitTask(store.devices().insertDevices(records()));
    // The list is taken from the store and not from records(), whose ids are all -1: an update
    // needs the record as it is stored.
    QList<DeviceItem> list = store.devices().allDevices;
    for (auto _ : state) {
        for (DeviceItem &d : list) {
            d.savemodelist = QStringLiteral("{\"n\":%1}").arg(state.iterations());
            // Each update is waited for before the next starts, so an iteration is 1,000 separate
            // updates in a row, not one batch.
            test::waitTask(store.devices().updateDevice(d, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

// The counts are fixed and small because one iteration moves about 100 MB of layout text; the
// library would otherwise choose the number itself through trial runs.
BENCHMARK(BM_InsertBatch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoxPutAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateEach)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
