// The home list with 500 devices: building the rows' model from the store's
// list, and building and painting the list view for the first time, beside
// the empty list in the same run, with the memory the list takes.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/home/home_list.h"
#include "core/home/home_options.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/home/home_device_view.h"
#include "ui/home/home_page.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace kelzo;

namespace {

constexpr int kDevices = 500;

QList<DeviceItem> records()
{
    static const QStringList kinds{"719", "612", "633", "708", "-2", "-3", "-11", "-13", "752", "737"};
    QList<DeviceItem> list;
    for (int i = 0; i < kDevices; ++i) {
        const QString kvId = kinds.at(i % kinds.size());
        const QString data = kvId == QLatin1String("-13") ? QStringLiteral("{\"memberIds\":[%1]}").arg(i - 1) : QString();
        list.append(DeviceItem::fromMap(Json{{"id", i},
                                             {"tag", QStringLiteral("Device %1").arg(i)},
                                             {"ipaddr", QStringLiteral("127.0.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                                             {"modelid", 1},
                                             {"kvId", kvId},
                                             {"kvIdAlt", ""},
                                             {"displayName", "Model"},
                                             {"modenamelist", ""},
                                             {"portnamelist", ""},
                                             {"savemodelist", ""},
                                             {"data", data},
                                             {"layoutData", ""},
                                             {"listorder", kDevices - i}}));
    }
    return list;
}

void BM_BuildListModel(benchmark::State &state, AppContext *context)
{
    const QList<DeviceItem> stored = records();
    DeviceData &store = context->devices();
    for (auto _ : state) {
        store.allDevices = stored;
        store.sortAllDevicesByListOrder();
        const QList<DeviceItem> rows = dedupeDevicesById(homeVisibleDevices(store.allDevices, context->storeHooks()));
        benchmark::DoNotOptimize(homeListSignature(rows));
    }
    state.counters["devices"] = kDevices;
}

// The resident memory of this process, in kB.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// state.range(0): the number of stored devices (0: the empty list).
void BM_FirstPaint(benchmark::State &state, AppContext *context)
{
    HomePageController controller(*context, nullptr);
    controller.products = context->catalog().allProducts;
    const QList<DeviceItem> stored = records().mid(0, int(state.range(0)));
    controller.homeDevices = homeVisibleDevices(stored, context->storeHooks());
    // What one list costs in memory while it is shown, outside the timing and
    // before it, while the allocator has no freed lists to hand out again.
    // The library calls this more than once per size: the first call measures.
    static QHash<qint64, qint64> grownKb;
    if (!grownKb.contains(state.range(0))) {
        const qint64 before = residentKb();
        DeviceListWidget list(&controller);
        list.resize(900, 640);
        list.grab();
        grownKb.insert(state.range(0), residentKb() - before);
    }
    const qint64 grown = grownKb.value(state.range(0));
    state.counters["rss_kB"] = double(grown);
    if (!controller.homeDevices.isEmpty())
        state.counters["kB_per_row"] = double(grown) / controller.homeDevices.size();
    for (auto _ : state) {
        DeviceListWidget list(&controller);
        list.resize(900, 640);
        const QPixmap shot = list.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["rows"] = controller.homeDevices.size();
}

void BM_ScrollRepaint(benchmark::State &state, AppContext *context)
{
    HomePageController controller(*context, nullptr);
    controller.products = context->catalog().allProducts;
    controller.homeDevices = homeVisibleDevices(records(), context->storeHooks());
    DeviceListWidget list(&controller);
    list.resize(900, 640);
    list.grab();
    QScrollBar *bar = list.view()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 400) % qMax(1, bar->maximum()));
        benchmark::DoNotOptimize(list.grab().cacheKey());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    // The catalog comes from the data folder of the source tree: run from
    // there (make bench does), or point KELZO_SOURCE_DIR at it.
    test::Sandbox sandbox;
    AppContext &context = sandbox.context();
    if (!test::waitTask(context.catalog().getAllProduct())) {
        qCritical("No product catalog in %s: run from the source folder or set KELZO_SOURCE_DIR to it.",
                  qPrintable(context.options().dataRoot));
        return 1;
    }
    // No probes: the figure is the list's own cost.
    context.home().probe = [](QString) -> QCoro::Task<bool> { co_return false; };
    benchmark::RegisterBenchmark("BM_BuildListModel", BM_BuildListModel, &context)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FirstPaint", BM_FirstPaint, &context)->Arg(0)->Arg(kDevices)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScrollRepaint", BM_ScrollRepaint, &context)->Unit(benchmark::kMillisecond);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
