#pragma once

// Asks every provisioned endpoint again whether it answers at its assigned
// address with its assigned MAC (and channel), and records the answers in
// the registry and the port ledger. Under switch VLAN routing an encoder's
// port is on VLAN 1 while it is examined, and back on its own VLAN after,
// however the check of that entry ends.
#include "core/tools/provisioning/orchestrator_event.h"
#include "core/tools/provisioning/switch/switch_session.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo::provisioning {

class AvEndpointProvisioner;

using EndpointProvisionerFactory = std::function<std::unique_ptr<AvEndpointProvisioner>(EndpointModel, DeviceRole)>;
using OrchestratorListener = std::function<void(const OrchestratorEvent &)>;

class VerificationPass
{
public:
    // The job outlives the pass; the dry-run flag is the job's now.
    VerificationPass(std::shared_ptr<ProvisionJob> job, SwitchApiFactory switchApis, EndpointProvisionerFactory endpoints);

    // True when at least one entry was examined and every examined one
    // passed. An error of the switch or a provisioner ends the pass and
    // reaches the caller; the entries replaced so far stay replaced.
    QCoro::Task<bool> run(OrchestratorListener onEvent, std::function<bool()> isAborted);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
