// The port editor of a KV-758 of two 48-port switches on loopback: the time
// a batch edit of the 48 ports of one switch (a new type and a numbered
// alias each) takes until every change is applied to the device's model,
// queued and stored, and how many times the device record is written for it.
// The switch writes themselves are left out: the queue is emptied after each run.
#include "core/app/app_context.h"
#include "core/common/command_queue.h"
#include "core/data/device_data.h"
#include "core/devices/kv758/device.h"
#include "core/devices/kinds/vlan_switch/port_editor_model.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "peers/kv758/kv758_records.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace kelzo;

namespace {

void BM_Batch48(benchmark::State &state, AppContext *context)
{
    test::FakeKv758Switch one, two;
    if (!one.listen() || !two.listen()) {
        state.SkipWithError("the fake switches could not listen");
        return;
    }
    kv758::Device device(*context);
    device.item = test::kv758Record({one.address(), two.address()});
    device.init();
    if (test::waitTask(device.login(device.item)) != ConnResult::success) {
        state.SkipWithError("the device did not log in");
        return;
    }
    vlanswitch::PortEditorModel model(&device);
    test::waitTask(model.load());
    model.selectPortRange(1, 1, 48);
    int run = 0;
    for (auto _ : state) {
        const int writesBefore = context->devices().deviceListVersion.value();
        vlanswitch::PortEditorModel::Batch batch;
        batch.type = run % 2 ? QStringLiteral("Output") : QStringLiteral("Switch");
        batch.aliasPrefix = run % 2 ? QStringLiteral("Cam") : QStringLiteral("Wall");
        QElapsedTimer timer;
        timer.start();
        model.applyBatch(batch);
        test::waitTask(model.flushDebouncedSaves());
        // The type changes run at once and may still be storing.
        while (model.rows().at(0).changedFields.size() + model.rows().at(47).changedFields.size() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double elapsed_ms = double(timer.nsecsElapsed()) / 1e6;
        const int writes = context->devices().deviceListVersion.value() - writesBefore;
        std::printf("batch of 48 rows: %.1f ms, %d record writes\n", elapsed_ms, writes);
        state.counters["record_writes"] = writes;
        device.commandQueue()->clear();
        ++run;
    }
    test::waitTask(device.logout());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    benchmark::RegisterBenchmark("kv758/port_editor_batch_48", BM_Batch48, &sandbox.context())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
