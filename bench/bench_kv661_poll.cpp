// A KV-664 (80 inputs, 80 outputs) against the fake matrix on loopback: the
// time of one poll pass (the caption page and a routing list of 160 entries,
// read side by side, parsed into the port and preset maps), when the answer
// is the same as before and when a name changed each time (the record is
// then stored too).
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/kv661/device.h"
#include "peers/kv661/fake_kv661_matrix.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace kelzo;

namespace {

// Times the same poll in two runs against one shared fake, first with unchanged answers and then
// with an output renamed before each pass. Each run stores a record, logs in, and polls once
// untimed before its twenty timed passes. The times go into vectors owned by main, which prints
// median and slowest once the sandbox is gone.
constexpr int kPorts = 80;
constexpr int kRoutingEntries = 160;
constexpr int kPasses = 20;

struct Kv661Figures {
    std::vector<double> same_ms;
    std::vector<double> changed_ms;
    int captionBytes = 0;
};

// Takes its own copy, so sorting leaves the caller's pass order alone. For an even count it
// returns the upper of the two middle values: with twenty passes, index 10, the eleventh smallest.
double kv661Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void BM_Kv664Poll(benchmark::State &state, AppContext *context, test::FakeKv661Matrix *fake, bool rename,
                  std::vector<double> *times)
{
    DeviceItem record = test::FakeKv661Matrix::record(QStringLiteral("664"), fake->address());
    // The record goes into the database before the polls, because a poll that finds a changed name
    // stores it.
    test::waitTask(context->devices().insertDevice(record));
    kv661::Device device(*context);
    if (test::waitTask(device.login(record)) != ConnResult::success) {
        state.SkipWithError("the device did not log in to the fake matrix");
        return;
    }
    // The first poll fills the names and routes and so always brings something new; left inside
    // the loop, it would distort the run with unchanged answers.
    test::waitTask(device.getAllSettings());
    int pass = 0;
    for (auto _ : state) {
        // The counter makes each name differ from the last ("Screen 1", "Screen 2"), so each timed
        // poll sees a change. The rename comes before the clock starts and is not in the stored
        // times.
        if (rename)
            fake->outputNames[0] = QStringLiteral("Screen %1").arg(++pass);
        QElapsedTimer clock;
        clock.start();
        test::waitTask(device.getAllSettings());
        times->push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    if (device.outputPorts().size() != kPorts)
        state.SkipWithError("the poll did not list every output");
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    test::FakeKv661Matrix fake(kPorts);
    // The routing list as long as the matrix's ports in all; the outputs read the first 80.
    fake.routes.resize(kRoutingEntries, kv661::kUnrouted);
    // 7 and 80 share no factor, so each output gets an input of its own: output 12 reads 84 % 80 =
    // 4. Entries from 80 on are not touched.
    for (int o = 0; o < kPorts; ++o)
        fake.routes[o] = (o * 7) % kPorts;
    if (!fake.listen()) {
        std::fprintf(stderr, "bench_kv661_poll: the fake matrix did not start\n");
        return 1;
    }
    Kv661Figures figures;
    // Measured before any renaming, so the size is that of the original captions.
    figures.captionBytes = int(fake.captionPage().size());
    {
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        test::waitTask(context.devices().initDatabase());
        benchmark::RegisterBenchmark("BM_KV664PollSameAnswer", BM_Kv664Poll, &context, &fake, false, &figures.same_ms)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RegisterBenchmark("BM_KV664PollRenamed", BM_Kv664Poll, &context, &fake, true, &figures.changed_ms)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::printf("\nKV-664, %d inputs and %d outputs, %d routing entries, caption page of %d bytes, fake on loopback\n",
                kPorts, kPorts, kRoutingEntries, figures.captionBytes);
    // A skipped or filtered run leaves its vector empty, and max_element would then return an end
    // iterator that must not be dereferenced.
    if (!figures.same_ms.empty())
        std::printf("  one poll pass, same answer: %.2f ms median, %.2f ms slowest (%zu passes)\n",
                    kv661Median(figures.same_ms), *std::max_element(figures.same_ms.begin(), figures.same_ms.end()),
                    figures.same_ms.size());
    if (!figures.changed_ms.empty())
        std::printf("  one poll pass, a name changed (record stored): %.2f ms median, %.2f ms slowest (%zu passes)\n",
                    kv661Median(figures.changed_ms),
                    *std::max_element(figures.changed_ms.begin(), figures.changed_ms.end()), figures.changed_ms.size());
    std::fflush(stdout);
    return 0;
}
