// A KV-652 device of four 24-port PoE switches with 32 inputs (eight per
// switch) against fake switches on loopback: the time of one poll pass (one
// login per switch, then its VLAN pages together, and the PoE summaries when
// due) and the requests it sends. The fakes answer on the same event loop,
// so the figures include their share.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/kv652/device.h"
#include "peers/poe/fake_poe_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kelzo;

namespace {

// Times twenty poll passes of one device over four fake switches, first without and then with the
// PoE summaries. main starts the fakes, opens the sandbox database and registers BM_PollPass with
// pointers to its own locals, so these must live until the benchmarks have run. Each pass clears
// the fakes' request records, polls, and counts the records again, which ties a request count to
// one pass.
constexpr int kSwitches = 4;
constexpr int kPasses = 20;

// pass_ms and requests grow together, one entry per pass, and are cleared at the start of each
// run, so they hold the latest run only.
struct Kv652Figures {
    std::vector<double> pass_ms;
    std::vector<int> requests;
    bool summaries = false;
};

int kv652RequestCount(const std::vector<std::unique_ptr<test::FakePoeSwitch>> &fakes)
{
    int n = 0;
    for (const auto &fake : fakes)
        n += int(fake->peer().requests().size());
    return n;
}

void BM_PollPass(benchmark::State &state, AppContext *context, std::vector<std::unique_ptr<test::FakePoeSwitch>> *fakes,
                 Kv652Figures *figures)
{
    const bool summaries = state.range(0) != 0;
    QList<test::PoeSwitchSetup> setup;
    // Each switch has eight ports in either list; 4 × 8 gives the 32 inputs checked after the
    // loop. The addresses come from fakes that are already listening.
    for (int s = 0; s < kSwitches; ++s)
        setup << test::PoeSwitchSetup{(*fakes)[size_t(s)]->address(), "admin", "admin", 24, {1, 2, 3, 4, 5, 6, 7, 8},
                                      {9, 10, 11, 12, 13, 14, 15, 16}};
    Json map = {{"id", 652},          {"tag", "Bench"},          {"ipaddr", setup[0].address.toStdString()},
                {"username", "admin"}, {"password", "admin"},    {"modelid", 652},
                {"kvId", "652"},       {"kvIdAlt", ""},          {"displayName", "KV-652"},
                {"modenamelist", test::poeSettings(setup, true).dump()},
                {"portnamelist", test::poePorts(setup).dump()},  {"savemodelist", ""},
                {"data", "{}"},        {"layoutData", ""},       {"listorder", 0}};
    kv652::Device device(*context);
    device.item = DeviceItem::fromMap(map);
    test::waitTask(device.ready());
    figures->pass_ms.clear();
    figures->requests.clear();
    figures->summaries = summaries;
    for (auto _ : state) {
        // Clearing the records and marking the summaries due are the benchmark's own work, so they
        // stay off its clock.
        state.PauseTiming();
        for (auto &fake : *fakes)
            fake->peer().clearRecords();
        // Repeated before each pass, so that all twenty carry the summaries and not only those
        // where they fall due.
        if (summaries)
            device.markSummaryDue();
        state.ResumeTiming();
        // A second clock around the poll alone keeps the time of each pass, where the benchmark's
        // own timer gives an average: 2,500,000 ns is stored as 2.5 ms.
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device.getAllSettings());
        figures->pass_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
        figures->requests.push_back(kv652RequestCount(*fakes));
    }
    // Reports the last pass; the check is needed because back() on an empty vector is undefined.
    state.counters["requests"] = figures->requests.empty() ? 0 : figures->requests.back();
    if (device.inputPorts.size() != 32)
        state.SkipWithError("the device did not hold its 32 inputs");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<test::FakePoeSwitch>> fakes;
    for (int s = 0; s < kSwitches; ++s) {
        fakes.push_back(std::make_unique<test::FakePoeSwitch>(24));
        if (!fakes.back()->listen()) {
            std::fprintf(stderr, "bench_kv652_poll: a fake switch found no free port on 127.0.0.1\n");
            return 1;
        }
    }
    Kv652Figures figures;
    {
        // The sandbox ends with this block, before the fakes that its devices were polling.
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        test::waitTask(context.devices().initDatabase());
        // 0: VLAN pages only (the usual pass); 1: with the PoE summaries.
        benchmark::RegisterBenchmark("BM_Kv652PollPass4x32", BM_PollPass, &context, &fakes, &figures)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
