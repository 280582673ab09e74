// Painting the bench map: one frame of a map of 400 addresses (two pools of
// 200, every tenth square pulsing, as while both lanes work) beside one of
// 40, in one run, with the pulse animation running. A frame is the whole
// map rendered into an image, legend and headlines included.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"
#include "screen_bench_app.h"
#include "ui/tools/provisioning/bench/ip_pool_bench_map.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

BenchSubnetMapModel mapOf(int squares)
{
    BenchSubnetMapModel model;
    const int perPool = squares / 2;
    for (int i = 0; i < squares; ++i) {
        const bool encoder = i < perPool;
        const int octet = 10 + (encoder ? i : i - perPool);
        BenchMapCell cell;
        cell.ip = (encoder ? QStringLiteral("10.8.0.") : QStringLiteral("10.8.1.")) + QString::number(octet);
        cell.lastOctet = octet;
        cell.zone = encoder ? IpPoolSweepZone::encoderPool : IpPoolSweepZone::decoderPool;
        cell.stage = BenchStage(i % 14);
        cell.pulse = i % 10 == 0;
        (encoder ? model.encoderPoolCells : model.decoderPoolCells) << cell;
    }
    return model;
}

void BM_PaintBenchMap(benchmark::State &state)
{
    const int squares = int(state.range(0));
    // Wide enough that no band scrolls: every square is painted.
    QWidget window;
    window.resize(2400, 600);
    auto *map = new IpPoolBenchMap(&window);
    map->setModel(mapOf(squares));
    map->resize(2380, 560);
    window.show();
    QCoreApplication::processEvents();
    if (!map->isPulsing()) {
        state.SkipWithError("the pulse does not run");
        return;
    }
    QImage frame(map->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Let the pulse move on, as between two frames.
        QCoreApplication::processEvents();
        frame.fill(Qt::black);
        map->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["squares"] = squares;
    state.SetItemsProcessed(state.iterations() * squares);
}
BENCHMARK(BM_PaintBenchMap)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
