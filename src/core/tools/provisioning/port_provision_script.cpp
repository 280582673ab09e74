#include "core/tools/provisioning/port_provision_script.h"

#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"

#include <algorithm>

namespace kelzo::provisioning {

QList<PortPlanEntry> PortProvisionScript::portsForRun() const
{
    return PortPlan::runPortPlanEntries(m_job.criticalPorts, m_job.portPlan,
                                        m_job.portIsolationMode == PortIsolationMode::switchAutomated);
}

int PortProvisionScript::encoderEntryCount(const ProvisionJob &job)
{
    return int(std::count_if(job.registry.cbegin(), job.registry.cend(),
                             [](const DeviceRegistryEntry &e) { return e.role == DeviceRole::encoder; }));
}

bool PortProvisionScript::assignsMulticast(const ProvisionJob &job, DeviceRole role)
{
    return Ip681Routing::assignsMulticastChannel(job.routingMode, job.endpointModelFor(role), role);
}

int PortProvisionScript::_finalVlanFor(int encoderIndex, const ProvisionJob &job, DeviceRole role)
{
    if (role == DeviceRole::decoder)
        return 1;
    return Ip681Routing::portVlanAfter(encoderIndex, job.endpointProductLine, job.routingMode);
}

std::optional<int> PortProvisionScript::slotFor(DeviceRole role, std::optional<int> encoderIndex) const
{
    if (!assignsMulticast(m_job, role))
        return std::nullopt;
    if (m_job.routingMode == RoutingMode::switchBasedRouting)
        return 1;
    return encoderIndex;
}

QList<PortProvisionStep> PortProvisionScript::buildPortSteps() const
{
    IpPoolAllocator allocator(m_job);
    QList<PortPlanEntry> entries = portsForRun();
    if (EndpointProductLineExt::requiresEncodersFirstProvisioning(m_job.endpointProductLine))
        std::stable_sort(entries.begin(), entries.end(), [](const PortPlanEntry &a, const PortPlanEntry &b) {
            if (a.role != b.role)
                return int(a.role) < int(b.role);
            return a.port < b.port;
        });
    QList<PortProvisionStep> steps;
    int counter = 0;
    for (const PortPlanEntry &entry : std::as_const(entries)) {
        const bool inferred = entry.role == PortPlanRole::skip;
        const DeviceRole role = entry.role == PortPlanRole::decoder ? DeviceRole::decoder : DeviceRole::encoder;
        if (!inferred && role == DeviceRole::encoder)
            ++counter;
        PortProvisionStep step;
        step.port = entry.port;
        step.role = role;
        step.identity = DefaultIdentities::forModel(m_job.endpointModelFor(role), role);
        if (!inferred) {
            const PortLedgerEntry *ledger = m_job.ledgerEntry(entry.port);
            if (!m_job.dryRun && ledger && PortLedgerEntry::isDone(ledger->status)) {
                const QString assigned = ledger->assignedIp.value_or(QString()).trimmed();
                step.plannedIp = assigned.isEmpty() ? step.identity.factoryIp : assigned;
            } else {
                step.plannedIp = allocator.nextIp(role);
            }
        }
        const bool numbered = !inferred && role == DeviceRole::encoder;
        step.encoderIndex = numbered ? std::optional<int>(counter) : std::nullopt;
        step.finalVlan = _finalVlanFor(inferred ? 0 : counter, m_job, role);
        step.multicastSlot = inferred ? std::nullopt : slotFor(role, counter);
        step.installerLabel = entry.installerLabel;
        step.roleToBeInferred = inferred;
        steps.append(step);
    }
    return steps;
}

std::optional<PortProvisionStep> PortProvisionScript::stepForPort(int port) const
{
    for (const PortProvisionStep &step : buildPortSteps())
        if (step.port == port)
            return step;
    return std::nullopt;
}

int PortProvisionScript::encoderStepCount() const
{
    return int(std::count_if(m_job.portPlan.cbegin(), m_job.portPlan.cend(),
                             [](const PortPlanEntry &e) { return e.role == PortPlanRole::encoder; }));
}

int PortProvisionScript::decoderStepCount() const
{
    return int(std::count_if(m_job.portPlan.cbegin(), m_job.portPlan.cend(),
                             [](const PortPlanEntry &e) { return e.role == PortPlanRole::decoder; }));
}

PortProvisionStep PortProvisionScript::resolveInferredRole(const PortProvisionStep &step, DeviceRole role,
                                                           IpPoolAllocator &allocator) const
{
    std::optional<int> encoderIndex;
    if (role == DeviceRole::encoder)
        encoderIndex = encoderEntryCount(m_job) + 1;
    const DefaultIdentity identity = DefaultIdentities::forModel(m_job.endpointModelFor(role), role);
    const PortLedgerEntry *ledger = m_job.ledgerEntry(step.port);
    QString planned;
    if (m_job.dryRun || !ledger || !PortLedgerEntry::isDone(ledger->status)) {
        planned = !step.plannedIp.trimmed().isEmpty() && role == step.role
                      ? step.plannedIp
                      : allocator.nextIp(role);
    } else {
        const QString assigned = ledger->assignedIp.value_or(QString()).trimmed();
        planned = assigned.isEmpty() ? identity.factoryIp : assigned;
    }
    const int vlan = _finalVlanFor(encoderIndex.value_or(0), m_job, role);
    return step.copyWith(role, planned, vlan, identity, encoderIndex, encoderIndex ? slotFor(role, encoderIndex) : std::nullopt);
}

PortProvisionStep PortProvisionScript::buildAdHocStep(int deviceIndex, std::optional<int> encoderIndex, DeviceRole role) const
{
    std::optional<int> index;
    if (role == DeviceRole::encoder)
        index = encoderIndex ? *encoderIndex : IpPoolAllocator::provisionedCount(m_job) + 1;
    PortProvisionStep step;
    step.port = deviceIndex;
    step.role = role;
    step.encoderIndex = index;
    step.identity = DefaultIdentities::forModel(m_job.endpointModelFor(role), role);
    step.plannedIp = IpPoolAllocator(m_job).peekNextIp(role);
    step.finalVlan = _finalVlanFor(index.value_or(0), m_job, role);
    step.multicastSlot = index ? slotFor(role, index) : std::nullopt;
    return step;
}

} // namespace kelzo::provisioning
