#pragma once

// Builds the bench map from the job, the bench automation's live facts and
// the last sweep; a pure function of the three.
#include "core/tools/provisioning/bench/bench_subnet_map_model.h"
#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"
#include "core/tools/provisioning/provision_job.h"

namespace kelzo::provisioning {

class BenchLiveMapBuilder
{
public:
    static BenchSubnetMapModel build(const ProvisionJob &job, const BenchLiveContext &context,
                                     const std::optional<IpPoolSweepResult> &lastSweep);
};

} // namespace kelzo::provisioning
