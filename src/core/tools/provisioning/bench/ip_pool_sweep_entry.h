#pragma once

// One swept address of the bench.
#include "core/tools/provisioning/bench/ip687_device_identity.h"
#include "core/tools/provisioning/device_registry_entry.h"

namespace kelzo::provisioning {

struct IpPoolSweepEntry {
    QString ip;
    IpPoolSweepZone zone = IpPoolSweepZone::encoderPool;
    bool alive = false;
    std::optional<int> latencyMs;
    std::optional<DeviceRole> registryRole;
    std::optional<ProvisioningStatus> registryStatus;
    SweepHostDisposition disposition = SweepHostDisposition::dead;
    std::optional<Ip687DeviceIdentity> identity;
    std::optional<QString> linkedRegistryId;

    bool needsAction() const;
    bool operator==(const IpPoolSweepEntry &) const = default;
};

} // namespace kelzo::provisioning
