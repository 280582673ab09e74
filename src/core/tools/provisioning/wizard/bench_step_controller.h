#pragma once

// The wizard's bench automation: bench auto and its two lanes, the wait for
// a unit at its new address and the settle pause after it, and the
// operator's single bench provisions with the device numbers they share. It
// announces its changes with the wizard's changed().
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/bench/bench_live_context.h"
#include "core/tools/provisioning/endpoints/endpoint_values.h"
#include "core/tools/provisioning/orchestrator_event.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/wizard_step_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo {
class SignalLatch;
}

namespace kelzo::provisioning {

class ProvisioningOrchestrator;

class BenchStepController : public WizardStepController
{
    Q_OBJECT
public:
    // The host outlives the step.
    explicit BenchStepController(WizardStepHost &wizard, QObject *parent = nullptr);
    ~BenchStepController() override;


    bool benchAutoActive() const { return m_benchAutoActive; }
    BenchAutoPhase benchAutoPhase() const { return m_benchAutoPhase; }
    const QSet<DeviceRole> &benchBusyRoles() const { return m_benchBusyRoles; }
    int benchDeviceIndexSeq() const { return m_benchDeviceIndexSeq; }
    int benchGeneration() const { return m_benchGeneration; }
    bool isBenchProvisioning() const;
    const std::optional<QString> &benchAutoStatusLine() const { return m_benchAutoStatusLine; }
    const std::optional<QString> &benchAutoError() const { return m_benchAutoError; }
    const std::optional<QString> &benchAwaitedIp(DeviceRole role) const { return _lane(role).awaitedIp; }
    const std::optional<QString> &benchWorkingIp(DeviceRole role) const { return _lane(role).workingIp; }
    bool benchCooling(DeviceRole role) const { return _lane(role).cooling; }
    // The lane rests after a unit before it may take the next one.
    bool benchSettling(DeviceRole role) const;
    bool usesAdHocManualProvisioning() const;
    bool usesAdHocPairProvisioning() const;
    bool usesIp694MacBench() const;
    bool usesBenchAuto() const;
    bool benchStallLooksStuck() const;
    std::optional<QString> benchStallHint() const;
    // The bench map's live input.
    BenchLiveContext benchLiveContext() const;

    // True exactly when a running subnet sweep was cancelled for it.
    bool startBenchAuto();
    void stopBenchAuto();
    void clearBenchAutoError();
    bool resumeBenchAutoAfterError();
    // The operator's provision of the next bench device; its failures reach the caller.
    QCoro::Task<void> provisionAdHocDevice(DeviceRole role);

    // --- for the wizard ---
    // The next bench device number follows the job's registry.
    void seedDeviceNumbersFromRegistry();
    // The wizard closes: bench auto ends where it stands.
    void haltAutoForClose() { m_benchAutoActive = false; }
    // The wizard closes: the lanes' provisions stop.
    void abortLanes();
    // A new job: device numbers start again and the last error is gone.
    void forgetForNewJob();
    void forgetAutoError() { m_benchAutoError.reset(); }

    // --- for the sweep ---
    // The next bench device number; reservations wait for each other.
    QCoro::Task<int> reserveDeviceNumber();
    // A unit adopted from the sweep: no lane waits for it at that address any more.
    void forgetAwaitedIp(const QString &ip);

    // --- for the IP694 channel bench, which works through the decoder lane ---
    // Held by a bench loop for as long as its frame lives, so that a Stop can be
    // seen to have ended it.
    class BenchLoopScope
    {
    public:
        explicit BenchLoopScope(BenchStepController *bench);
        ~BenchLoopScope();
        BenchLoopScope(const BenchLoopScope &) = delete;
        BenchLoopScope &operator=(const BenchLoopScope &) = delete;

    private:
        QPointer<BenchStepController> m_bench;
    };
    bool benchLoopCurrent(int generation) const;
    void setAutoPhase(BenchAutoPhase phase) { m_benchAutoPhase = phase; }
    void setAutoStatusLine(const QString &line) { m_benchAutoStatusLine = line; }
    // The phase that the lanes' state gives.
    void syncAutoPhase();
    // The next poll's wait, longer after each pass that found nothing.
    std::chrono::milliseconds nextPollDelay();
    // A lane takes a unit at that address, or is done with it.
    void beginLaneWork(DeviceRole role, const QString &ip);
    void endLaneWork(DeviceRole role);
    QCoro::Task<void> runLaneProvision(bool preview, QString factoryIp, DeviceRole role,
                                       std::optional<BenchFactorySettings> settings);

private:
    friend class AvBulkProvisionControllerTestAccess;

