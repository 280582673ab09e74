#pragma once

// The bulk-provisioning wizard: the job being planned and run, the order of
// its steps and the step it is at, resuming a saved job, saving it, and the
// run guard (whether a run holds the job, the orchestrator every step runs
// through). Each step is a controller of its own, made and owned here; every
// change ends in changed(), at once, throttled to one per 75 ms, or once at
// the end of a batch edit, and each step passes it on as its own.
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class BenchStepController;
class CommitStepController;
class Ip694BenchStepController;
class IsolationStepController;
class ProvisioningOrchestrator;
class ReviewStepController;
class RunStepController;
class SetupStepController;
class SweepStepController;
class SwitchSession;

class AvBulkProvisionController : public AvBulkProvisionWizard
{
    Q_OBJECT
public:
    static constexpr int kThrottle_ms = 75;
    static constexpr int kIsolationSettle_ms = 500;

    explicit AvBulkProvisionController(AvBulkProvisionServices services, QObject *parent = nullptr);
    ~AvBulkProvisionController() override;

    const ProvisionJob &job() const override { return *m_job; }
    int step() const override { return m_step; }
    bool isRunning() const override { return m_isRunning; }
    bool abortRequested() const override { return m_abortRequested; }
    bool isDisposed() const override { return m_isDisposed; }
    bool isInitialized() const override { return m_isInitialized; }
    bool resumePending() const override { return m_resumePending; }
    int persistEpoch() const { return *m_persistEpoch; }
    const std::optional<QString> &jobSaveError() const override { return m_jobSaveError; }
    const std::optional<QString> &switchPasswordNotice() const override { return m_switchPasswordNotice; }
    const std::optional<QString> &isolationRestoreNotice() const override { return m_isolationRestoreNotice; }

    const QList<DeviceJourneyView> &deviceJourneys() override;
    const QMap<DeviceJourneyStage, int> &journeyStageCounts() override;

    QCoro::Task<void> initialize() override;
    void dispose() override;
    void dismissIsolationRestoreNotice() override;

    bool validateStep(int rawStep) const override;
    QString validationHint(int rawStep) const override;
    QStringList poolCapacityIssues() const override;
    void goToStep(int rawStep) override;
    QCoro::Task<void> prepareLeaveRunStep() override;

    bool needsSwitchSetup() const override;
    bool usesManualCabling() const override;
    bool switchPortControlAvailable() const override;
    bool canContinueFromCurrentStep() const override;
    bool blocksWizardExit() const override;
    bool isProvisionWriteInFlight() const override;
    bool showPortReviewCard() const override;
    bool isSetupLocked() const override;

    void confirmResume() override;
    QCoro::Task<void> declineResumeAndStartNew() override;
    QCoro::Task<void> startNewJob() override;

    bool isRegistryMutationBlocked() const override;

    AvBulkProvisionController &controller() override { return *this; }

private:
    // Tests set the state that later operations own; the steps share the job and the notification.
    friend class AvBulkProvisionControllerTestAccess;
    friend class CommitStepController;
    friend class SetupStepController;
    friend class Ip694BenchStepController;
    friend class IsolationStepController;
    friend class ReviewStepController;
    friend class BenchStepController;
    friend class RunStepController;
    friend class SweepStepController;
    friend class WizardStepController;

    // Notification.
    void _notifyNow();
    void _notifyThrottled();
    void _flushNotify();
    // Runs a job edit with notifications held back, touches the job, then notifies once.
    void _batchEdit(const std::function<void(ProvisionJob &)> &action);
    void _invalidateJourneyCache() { m_journeyCacheValid = false; }
    void _rebuildJourneyCache();

    // Saving.
    QCoro::Task<void> _saveJob();
    QCoro::Task<void> _persistJob();
    void _persistJobUnawaited();
    QCoro::Task<void> _runSave(std::function<bool()> stillCurrent, int epoch);
    // The outcome goes to the wizard while it lives; the error when the job was not written.
    static QCoro::Task<std::optional<QString>> _saveRecorded(QPointer<AvBulkProvisionController> self,
                                                             AvBulkProvisionJobStore jobs,
                                                             std::shared_ptr<const ProvisionJob> job,
                                                             std::function<bool()> stillCurrent, int epoch);
    // `passwordProblem`: the job was saved, its switch password was not kept.
    void _recordSaveOutcome(int epoch, const std::optional<QString> &error,
                            const std::optional<QString> &passwordProblem = std::nullopt);
    void _notePasswordProblem(const QString &problem);
    static QCoro::Task<void> _restoreWorkingPortsInBackground(std::shared_ptr<ProvisionJob> job,
                                                              std::shared_ptr<SwitchSession> session, bool restore,
                                                              AvBulkProvisionJobStore jobs, int generation);

    // The orchestrator and the factory addresses, for every step.
    std::shared_ptr<ProvisioningOrchestrator> _createOrchestrator();
    // Without its own hold of the run guard when the caller holds it.
    std::shared_ptr<ProvisioningOrchestrator> _newOrchestrator(bool ownGuardHold = true);
    OrchestratorListener _orchestratorListener();
    static QCoro::Task<> _saveForRun(QPointer<AvBulkProvisionController> self, AvBulkProvisionJobStore jobs,
                                     std::shared_ptr<int> epoch, int captured, std::shared_ptr<const ProvisionJob> job);
    std::optional<DeviceRole> _roleForPort(int port) const;
    void _recordFactorySightingsFromProbe(int port, const BenchFactoryProbe &probe, bool inferred,
                                          std::optional<DeviceRole> role);
    QCoro::Task<BenchFactoryProbe> _probeFactories();
    QCoro::Task<void> _pause(std::chrono::milliseconds delay);
    // Clears the saved job; a failure is kept for the screen in jobSaveError.
    QCoro::Task<void> _clearSavedJob();
    // Probes the factory addresses every factoryPoll while `alive()` holds and
    // hands each probe that answered to `take`; a probe or a take that throws
    // is one pass that saw nothing.
    QCoro::Task<void> _pollFactoriesWhile(std::function<bool()> alive,
                                          std::function<void(const BenchFactoryProbe &)> take);

    int _maxRegistryDeviceIndex() const;

    // Run progress.
    void _discardDryRunProgress(ProvisionJob &job);
    void _syncRunProgressFromJob();
    void _sanitizeInterruptedRegistry();
    void _syncVerificationPassedFromRegistry();
    QList<int> _workingPorts() const;

    AvBulkProvisionServices m_services;
    std::shared_ptr<scanner::ScannerNotifyClock> m_clock;

    std::shared_ptr<ProvisionJob> m_job;
    int m_step = 0;
    bool m_isRunning = false;
    bool m_abortRequested = false;
    std::shared_ptr<ProvisioningOrchestrator> m_orchestrator;
    std::optional<qint64> m_lastNotifyAt_ms;
    bool m_inBatchEdit = false;
    bool m_isDisposed = false;
    std::optional<QString> m_jobSaveError;
    std::optional<QString> m_switchPasswordNotice;
    std::optional<QString> m_isolationRestoreNotice;


    bool m_resumePending = false;
    bool m_isInitialized = false;
    // Shared with queued saves, which may outlive the controller.
    std::shared_ptr<int> m_persistEpoch = std::make_shared<int>(0);

    QList<DeviceJourneyView> m_journeyCache;
    QMap<DeviceJourneyStage, int> m_journeyStageCountCache;
    bool m_journeyCacheValid = false;
};

} // namespace kelzo::provisioning
