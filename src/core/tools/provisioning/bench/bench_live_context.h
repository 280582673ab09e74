#pragma once

// The live facts of the wizard's bench automation that the bench map shows.
#include "core/tools/provisioning/provisioning_models.h"

#include <QSet>
#include <optional>

namespace kelzo::provisioning {

enum class BenchAutoPhase { idle, polling, detected, partialDetect, provisioning, waitingForSwap, error };

struct BenchLiveContext {
    BenchAutoPhase phase = BenchAutoPhase::idle;
    QSet<DeviceRole> provisioningRoles;
    std::optional<QString> encoderLaneIp;
    std::optional<QString> decoderLaneIp;
    std::optional<QString> pendingEncoderIp;
    std::optional<QString> pendingDecoderIp;
    bool encoderCooling = false;
    bool decoderCooling = false;
    std::optional<DeviceRole> runRole;
    bool inErrorPhase = false;
    bool sweepRunning = false;

    bool isPendingIp(const QString &ip) const { return pendingEncoderIp == ip || pendingDecoderIp == ip; }
    bool operator==(const BenchLiveContext &) const = default;
};

} // namespace kelzo::provisioning
