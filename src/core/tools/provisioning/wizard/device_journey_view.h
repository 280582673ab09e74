#pragma once

// One unit of a provisioning job as the wizard shows it: where it is on its
// way from planned to saved, and the texts its rows print.
#include "core/tools/provisioning/provisioning_models.h"

#include <QString>
#include <optional>

namespace kelzo::provisioning {

class ProvisionJob;

enum class DeviceJourneyStage { planned, provisioning, provisioned, verified, saved, failed };
template <>
struct EnumNames<DeviceJourneyStage> {
    static constexpr std::array<const char *, 6> names{"planned", "provisioning", "provisioned",
                                                       "verified", "saved", "failed"};
};

struct DeviceJourneyView {
    // A switch port; under sequence numbering the device number.
    int port = 0;
    DeviceRole role = DeviceRole::encoder;
    DeviceJourneyStage stage = DeviceJourneyStage::planned;
    int vlan = 1;
    std::optional<int> encoderIndex;
    std::optional<QString> plannedIp;
    std::optional<QString> assignedIp;
    std::optional<QString> assignedMac;
    std::optional<QString> lastError;

    // "Encoder #3": the device number under sequence numbering, else the
    // encoder number, else the port.
    QString roleTitle(bool sequenceNumbering) const;
    // Three digits at least: "007".
    QString vlanLabel() const;
    // The address (assigned, else planned, else "—"), with " → VLAN 012" for
    // encoders of a switch-VLAN-routed job, else with " · " and the MAC when known.
    QString networkSubtitle(const ProvisionJob &job) const;

    bool operator==(const DeviceJourneyView &) const = default;
};

} // namespace kelzo::provisioning
