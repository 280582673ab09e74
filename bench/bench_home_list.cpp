// The home list with 500 devices: building the rows' model from the store's
// list, and building and painting the list view for the first time.
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/home/home_list.h"
#include "platform/app_paths.h"
#include "ui/app/theme.h"
#include "ui/home/home_page.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollArea>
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

void BM_BuildListModel(benchmark::State &state)
{
    const QList<DeviceItem> stored = records();
    for (auto _ : state) {
        DeviceData::allDevices = stored;
        DeviceData::sortAllDevicesByListOrder();
        const QList<DeviceItem> rows = dedupeDevicesById(homeVisibleDevices(DeviceData::allDevices));
        benchmark::DoNotOptimize(homeListSignature(rows));
    }
    state.counters["devices"] = kDevices;
}
BENCHMARK(BM_BuildListModel)->Unit(benchmark::kMicrosecond);

void BM_FirstPaint(benchmark::State &state)
{
    HomePageController controller;
    controller.products = ProductData::allProducts;
    controller.homeDevices = homeVisibleDevices(records());
    // No probes: the figure is the list's own cost.
    HomePageController::probe = [](QString) -> QCoro::Task<bool> { co_return false; };
    for (auto _ : state) {
        DeviceListWidget list(&controller);
        list.resize(900, 640);
        const QPixmap shot = list.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["rows"] = controller.homeDevices.size();
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollRepaint(benchmark::State &state)
{
    HomePageController controller;
    controller.products = ProductData::allProducts;
    controller.homeDevices = homeVisibleDevices(records());
    DeviceListWidget list(&controller);
    list.resize(900, 640);
    list.grab();
    QScrollBar *bar = list.findChild<QScrollArea *>()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 400) % qMax(1, bar->maximum()));
        benchmark::DoNotOptimize(list.grab().cacheKey());
    }
}
BENCHMARK(BM_ScrollRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyTheme(app);
    AppPaths::setTestRoot(QDir::tempPath() + QStringLiteral("/kelzo-bench-home"));
    // Run from the source folder (make bench), or point KELZO_SOURCE_DIR at it.
    AppPaths::setDataRoot(qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/data"));
    QCoro::waitFor(ProductData::getAllProduct());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
