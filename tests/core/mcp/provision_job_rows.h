#pragma once

// The six-port KV-735 job that the agent's provisioning tests run: ports 1–4
// alternate encoder and decoder, 5 and 6 are critical.
#include "core/tools/provisioning/provision_job.h"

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

} // namespace kelzo::test