    struct BenchLane {
        std::optional<QString> awaitedIp;
        bool cooling = false;
        std::optional<QString> workingIp;
        std::optional<qint64> settleUntil_ms;
        bool confirmInFlight = false;
    };

    BenchLane &_lane(DeviceRole role) { return role == DeviceRole::encoder ? m_encoderLane : m_decoderLane; }
    const BenchLane &_lane(DeviceRole role) const
    {
        return role == DeviceRole::encoder ? m_encoderLane : m_decoderLane;
    }
    std::shared_ptr<ProvisioningOrchestrator> &_benchOrchestrator(DeviceRole role)
    {
        return role == DeviceRole::encoder ? m_encoderBenchOrchestrator : m_decoderBenchOrchestrator;
    }
    bool _benchLaneReady(DeviceRole role) const { return !_lane(role).cooling && !benchSettling(role); }
    bool _anyLaneCooling() const { return m_encoderLane.cooling || m_decoderLane.cooling; }
    QCoro::Task<void> _benchAutoLoop(int generation);
    void _onBenchOrchestratorEvent(DeviceRole role, const OrchestratorEvent &event);
    QCoro::Task<void> _pruneFailedEntriesForRole(DeviceRole role);
    QCoro::Task<void> _recordBenchError(QString message, std::optional<DeviceRole> role, bool stopAuto = false);
    void _noteBenchStallWatch();
    void _refreshBenchAutoStatusLine();
    QString _benchIdleStatusLine() const;
    void _clearBenchLiveOverlay();
    void _clearBenchLaneSettle(DeviceRole role);
    std::optional<DeviceRegistryEntry> _latestRegistryEntryForRole(DeviceRole role) const;
    QCoro::Task<BenchFactoryProbe> _probeFactoryRoles(bool encoder, bool decoder);
    QCoro::Task<std::optional<BenchFactorySettings>> _enrichFactorySettings(BenchFactorySettings settings);

    // Confirmation at the new address and the settle pause.
    void _beginBenchCoolingAndConfirm(DeviceRole role, const QString &ip);
    void _beginBenchSettleWithoutConfirm(DeviceRole role, const QString &ip);
    void _scheduleBenchConfirm(const QString &ip);
    QCoro::Task<void> _benchConfirmAssignedIp(QString ip);
    QCoro::Task<std::optional<BenchFactorySettings>> _readAssignedForConfirm(QString ip);
    void _finishBenchConfirmSuccess(const QString &ip);
    void _clearCoolingForAssignedIp(const QString &ip);
    void _markAssignedIpConfirmFailed(const QString &ip);
    std::optional<DeviceRole> _roleForAssignedIp(const QString &ip) const;
    std::optional<QString> _expectedMacForAssignedIp(const QString &ip) const;
    static QString _normalizeMac(const QString &mac);

    // Ad-hoc provisioning and the bench device numbers.
    QCoro::Task<void> _provisionAdHocBenchDeviceManual(DeviceRole role);
    QCoro::Task<void> _runAdHocDeviceProvision(bool awaitManualConnect, DeviceRole role,
                                               std::optional<EndpointDetection> preDetected);

    std::shared_ptr<ProvisioningOrchestrator> m_encoderBenchOrchestrator;
    std::shared_ptr<ProvisioningOrchestrator> m_decoderBenchOrchestrator;
    bool m_benchAutoActive = false;
    BenchAutoPhase m_benchAutoPhase = BenchAutoPhase::idle;
    std::optional<QString> m_benchAutoStatusLine;
    std::optional<QString> m_benchAutoError;
    QSet<DeviceRole> m_benchBusyRoles;
    int m_benchGeneration = 0;
    int m_benchLoopsRunning = 0;
    int m_benchDeviceIndexSeq = 0;
    // isRunning belongs to an operator's single provision, not a run.
    bool m_adHocProvisionRunning = false;
    BenchLane m_encoderLane;
    BenchLane m_decoderLane;
    int m_benchPollBackoffStep = 0;
    std::optional<qint64> m_benchStallSince_ms;
    // The last reservation on the bench chain; the next one waits for it.
    std::shared_ptr<SignalLatch> m_benchJobSerialTail;
};

} // namespace kelzo::provisioning
