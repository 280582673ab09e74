#pragma once

// The wizard's run over the port plan: its start and abort, the gates it
// stops at (the operator's cabling, the factory-address detection, the
// choice after a port) with the preview's simulated detection, what the
// run is at, and its results. It announces its changes with the wizard's
// changed().
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/orchestrator_event.h"
#include "core/tools/provisioning/port_provision_step.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"
#include "core/tools/provisioning/wizard/gate_answer.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

namespace kelzo::provisioning {

struct ProvisioningRunGates;

class RunStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit RunStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~RunStepController() override;


    const std::optional<QString> &switchLostMessage() const { return m_switchLostMessage; }
    std::optional<int> activePort() const { return m_activePort; }
    std::optional<DeviceRole> activeRole() const { return m_activeRole; }
    // Outside a run, no more than the job's registry still holds finished: a
    // plan changed since (a new switch model, other roles) dropped the
    // entries of its ports, and their progress goes with them.
    int completedCount() const;
    bool awaitingManualConnect() const { return m_awaitingManualConnect; }
    bool awaitingFactoryDetect() const { return m_awaitingFactoryDetect; }
    bool awaitingPortContinue() const { return m_awaitingPortContinue; }
    bool manualTargeting() const { return m_manualTargeting; }
    bool manualConnectIsPair() const { return m_manualConnectIsPair; }
    std::optional<int> manualConnectPort() const { return m_manualConnectPort; }
    std::optional<DeviceRole> manualConnectRole() const { return m_manualConnectRole; }
    int manualConnectIndex() const { return m_manualConnectIndex; }
    int manualConnectTotal() const { return m_manualConnectTotal; }
    std::optional<int> gatePort() const { return m_gatePort; }
    std::optional<DeviceRole> gateRole() const { return m_gateRole; }
    int gateIndex() const { return m_gateIndex; }
    int gateTotal() const { return m_gateTotal; }
    const std::optional<QString> &gateExpectedIp() const { return m_gateExpectedIp; }
    const std::optional<QString> &gateEncoderFactoryIp() const { return m_gateEncoderFactoryIp; }
    const std::optional<QString> &gateDecoderFactoryIp() const { return m_gateDecoderFactoryIp; }
    const std::optional<QString> &gateMessage() const { return m_gateMessage; }
    const std::optional<QString> &gateSightingNote() const { return m_gateSightingNote; }
    const std::optional<QString> &gateAssignedIp() const { return m_gateAssignedIp; }
    int factoryDetectGeneration() const { return m_factoryDetectGeneration; }
    // Whole seconds left on the preview's simulated detection, none without one.
    std::optional<int> previewAutoSecondsRemaining() const;

    // Ends when the run ends; a failed run's error reaches the caller.
    QCoro::Task<void> startProvisioning();
    QCoro::Task<void> abortProvisioning();
    // For leaving the wizard during a run: waits a bounded time for the run to stop.
    QCoro::Task<void> abortProvisioningAndWait();
    void confirmManualPhysicalConnect();
    QCoro::Task<void> preparePreviewAdvanceTowardVerify();
    int runTotalCount() const;
    QString provisionResultsSummary() const;
    bool shouldConfirmProvisionResults() const;
    QCoro::Task<void> acknowledgeProvisionResults();
    // The manual controls at the gates.
    QCoro::Task<void> resumeFactoryDetectAuto();
    void nextSwitchPort();
    void previousSwitchPort();

    // --- for the wizard and bench work ---
    // What the orchestrator of a run, a verification or a bench provision reports.
    void takeOrchestratorEvent(const OrchestratorEvent &event);
    // The wizard closes: every gate is answered and the countdown stops.
    void closeGates();
    // The run's counters as the job's registry has them; no port is active.
    void resetProgress(int completed);
    // A new job: nothing of the last run's progress or switch loss remains.
    void forgetForNewJob();
    // An operator's single bench provision shows as the run's active role.
    void showBenchProvision(DeviceRole role);
    void clearActivePort();
    // The cabling gate, for the run and for a single bench provision.
    QCoro::Task<void> waitForManualConnect(PortProvisionStep step, int index, int total, bool isPair);

private:
    ProvisioningRunGates _runGates();
    QCoro::Task<FactoryDetectGateResult> _waitForFactoryDetect(PortProvisionStep step, int index, int total);
    QCoro::Task<PortContinueAction> _waitForPortContinue(PortProvisionStep step, int index, int total, bool succeeded);
    QCoro::Task<void> _factoryDetectPollLoop(int generation, std::shared_ptr<GateAnswer<FactoryDetectGateResult>> answer);
    void _takeFactoryProbeAtGate(const BenchFactoryProbe &probe, GateAnswer<FactoryDetectGateResult> &answer);
    QString _gateWatchingText() const;
    void _armPreviewFactoryDetectTimer(const std::optional<PortProvisionStep> &step, int index);
    void _previewAutoTick();
    void _cancelPreviewAutoTimer();
    bool _answerFactoryDetect(FactoryDetectGateResult result);
    bool _answerPortContinue(PortContinueAction action);
    void _answerManualConnect();
    // Nothing may remain open behind a factory address but the gate's port.
    bool _onlyGatePortOpen(int port) const;

    std::optional<QString> m_switchLostMessage;
    std::optional<int> m_activePort;
    std::optional<DeviceRole> m_activeRole;
    int m_completedCount = 0;
    bool m_awaitingManualConnect = false;
    bool m_awaitingFactoryDetect = false;
    bool m_awaitingPortContinue = false;
    bool m_manualTargeting = false;
    bool m_manualConnectIsPair = false;
    std::optional<int> m_manualConnectPort;
    std::optional<DeviceRole> m_manualConnectRole;
    int m_manualConnectIndex = 0;
    int m_manualConnectTotal = 0;
    std::optional<int> m_gatePort;
    std::optional<DeviceRole> m_gateRole;
    int m_gateIndex = 0;
    int m_gateTotal = 0;
    std::optional<QString> m_gateExpectedIp;
    std::optional<QString> m_gateEncoderFactoryIp;
    std::optional<QString> m_gateDecoderFactoryIp;
    std::optional<QString> m_gateMessage;
    std::optional<QString> m_gateSightingNote;
    std::optional<QString> m_gateAssignedIp;
    // The step of the open factory-detect gate, for a restarted preview countdown.
    std::optional<PortProvisionStep> m_gateStep;
    std::shared_ptr<GateAnswer<bool>> m_manualConnectAnswer;
    std::shared_ptr<GateAnswer<FactoryDetectGateResult>> m_factoryDetectAnswer;
    std::shared_ptr<GateAnswer<PortContinueAction>> m_portContinueAnswer;
    int m_factoryDetectGeneration = 0;
    QTimer *m_previewAutoTimer = nullptr;
    std::optional<QDeadlineTimer> m_previewAutoDeadline;
    DeviceRole m_previewAutoRole = DeviceRole::encoder;
    QString m_previewAutoIp;
    // A switch-lost event or a failure was seen in the run in progress.
    bool m_runFailed = false;
};

} // namespace kelzo::provisioning
