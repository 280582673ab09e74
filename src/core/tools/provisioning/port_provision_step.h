#pragma once

// One port of a run: the role of the unit on it, the address, VLAN and
// multicast channel it gets, and the factory identity to expect there.
#include "core/tools/provisioning/default_identities.h"
#include "core/tools/provisioning/provisioning_models.h"

#include <optional>

namespace kelzo::provisioning {

class ProvisionJob;

struct PortProvisionStep {
    // For an ad hoc device its device index.
    int port = 0;
    DeviceRole role = DeviceRole::encoder;
    // Encoders only: the encoder's 1-based number in the run.
    std::optional<int> encoderIndex;
    // Empty while the role is to be inferred.
    QString plannedIp;
    int finalVlan = 1;
    DefaultIdentity identity;
    std::optional<int> multicastSlot;
    std::optional<QString> installerLabel;
    bool roleToBeInferred = false;

    // Same port and label; never inferred.
    PortProvisionStep copyWith(DeviceRole newRole, QString newPlannedIp, int newFinalVlan, DefaultIdentity newIdentity,
                               std::optional<int> newEncoderIndex, std::optional<int> newMulticastSlot) const;
    bool needsSwitchVlanMove(const ProvisionJob &job) const;
    bool operator==(const PortProvisionStep &) const = default;
};

} // namespace kelzo::provisioning
