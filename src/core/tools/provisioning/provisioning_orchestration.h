#pragma once

// The orchestrator's inside, shared by its sources: the state a run works
// on, one run's listener, gates and switch, and the steps a run is made of.
#include "core/tools/provisioning/provisioning_orchestrator.h"

#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/switch/switch_session.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

namespace kelzo::provisioning {

struct ProvisioningOrchestrator::State
{
    std::shared_ptr<ProvisionJob> job;
    ProvisioningOrchestratorOptions options;
    bool abort = false;
};

namespace orchestration {

using StatePtr = std::shared_ptr<ProvisioningOrchestrator::State>;

enum class PortStepNav { next, previous };

// One run, save or verification: the listener, the gates and the switch.
struct Run
{
    StatePtr st;
    OrchestratorListener onEvent;
    ProvisioningRunGates gates;
    SwitchSession session;
    SwitchApi *api = nullptr;

    ProvisionJob &job() const { return *st->job; }
    bool aborted() const { return st->abort; }
    bool automated() const { return job().portIsolationMode == PortIsolationMode::switchAutomated; }
    void report(const OrchestratorEvent &event) const
    {
        if (onEvent)
            onEvent(event);
    }
    void log(const QString &message) const
    {
        job().appendLog(message);
        report(OrchestratorLogEvent{message});
    }
    void setPhase(JobPhase phase) const
    {
        job().phase = phase;
        announce(phase);
    }
    // Events are made here, in plain functions, never as temporaries inside
    // a coroutine's body: the compiler of this platform may destroy those twice.
    template <typename E>
    void signal() const
    {
        report(E{});
    }
    void announce(JobPhase phase) const { report(OrchestratorPhaseChanged{phase}); }
    void portChanged(int port, std::optional<DeviceRole> role) const { report(OrchestratorPortChanged{port, role}); }
    void registryUpdated(const DeviceRegistryEntry &entry) const { report(OrchestratorRegistryUpdated{entry}); }
    void switchLost(const QString &message) const { report(OrchestratorSwitchLost{message}); }
    void awaitingFactoryDetect(const PortProvisionStep &step, int index, int total, const QString &expected) const
    {
        report(OrchestratorAwaitingFactoryDetect{step.port, step.role, index, total, expected,
                                                 job().factoryIpFor(DeviceRole::encoder),
                                                 job().factoryIpFor(DeviceRole::decoder)});
    }
    void awaitingPortContinue(const PortProvisionStep &step, int index, int total, bool succeeded,
                              const DeviceRegistryEntry &entry) const
    {
        report(OrchestratorAwaitingPortContinue{step.port, step.role, index, total, succeeded, entry.assignedIp});
    }
};
using RunPtr = std::shared_ptr<Run>;

struct StepArgs
{
    int index = 1;
    int total = 1;
    bool adHoc = false;
    bool skipManualConnect = false;
    std::optional<EndpointDetection> preDetected;
};

RunPtr makeRun(const StatePtr &st, OrchestratorListener onEvent, ProvisioningRunGates gates = {});
QCoro::Task<> persist(RunPtr run);
QCoro::Task<> pause(std::chrono::milliseconds delay);
QCoro::Task<> switchSettle(RunPtr run, QString message);
QCoro::Task<SwitchApi *> connectIfNeeded(RunPtr run);
QList<int> isolationPorts(const ProvisionJob &job);
QCoro::Task<> isolateNonCriticalPorts(RunPtr run, SwitchApi *api);
QCoro::Task<> reEnableWorkingPorts(RunPtr run, SwitchApi *api);
QCoro::Task<> reIsolatePort(RunPtr run, int port);
QCoro::Task<> abortRun(RunPtr run, QString cause = QString());
void updateRegistryEntry(Run &run, const QString &id, const DeviceRegistryEntry &entry, bool allowInsert = false);
void removePortEntries(ProvisionJob &job, int port);
QCoro::Task<> recordSkippedPort(RunPtr run, const PortProvisionStep &step);
QString lanApplyLogLine(const ProvisionJob &job, const QString &detected, const QString &address, const QString &mac);
QCoro::Task<std::optional<QString>> nextIp694ChannelId(RunPtr run);
QCoro::Task<> waitIp694Assigned(RunPtr run, QString address);
QString simulatedMac(const ProvisionJob &job, const PortProvisionStep &step, const IpPoolAllocator &allocator);
EndpointDetectionTarget targetOf(const PortProvisionStep &step, const std::optional<QString> &channel);
EndpointDetection defaultsDetection(const PortProvisionStep &step, const IpPoolAllocator &allocator);

QCoro::Task<> applyUnit(RunPtr run, PortProvisionStep step, std::optional<EndpointDetection> detection,
                        IpPoolAllocator allocator, bool adHoc, std::shared_ptr<DeviceRegistryEntry> entry);
QCoro::Task<PortStepNav> provisionOneStep(RunPtr run, PortProvisionStep step, StepArgs args);
void checkRunnable(const ProvisionJob &job);
QCoro::Task<> walkPorts(RunPtr run);

} // namespace orchestration

} // namespace kelzo::provisioning
