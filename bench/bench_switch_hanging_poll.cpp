// Switch matrices whose switch stops answering after the login: how long a
// poll pass takes to find it. A KV-612 reads 8 pages from its one switch; a
// KV-719 reads 13 pages from each switch, the hanging one first and then one
// that answers, so the figure also shows how long the second waits.
#include "core/app/app_context.h"
#include "core/devices/kv612/device.h"
#include "core/devices/kv719/device.h"
#include "peers/kv612/fake_kv612_switch.h"
#include "peers/kv612/kv612_records.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace kelzo;

namespace {

// The iteration count is fixed so that the library does not call a benchmark again and again to
// find one, which would repeat the login and add extra entries to the figures. Three passes also
// leave a true middle value for the median.
constexpr int kPasses = 3;

// Filled by the benchmarks through a pointer and read in main after they have run. A vector stays
// empty when its benchmark was filtered out or skipped before its loop, and printFigures then
// leaves its line out.
struct Figures {
    std::vector<double> kv612_ms;
    std::vector<double> kv719_ms;
    bool kv612Unreachable = false;
    bool kv719SecondRead = false;
};

void BM_Kv612HangingPass(benchmark::State &state, AppContext *context, Figures *figures)
{
    test::FakeKv612Switch fake;
    if (!fake.listen()) {
        state.SkipWithError("no free loopback port for the fake switch");
        return;
    }
    kv612::Device device(*context);
    device.item = test::kv612Record(fake.address());
    if (test::waitTask(device.login(device.item)) != ConnResult::success) {
        state.SkipWithError("the device did not log in to the fake switch");
        return;
    }
    // A full read while the fake still answers, left out of the figures, so the timed passes cover
    // only the stalled state.
    test::waitTask(device.getAllSettings());
    fake.stalled = true;
    for (auto _ : state) {
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device.getAllSettings());
        // Nanoseconds to milliseconds: 5,000,000,000 ns is stored as 5000.
        figures->kv612_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
    }
    // Read once after the loop, so it tells the state that all the hanging passes together led to,
    // not that of a single pass.
    figures->kv612Unreachable = device.reach() == DeviceReach::unreachable;
}

void BM_Kv719HangingPass(benchmark::State &state, AppContext *context, Figures *figures)
{
    test::FakeKv719Switch hanging(24);
    test::FakeKv719Switch answering(24);
    if (!hanging.listen() || !answering.listen()) {
        state.SkipWithError("no free loopback port for the fake switches");
        return;
    }
    kv719::Device device(*context);
    device.item = test::kv719Record(hanging.address());
    device.init();
    // Appended after init(), behind the entries already in the list, because the order matters
    // here: the answering switch has to come after the hanging one for its wait to show.
    device.settings["options"]["switches"].push_back(
        {{"switchId", 2}, {"ipaddr", answering.address()}, {"alias", "Switch2"}, {"portCount", 24}});
    // Kept in step with the list, which now describes two switches.
    device.settings["options"]["switchCount"] = 2;
    if (test::waitTask(device.login(device.item)) != ConnResult::success) {
        state.SkipWithError("the device did not log in to the fake switches");
        return;
    }
    test::waitTask(device.getAllSettings());
    hanging.stalled = true;
    for (auto _ : state) {
        // The answering switch is also read in the untimed pass, so only growth during this pass
        // shows that it was reached behind the hanging one.
        const qsizetype before = answering.requests.size();
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device.getAllSettings());
        figures->kv719_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
        // Overwritten on each pass, so the printed answer is that of the last one.
        figures->kv719SecondRead = answering.requests.size() > before;
    }
}

// Takes a copy, so sorting leaves the caller's pass order alone. For 5100, 5000 and 5300 the
// sorted middle is index 3 / 2 = 1, which gives 5100. An even count gives the upper of the two
// middle values.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void printFigures(const Figures &figures)
{
    std::printf("\nPoll passes against a switch that stopped answering after the login (5 s per request)\n");
    if (!figures.kv612_ms.empty())
        std::printf("  KV-612, 8 pages:                         %7.0f ms median (%zu passes), reported unreachable: %s\n",
                    median(figures.kv612_ms), figures.kv612_ms.size(), figures.kv612Unreachable ? "yes" : "no");
    if (!figures.kv719_ms.empty())
        std::printf("  KV-719, 13 pages, then a second switch:  %7.0f ms median (%zu passes), second switch read: %s\n",
                    median(figures.kv719_ms), figures.kv719_ms.size(), figures.kv719SecondRead ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Figures figures;
    {
        // The registered benchmarks keep pointers to this context, so they must run inside this
        // scope. The figures are declared outside it because they are printed once the sandbox is
        // gone.
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        // Registered at run time, as the extra arguments exist only once the sandbox is built.
        // Real time is reported because a hanging pass is mostly waiting, which CPU time would not
        // show.
        benchmark::RegisterBenchmark("BM_Kv612HangingPass", BM_Kv612HangingPass, &context, &figures)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RegisterBenchmark("BM_Kv719HangingPass", BM_Kv719HangingPass, &context, &figures)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    printFigures(figures);
    return 0;
}
