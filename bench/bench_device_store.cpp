// Loading, inserting and updating 1,000 device records carrying 100 KB of
// layout data each, in the encrypted devices box on a real file.
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "store_fixture.h"

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace kelzo;

namespace {

constexpr int kRecords = 1000;
constexpr int kLayoutBytes = 100 * 1024;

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

// A fresh store in a temporary folder, open and empty.

QList<DeviceItem> records()
{
    QList<DeviceItem> list;
    for (int i = 0; i < kRecords; ++i) {
        list << record(-1);
        list.last().listorder = i;
    }
    return list;
}

void BM_InsertBatch(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::TempDeviceStore store;
        QList<DeviceItem> list = records();
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(DeviceData::insertDevices(list)));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

// The batch write alone, without the load that follows an insert.
void BM_BoxPutAll(benchmark::State &state)
{
    std::vector<std::pair<KvKey, Json>> batch;
    for (int i = 0; i < kRecords; ++i)
        batch.emplace_back(qint64(i), record(i).toMap());
    for (auto _ : state) {
        state.PauseTiming();
        bench::TempDeviceStore store;
        state.ResumeTiming();
        DeviceData::devicesBox()->putAll(batch);
    }
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

void BM_Load(benchmark::State &state)
{
    bench::TempDeviceStore store;
    QCoro::waitFor(DeviceData::insertDevices(records()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(DeviceData::getAllDevice()));
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * kLayoutBytes);
}

void BM_UpdateEach(benchmark::State &state)
{
    bench::TempDeviceStore store;
    QCoro::waitFor(DeviceData::insertDevices(records()));
    QList<DeviceItem> list = DeviceData::allDevices;
    for (auto _ : state) {
        for (DeviceItem &d : list) {
            d.savemodelist = QStringLiteral("{\"n\":%1}").arg(state.iterations());
            QCoro::waitFor(DeviceData::updateDevice(d.id, d, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_InsertBatch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoxPutAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateEach)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
