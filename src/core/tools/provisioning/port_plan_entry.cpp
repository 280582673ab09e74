#include "core/tools/provisioning/port_plan_entry.h"

#include "core/tools/provisioning/provisioning_record.h"

namespace kelzo::provisioning {

Json PortPlanEntry::toJson() const
{
    Json out = Json::object();
    out["port"] = port;
    out["role"] = enumName(role);
    if (installerLabel && !installerLabel->trimmed().isEmpty())
        out["installerLabel"] = *installerLabel;
    return out;
}

PortPlanEntry PortPlanEntry::fromJson(const Json &map)
{
    kProvisioningRecord.requireObject(map, "portPlan");
    PortPlanEntry entry;
    entry.port = int(kProvisioningRecord.requireInt(map, "port"));
    entry.role = recordEnum<PortPlanRole>(map, "role").value_or(PortPlanRole::skip);
    entry.installerLabel = kProvisioningRecord.optText(map, "installerLabel");
    return entry;
}

PortPlanEntry PortPlanEntry::copyWith(std::optional<PortPlanRole> newRole, std::optional<QString> newLabel,
                                      bool clearInstallerLabel) const
{
    PortPlanEntry copy = *this;
    if (newRole)
        copy.role = *newRole;
    if (clearInstallerLabel)
        copy.installerLabel.reset();
    else if (newLabel)
        copy.installerLabel = newLabel;
    return copy;
}

QList<PortPlanEntry> PortPlan::defaultPortPlan(int count)
{
    QList<PortPlanEntry> plan;
    for (int port = 1; port <= count; ++port)
        plan.append(PortPlanEntry{port, PortPlanRole::skip, std::nullopt});
    return plan;
}

QList<PortPlanEntry> PortPlan::activePortPlanEntries(const QList<PortPlanEntry> &plan)
{
    QList<PortPlanEntry> out;
    for (const PortPlanEntry &entry : plan)
        if (entry.role != PortPlanRole::skip)
            out.append(entry);
    return out;
}

QList<PortPlanEntry> PortPlan::runPortPlanEntries(const QList<int> &criticalPorts, const QList<PortPlanEntry> &plan,
                                                  bool excludeCritical)
{
    if (!excludeCritical)
        return activePortPlanEntries(plan);
    QList<PortPlanEntry> out;
    for (const PortPlanEntry &entry : plan)
        if (!criticalPorts.contains(entry.port))
            out.append(entry);
    return out;
}

QList<int> PortPlan::isolationPortsForJob(const QList<int> &criticalPorts, int portCount)
{
    QList<int> out;
    for (int port = 1; port <= portCount; ++port)
        if (!criticalPorts.contains(port))
            out.append(port);
    return out;
}

} // namespace kelzo::provisioning
