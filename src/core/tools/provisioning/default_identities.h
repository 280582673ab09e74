#pragma once

// The settings an endpoint leaves the factory with: its address and MAC.
#include "core/tools/provisioning/provisioning_models.h"

#include <optional>

namespace kelzo::provisioning {

struct DefaultIdentity {
    QString factoryIp;
    std::optional<QString> factoryMac;
    // Every unit has a MAC of its own, which provisioning keeps.
    bool keepsFactoryMac = false;
    bool operator==(const DefaultIdentity &) const = default;
};

class DefaultIdentities
{
public:
    // For lines with one factory address per role, the role alone picks the row.
    static DefaultIdentity forModel(EndpointModel model, DeviceRole role);
    static bool supportsProvisioning(EndpointModel model);
};

} // namespace kelzo::provisioning
