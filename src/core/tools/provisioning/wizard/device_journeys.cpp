#include "core/tools/provisioning/wizard/device_journeys.h"

#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/provision_job.h"
#include "platform/kelzo_exception.h"

#include <QHash>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

DeviceJourneyStage stageOf(ProvisioningStatus status, bool savedToBoot)
{
    switch (status) {
    case ProvisioningStatus::provisioning:
        return DeviceJourneyStage::provisioning;
    case ProvisioningStatus::provisioned:
        return DeviceJourneyStage::provisioned;
    case ProvisioningStatus::verified:
        return savedToBoot ? DeviceJourneyStage::saved : DeviceJourneyStage::verified;
    case ProvisioningStatus::failed:
        return DeviceJourneyStage::failed;
    case ProvisioningStatus::pending:
    case ProvisioningStatus::reset:
    case ProvisioningStatus::skipped:
        break;
    }
    return DeviceJourneyStage::planned;
}

const DeviceRegistryEntry *latestEntryOf(const ProvisionJob &job, int port)
{
    for (auto it = job.registry.crbegin(); it != job.registry.crend(); ++it)
        if (it->port == port)
            return &*it;
    return nullptr;
}

} // namespace

QList<DeviceJourneyView> DeviceJourneys::build(const ProvisionJob &job, std::optional<int> activePort, bool isRunning)
{
    const QList<PortPlanEntry> active = PortPlan::activePortPlanEntries(job.portPlan);
    if (active.isEmpty())
        return fromRegistry(job);
    QHash<int, PortProvisionStep> steps;
    try {
        // The script only reads the job.
        PortProvisionScript script(const_cast<ProvisionJob &>(job));
        for (const PortProvisionStep &step : script.buildPortSteps())
            steps.insert(step.port, step);
    } catch (const KelzoException &) {
        // A pool too small (or not yet a pool) for the plan: what the registry knows still shows.
        return fromRegistry(job);
    }
    QList<DeviceJourneyView> out;
    for (const PortPlanEntry &entry : active) {
        const auto step = steps.constFind(entry.port);
        if (step == steps.cend())
            continue;
        DeviceJourneyView view;
        view.port = entry.port;
        view.role = step->role;
        if (!step->plannedIp.isEmpty())
            view.plannedIp = step->plannedIp;
        if (const DeviceRegistryEntry *registered = latestEntryOf(job, entry.port)) {
            view.stage = stageOf(registered->status, job.savedToBoot);
            view.vlan = registered->vlanAfter;
            view.encoderIndex = registered->encoderIndex;
            view.assignedIp = registered->assignedIp;
            view.assignedMac = registered->assignedMac;
            view.lastError = registered->lastError;
        } else {
            view.stage = isRunning && activePort == entry.port ? DeviceJourneyStage::provisioning
                                                               : DeviceJourneyStage::planned;
            view.vlan = step->finalVlan;
            view.encoderIndex = step->encoderIndex;
        }
        out.append(view);
    }
    return out;
}

QList<DeviceJourneyView> DeviceJourneys::fromRegistry(const ProvisionJob &job)
{
    QList<DeviceRegistryEntry> sorted = job.registry;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DeviceRegistryEntry &a, const DeviceRegistryEntry &b) {
        if (a.role != b.role)
            return a.role == DeviceRole::encoder;
        return a.port < b.port;
    });
    QList<DeviceJourneyView> out;
    for (const DeviceRegistryEntry &entry : sorted) {
        DeviceJourneyView view;
        view.port = entry.port;
        view.role = entry.role;
        view.stage = stageOf(entry.status, job.savedToBoot);
        view.vlan = entry.vlanAfter;
        view.encoderIndex = entry.encoderIndex;
        view.assignedIp = entry.assignedIp;
        view.assignedMac = entry.assignedMac;
        view.lastError = entry.lastError;
        out.append(view);
    }
    return out;
}

QMap<DeviceJourneyStage, int> DeviceJourneys::countByStage(const QList<DeviceJourneyView> &journeys)
{
    QMap<DeviceJourneyStage, int> counts;
    for (int i = 0; i < int(EnumNames<DeviceJourneyStage>::names.size()); ++i)
        counts.insert(DeviceJourneyStage(i), 0);
    for (const DeviceJourneyView &journey : journeys)
        ++counts[journey.stage];
    return counts;
}

} // namespace kelzo::provisioning
