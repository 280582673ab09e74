// Isolating and opening again N ports of a KV-735 switch through the switch
// API, against the scripted switch on port 80 of loopback: the time per port
// and the silence the client keeps between one request's end and the next
// one's start, from the switch's own log. Port 80 needs a namespace of its
// own for a normal user: run it under scripts/in_namespace.sh.
#include "core/tools/provisioning/switch/switch_api.h"
#include "core/tools/provisioning/switch_mutation_log.h"
#include "peers/provisioning/fake_kv735_switch.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

std::unique_ptr<test::FakeKv735Switch> g_switch;

void BM_IsolateAndOpenPorts(benchmark::State &state)
{
    if (!g_switch) {
        state.SkipWithError("the scripted switch did not start on port 80 (run under scripts/in_namespace.sh)");
        return;
    }
    const int ports = int(state.range(0));
    QList<int> list;
    for (int p = 1; p <= ports; ++p)
        list.append(p);
    test::Sandbox sandbox;
    SwitchMutationLog log;
    const auto api = SwitchApi::forModel(SwitchModel::kv735, log, sandbox.context().http(), SwitchDrive::live);
    test::waitTask(api->connect({QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("bench"), 8}));
    const qsizetype first = g_switch->requests().size();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        test::waitTask(api->disablePorts(list));
        test::waitTask(api->enablePorts(list));
    }
    const QList<Json> sent = g_switch->requests().mid(first);
    double least = 1e9;
    double sum = 0;
    for (qsizetype i = 1; i < sent.size(); ++i) {
        const double gap = sent[i].value("start", 0.0) - sent[i - 1].value("end", 0.0);
        least = std::min(least, gap);
        sum += gap;
    }
    state.counters["requests"] = double(sent.size());
    state.counters["min_gap_ms"] = sent.size() > 1 ? least * 1000 : 0;
    state.counters["mean_gap_ms"] = sent.size() > 1 ? sum * 1000 / double(sent.size() - 1) : 0;
    state.counters["ms_per_port"] = double(clock.elapsed()) / double(ports * state.iterations());
}
BENCHMARK(BM_IsolateAndOpenPorts)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.info=false");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_switch = std::make_unique<test::FakeKv735Switch>();
    if (!g_switch->start(QStringLiteral("admin"), QStringLiteral("bench")))
        g_switch.reset();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_switch.reset();
    return 0;
}
