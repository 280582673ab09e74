// Opening "Input/Output Setup" of a KV-735 demo of four 52-port switches,
// beside the KV-758's port editor over a demo of four 48-port switches in
// the same run: the page made, its rows built and drawn once. Offscreen.
#include "core/devices/fabric/device.h"
#include "core/devices/kv758/device.h"
#include "peers/fabric/fabric_records.h"
#include "peers/kv758/kv758_records.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/devices/kinds/vlan_switch/port_edit_page.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;

namespace {

// All four entries share one demo address, so only switchId and alias tell the switches apart; the
// port count goes into the record as given.
QString fourSwitches(const char *model, int ports)
{
    Json list = Json::array();
    for (int i = 1; i <= 4; ++i)
        list.push_back({{"switchId", i}, {"ipaddr", kDemoAddress.toStdString()}, {"alias", "Switch" + std::to_string(i)},
                        {"model", model}, {"kvId", "735"}, {"portCount", ports}});
    return toJsonText(Json{{"options", {{"switchCount", 4}, {"switches", list}}}});
}

// The device is set up once by the caller and reused, while each iteration makes and destroys its
// own page, so both ends of the page's life are timed. The device must yield at least one row,
// since the wait below ends only then.
template <class Device>
void openPage(benchmark::State &state, Device &device, size_t expectedRows)
{
    for (auto _ : state) {
        vlanswitch::PortEditPage page(&device);
        page.resize(1920, 1080);
        page.show();
        // An idle model is not enough: before the first rows arrive the count is still 0, so both
        // conditions are checked.
        while (page.rowCount() == 0 || page.model()->busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Events still queued when the model goes idle are handled before the picture is taken.
        QCoreApplication::processEvents();
        // Grabbing renders the whole page into a pixmap, which puts the painting inside the
        // timing.
        benchmark::DoNotOptimize(page.grab());
        if (size_t(page.rowCount()) != expectedRows)
            state.SkipWithError("the page did not show every port");
    }
}

void BM_FabricOpen(benchmark::State &state)
{
    test::Sandbox sandbox;
    fabric::Device device(sandbox.context());
    device.item = test::fabricRecord(kDemoAddress, QStringLiteral("735"), fourSwitches("KV-NQVR48P", 52));
    device.init();
    // Reading finishes before the timed loop, so its cost stays out of the figure.
    if (!test::waitTask(device.readSwitches())) {
        state.SkipWithError("the demo switches were not read");
        return;
    }
    // 4 × 52 makes 208 rows; any other count marks the run as failed.
    openPage(state, device, 4 * 52);
}

void BM_Kv758Open(benchmark::State &state)
{
    test::Sandbox sandbox;
    kv758::Device device(sandbox.context());
    device.item = test::kv758Record({kDemoAddress, kDemoAddress, kDemoAddress, kDemoAddress}, QStringLiteral("admin"), kDemoAddress);
    device.init();
    openPage(state, device, 4 * 48);
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A fixed count gives both cases the same five page openings instead of letting the library
    // choose.
    benchmark::RegisterBenchmark("fabric/port_config_open_4x52", BM_FabricOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("kv758/port_editor_open_4x48", BM_Kv758Open)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
