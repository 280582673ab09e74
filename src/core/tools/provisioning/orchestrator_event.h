#pragma once

// What a provisioning run reports to its caller, in the order it happens,
// and what the caller's gates answer. Plain immutable records.
#include "core/tools/provisioning/device_registry_entry.h"
#include "core/tools/provisioning/endpoints/endpoint_values.h"
#include "core/tools/provisioning/provision_job.h"

#include <optional>
#include <variant>

namespace kelzo::provisioning {

struct OrchestratorLogEvent {
    QString message;
};
struct OrchestratorPhaseChanged {
    JobPhase phase;
};
struct OrchestratorPortChanged {
    int port;
    // None while the port's role is still to be inferred.
    std::optional<DeviceRole> role;
};
struct OrchestratorRegistryUpdated {
    DeviceRegistryEntry entry;
};
struct OrchestratorAwaitingFactoryDetect {
    int port;
    DeviceRole role;
    int index;
    int total;
    // Empty while the role is to be inferred.
    QString expectedFactoryIp;
    QString encoderFactoryIp;
    QString decoderFactoryIp;
};
struct OrchestratorAwaitingManualConnect {
};
struct OrchestratorAwaitingPortContinue {
    int port;
    DeviceRole role;
    int index;
    int total;
    bool succeeded;
    std::optional<QString> assignedIp;
};
struct OrchestratorSwitchLost {
    QString message;
};
struct OrchestratorErrorEvent {
};
struct OrchestratorAborted {
};
struct OrchestratorCompleted {
};

using OrchestratorEvent =
    std::variant<OrchestratorLogEvent, OrchestratorPhaseChanged, OrchestratorPortChanged, OrchestratorRegistryUpdated,
                 OrchestratorAwaitingFactoryDetect, OrchestratorAwaitingManualConnect, OrchestratorAwaitingPortContinue,
                 OrchestratorSwitchLost, OrchestratorErrorEvent, OrchestratorAborted, OrchestratorCompleted>;

// A unit answered at a factory address; its role may differ from the planned one.
struct FactoryDetectHit {
    EndpointDetection detection;
};
struct FactoryDetectSkipped {
};
struct FactoryDetectGoPrevious {
};
using FactoryDetectGateResult = std::variant<FactoryDetectHit, FactoryDetectSkipped, FactoryDetectGoPrevious>;

enum class PortContinueAction { next, previous, resumeAuto };

} // namespace kelzo::provisioning
