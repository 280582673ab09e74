#include "core/tools/provisioning/port_provision_step.h"

#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"

namespace kelzo::provisioning {

PortProvisionStep PortProvisionStep::copyWith(DeviceRole newRole, QString newPlannedIp, int newFinalVlan,
                                              DefaultIdentity newIdentity, std::optional<int> newEncoderIndex,
                                              std::optional<int> newMulticastSlot) const
{
    PortProvisionStep out = *this;
    out.role = newRole;
    out.plannedIp = std::move(newPlannedIp);
    out.finalVlan = newFinalVlan;
    out.identity = std::move(newIdentity);
    out.encoderIndex = newEncoderIndex;
    out.multicastSlot = newMulticastSlot;
    out.roleToBeInferred = false;
    return out;
}

bool PortProvisionStep::needsSwitchVlanMove(const ProvisionJob &job) const
{
    return Ip681Routing::usesSwitchVlanRouting(job.endpointProductLine, job.routingMode) && role == DeviceRole::encoder &&
           finalVlan != 1;
}

} // namespace kelzo::provisioning
