// Saving the active provisioning job through its registry into a real
// settings store: a job with 52 registry and 52 ledger entries and 20,000 log
// lines beside the same job with an empty log, in one run (the whole job is
// written again after every port).
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "store_fixture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::provisioning;

namespace {

std::shared_ptr<ProvisionJob> bigJob(int logLines)
{
    auto job = std::make_shared<ProvisionJob>(QStringLiteral("bench"), SwitchModel::kv735, EndpointProductLine::kv687);
    job->portCount = 52;
    job->switchPassword = QStringLiteral("bench-password");
    for (int port = 1; port <= 52; ++port) {
        DeviceRegistryEntry entry;
        entry.id = QStringLiteral("r%1").arg(port);
        entry.port = port;
        entry.assignedIp = QStringLiteral("192.168.168.%1").arg(60 + port);
        entry.assignedMac = QStringLiteral("00:0b:78:00:61:%1").arg(port, 2, 16, QLatin1Char('0'));
        entry.status = ProvisioningStatus::verified;
        entry.updatedAt = QDateTime::currentDateTime();
        job->registry.append(entry);
        job->recordPortFactorySighting(port, QStringLiteral("192.168.168.55"), QStringLiteral("00:0b:78:00:60:01"),
                                       DeviceRole::encoder, DeviceRole::encoder);
        job->recordPortLedgerOutcome(port, PortLedgerStatus::verified, {.assignedIp = entry.assignedIp});
    }
    for (int i = 0; i < logLines; ++i)
        job->logLines.append(QStringLiteral("2025-03-01T14:05:09.123 Port %1: endpoint answered at its new address").arg(i % 52));
    return job;
}

void BM_SaveJob(benchmark::State &state)
{
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    JobRegistry registry(sandbox.context().settings(), sandbox.secrets());
    const std::shared_ptr<ProvisionJob> job = bigJob(int(state.range(0)));
    for (auto _ : state)
        test::waitTask(registry.saveJob(job));
    state.counters["bytes"] = double(toJsonBytes(job->toJson()).size());
}
BENCHMARK(BM_SaveJob)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runStoreBenchmarks(argc, argv);
}
