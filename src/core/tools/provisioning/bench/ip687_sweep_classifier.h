#pragma once

// Compares every swept address with the job's registry and acknowledged bench
// hosts and gives it its disposition.
#include "core/tools/provisioning/bench/ip_pool_sweep_entry.h"
#include "core/tools/provisioning/provision_job.h"

#include <QHash>

namespace kelzo::provisioning {

using SweepIdentities = QHash<QString, std::optional<Ip687DeviceIdentity>>;

class Ip687SweepClassifier
{
public:
    static QList<IpPoolSweepEntry> apply(const QList<IpPoolSweepEntry> &entries, const ProvisionJob &job,
                                         const SweepIdentities &identities = {});
};

} // namespace kelzo::provisioning
