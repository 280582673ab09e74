// A preview run of a 48-port job through the orchestrator, saved through the
// job registry into a real settings store after the start, after every port
// and at the end: with 20,000 earlier log lines beside the same run with an
// empty log (the whole job, its log included, is written at every save).
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "store_fixture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

std::shared_ptr<ProvisionJob> previewJob(int logLines)
{
    auto job = std::make_shared<ProvisionJob>(QStringLiteral("bench"), SwitchModel::kv735, EndpointProductLine::kv687);
    job->portIsolationMode = PortIsolationMode::switchAutomated;
    job->switchIp = QStringLiteral("192.168.168.2");
    job->portCount = 48;
    job->criticalPorts = {47, 48};
    job->portPlan = PortPlan::defaultPortPlan(48);
    for (int port = 1; port <= 46; ++port)
        job->portPlan[port - 1].role = port % 2 ? PortPlanRole::encoder : PortPlanRole::decoder;
    job->ipPools = IpPoolConfig::of({"192.168.168.100", "192.168.168.160", "192.168.168.170", "192.168.168.230"});
    job->dryRun = true;
    for (int i = 0; i < logLines; ++i)
        job->logLines.append(QStringLiteral("2025-03-01T14:05:09.123 Port %1: endpoint answered at its new address").arg(i % 48));
    return job;
}

void BM_PreviewRun(benchmark::State &state)
{
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    JobRegistry registry(sandbox.context().settings(), sandbox.secrets());
    ProvisioningOrchestratorOptions options = ProvisioningOrchestratorOptions::defaults(sandbox.context(), registry);
    const std::shared_ptr<ProvisionJob> original = previewJob(int(state.range(0)));
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_shared<ProvisionJob>(*original);
        ProvisioningOrchestrator run(job, options);
        state.ResumeTiming();
        test::waitTask(run.runProvisioning({}));
        lines = job->logLines.size();
    }
    state.counters["logLines"] = double(lines);
}
BENCHMARK(BM_PreviewRun)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
