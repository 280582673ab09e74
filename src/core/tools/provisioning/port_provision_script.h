#pragma once

// Turns a job's port plan into the ordered steps of a run: which role the
// unit on each port has, which address, VLAN and multicast channel it gets
// and which factory identity to expect. Stateless: every call recomputes
// from the job.
#include "core/tools/provisioning/port_plan_entry.h"
#include "core/tools/provisioning/port_provision_step.h"

#include <QList>
#include <optional>

namespace kelzo::provisioning {

class IpPoolAllocator;
class ProvisionJob;

class PortProvisionScript
{
public:
    // The job outlives the script.
    explicit PortProvisionScript(ProvisionJob &job) : m_job(job) {}

    // Switch-automated: every non-critical entry, a skip entry being a port
    // whose role is inferred at detect; manual cabling: the active entries.
    QList<PortPlanEntry> portsForRun() const;
    // Encoders first, then decoders, then the inferred ports, each by port,
    // for the lines whose two roles share one factory address; plan order otherwise.
    QList<PortProvisionStep> buildPortSteps() const;
    std::optional<PortProvisionStep> stepForPort(int port) const;
    int encoderStepCount() const;
    int decoderStepCount() const;
    // Registry entries of encoders, whatever their status.
    static int encoderEntryCount(const ProvisionJob &job);
    static bool assignsMulticast(const ProvisionJob &job, DeviceRole role);
    static int _finalVlanFor(int encoderIndex, const ProvisionJob &job, DeviceRole role);
    // The step re-planned for the role found at factory detect.
    PortProvisionStep resolveInferredRole(const PortProvisionStep &step, DeviceRole role, IpPoolAllocator &allocator) const;
    PortProvisionStep buildAdHocStep(int deviceIndex, std::optional<int> encoderIndex, DeviceRole role) const;

private:
    std::optional<int> slotFor(DeviceRole role, std::optional<int> encoderIndex) const;
    ProvisionJob &m_job;
};

} // namespace kelzo::provisioning
