#pragma once

// Runs one provisioning job against the equipment: port by port it opens the
// port, finds the unit at its factory address, gives it its pool address,
// MAC and channel, restarts it, moves its port to its VLAN and records the
// outcome; it also verifies, saves the switch configuration to boot and
// provisions single bench devices. It owns no screen: the wizard controller
// and the agent tools drive it, pass a listener for its events and, for a
// wizard run, the gates through which the operator answers.
#include "core/tools/provisioning/endpoints/av_endpoint_provisioner.h"
#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/orchestrator_event.h"
#include "core/tools/provisioning/port_provision_step.h"
#include "core/tools/provisioning/verification_pass.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::ip694 {
class Ip694UdpClient;
}

namespace kelzo::provisioning {

class JobRegistry;
class ProvisioningRunGuard;

struct ProvisioningOrchestratorOptions
{
    SwitchApiFactory switchApis;
    EndpointProvisionerFactory endpoints;
    std::chrono::milliseconds settleDelay{1500};
    // Saves the job (JobRegistry::saveJob); none saves nothing.
    std::function<QCoro::Task<>(std::shared_ptr<const ProvisionJob>)> persist;
    // The instance's guard; it outlives the orchestrator's operations.
    ProvisioningRunGuard *guard = nullptr;
    // IpAddressAvailabilityProbe when none.
    IpPoolAllocator::InUseProbe addressProbe;
    // The IP694 client through the stored network-card choice.
    std::function<QCoro::Task<ip694::Ip694UdpClient>()> ip694Client;
    std::chrono::milliseconds ip694AssignWait{6000};
    std::chrono::milliseconds ip694PingInterval{400};

    // The two default factories, the instance's guard, 1500 ms.
    static ProvisioningOrchestratorOptions defaults(ServiceProvider &services, JobRegistry &registry);
};

struct ProvisioningRunGates
{
    std::function<QCoro::Task<FactoryDetectGateResult>(PortProvisionStep, int, int)> waitForFactoryDetect;
    std::function<QCoro::Task<>(PortProvisionStep, int, int)> waitForManualConnect;
    std::function<QCoro::Task<PortContinueAction>(PortProvisionStep, int, int, bool)> waitForPortContinue;
    std::function<bool()> shouldPauseAfterPort;
};

class ProvisioningOrchestrator
{
public:
    // The job is the caller's too; the orchestrator changes it in place.
    ProvisioningOrchestrator(std::shared_ptr<ProvisionJob> job, ProvisioningOrchestratorOptions options);

    // Noticed between the awaited steps; a caller inside a gate completes it too.
    void abort();
    bool abortRequested() const;

    // Ends normally when the run ends, is aborted or loses its switch. A run
    // that is refused (another live run in progress, no switch model, a
    // port count or critical port the switch cannot have, a pool that does
    // not validate) throws before anything is sent. Any other error first
    // re-enables the working ports and leaves the job aborted, then reaches
    // the caller.
    QCoro::Task<> runProvisioning(OrchestratorListener onEvent, ProvisioningRunGates gates = {});
    QCoro::Task<> provisionAdHocDevice(DeviceRole role, OrchestratorListener onEvent,
                                       std::optional<EndpointDetection> preDetected, int deviceIndex,
                                       bool skipManualConnect = false,
                                       std::function<QCoro::Task<>(PortProvisionStep, int, int)> waitForManualConnect = {});
    QCoro::Task<> runVerification(OrchestratorListener onEvent);
    // False when refused: verification not passed, or a switch that cannot
    // save to boot from the application.
    QCoro::Task<bool> saveToBoot(OrchestratorListener onEvent);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
