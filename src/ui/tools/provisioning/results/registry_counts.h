#pragma once

// The counts of a job's registry that the Verify and Commit steps show.
#include "core/tools/provisioning/device_registry_entry.h"

#include <QList>

namespace kelzo::provisioning {

struct RegistryCounts {
    int verified = 0;
    // Provisioned or verified.
    int provisioned = 0;
    int failed = 0;
    int total = 0;

    static RegistryCounts of(const QList<DeviceRegistryEntry> &registry)
    {
        RegistryCounts c;
        for (const DeviceRegistryEntry &e : registry) {
            ++c.total;
            if (e.status == ProvisioningStatus::verified)
                ++c.verified;
            if (e.status == ProvisioningStatus::verified || e.status == ProvisioningStatus::provisioned)
                ++c.provisioned;
            if (e.status == ProvisioningStatus::failed)
                ++c.failed;
        }
        return c;
    }
};

} // namespace kelzo::provisioning
