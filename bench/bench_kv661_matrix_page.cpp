// The crosspoint grid of a KV-664 (80 inputs, 80 outputs) after a status
// read from the fake matrix on loopback changed every route: the time the
// Matrix view takes to take the new state and paint itself once. The read
// itself is left out (the poll benchmark measures it).
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/kv661/device.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/devices/kv661/matrix_page.h"

#include <QSignalBlocker>
#include <benchmark/benchmark.h>

using namespace kelzo;

namespace {

void BM_Kv664MatrixRedraw(benchmark::State &state)
{
    test::FakeKv661Matrix fake(80);
    if (!fake.listen()) {
        state.SkipWithError("the fake matrix could not listen");
        return;
    }
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    kv661::Device device(sandbox.context());
    device.item = test::FakeKv661Matrix::record(QStringLiteral("664"), fake.address());
    device.init(device.item);
    if (test::waitTask(device.login(device.item)) != ConnResult::success) {
        state.SkipWithError("the device did not log in");
        return;
    }
    test::waitTask(device.getAllSettings());
    kv661::MatrixPage page(&device);
    page.resize(1280, 800);
    page.show();
    QCoreApplication::processEvents();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every output moves to another input; the page hears nothing of the read.
        for (int output = 0; output < 80; ++output)
            fake.routes[output] = (output + run + 1) % 80;
        {
            const QSignalBlocker quiet(&device);
            test::waitTask(device.getAllSettings());
        }
        ++run;
        state.ResumeTiming();
        page.redraw();
        benchmark::DoNotOptimize(page.grab());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("kv664/matrix_page_redraw_after_poll", BM_Kv664MatrixRedraw)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
