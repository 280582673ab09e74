// The wizard's pipeline list: one redraw and repaint after a throttled
// change notification of the controller (one unit moves on a stage), with
// 96 journeys in the list beside 8, in the same run.
#include "core/tools/provisioning/wizard_test_access.h"
#include "screen_bench_app.h"
#include "ui/tools/provisioning/device_pipeline_panel_body.h"

#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::provisioning;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

ProvisionJob pipelineJob(int units)
{
    ProvisionJob job(QStringLiteral("bench"), SwitchModel::kv735, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.usePortPlanTemplate = true;
    job.switchIp = QStringLiteral("10.0.0.9");
    job.portCount = units;
    job.criticalPorts = {};
    job.portPlan = PortPlan::defaultPortPlan(units);
    for (int port = 1; port <= units; ++port) {
        const bool encoder = port % 2 == 1;
        job.portPlan[port - 1].role = encoder ? PortPlanRole::encoder : PortPlanRole::decoder;
        job.registry << test::registryEntry(port, encoder ? DeviceRole::encoder : DeviceRole::decoder,
                                            ProvisioningStatus::provisioned, QStringLiteral("10.8.%1.%2").arg(port % 2).arg(10 + port));
    }
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.250", "10.8.1.10", "10.8.1.250"});
    job.dryRun = true;
    return job;
}

void BM_PipelineRepaint(benchmark::State &state)
{
    test::WizardFixture fixture;
    AvBulkProvisionServices services = fixture.services();
    services.clock.reset();
    AvBulkProvisionController controller(std::move(services));
    test::waitTask(controller.initialize());
    const int units = int(state.range(0));
    const ProvisionJob job = pipelineJob(units);
    // Replaces the controller's whole job after initialize() has finished, and before the panel is
    // built on it.
    Access::batchEdit(controller, [&job](ProvisionJob &j) { j = job; });

    // Declared after the controller, so the window and the panel it owns are destroyed first,
    // while the controller still exists.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *body = new DevicePipelinePanelBody(controller, false, &window);
    column->addWidget(body);
    column->addStretch(1);
    window.resize(1920, 1080);
    window.show();
    int round = 0;
    for (auto _ : state) {
        // Walks the units in turn and flips one per pass. With 8 units, pass 8 returns to the
        // first entry and sets it back from verified to provisioned.
        DeviceRegistryEntry &entry = Access::job(controller).registry[round % units];
        entry.status = entry.status == ProvisioningStatus::verified ? ProvisioningStatus::provisioned
                                                                    : ProvisioningStatus::verified;
        ++round;
        Access::notifyThrottled(controller);
        body->refresh();
        // repaint() paints at once; update() would only queue a paint, and this loop processes no
        // events itself.
        window.repaint();
    }
    state.counters["journeys"] = double(body->tiles().size());
}
BENCHMARK(BM_PipelineRepaint)->Arg(8)->Arg(96)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before any widget is made, so it is created first and
    // outlives the benchmarks.
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
