#pragma once

// What the agent's provisioning tests run: a six-port KV-735 job, ports 1–4
// alternate encoder and decoder, 5 and 6 are critical.
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "peers/provisioning/recording_endpoints.h"

#include <array>

namespace kelzo::test {

inline provisioning::ProvisionJob sixPortJob(const QString &id, const QString &switchIp, const QString &password,
                                             const std::array<QString, 4> &pools)
{
    using namespace kelzo::provisioning;
    ProvisionJob job(id, SwitchModel::kv735, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::switchAutomated;
    job.switchIp = switchIp;
    job.switchPassword = password;
    job.portCount = 6;
    job.criticalPorts = {5, 6};
    job.portPlan = PortPlan::defaultPortPlan(6);
    for (int i = 0; i < 4; ++i)
        job.portPlan[i].role = i % 2 == 0 ? PortPlanRole::encoder : PortPlanRole::decoder;
    job.ipPools = IpPoolConfig::of(pools);
    job.dryRun = false;
    job.macSalt = 0;
    return job;
}

// What the orchestrator is made with when the switch and the units are in
// memory: no waits, no address in use, saves through the registry.
inline provisioning::ProvisioningOrchestratorOptions inMemoryOptions(provisioning::SwitchApiFactory switchApis,
                                                                     RecordingEndpoints &units,
                                                                     provisioning::ProvisioningRunGuard &guard,
                                                                     provisioning::JobRegistry &registry)
{
    provisioning::ProvisioningOrchestratorOptions o;
    o.switchApis = std::move(switchApis);
    o.endpoints = units.factory();
    o.settleDelay = std::chrono::milliseconds(0);
    o.guard = &guard;
    o.addressProbe = [](QString) -> QCoro::Task<bool> { co_return false; };
    o.persist = [&registry](std::shared_ptr<const provisioning::ProvisionJob> job) { return registry.saveJob(std::move(job)); };
    return o;
}

} // namespace kelzo::test
