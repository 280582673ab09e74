#pragma once

// The bulk-provisioning wizard: the job being planned and run, the order of
// its steps and the step it is at, resuming a saved job, saving it, and the
// run guard (whether a run holds the job, the orchestrator every step runs
// through). Each step is a controller of its own, made and owned here; every
// change ends in changed(), at once, throttled to one per 75 ms, or once at
// the end of a batch edit, and each step passes it on as its own.
#include "core/common/keyed_turns.h"
#include "core/tools/provisioning/bench/bench_factory_prober.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/device_journey_view.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"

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

class SwitchSession;

class AvBulkProvisionController : public AvBulkProvisionWizard, private WizardStepHost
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
    bool missesSwitchIp() const override;
    bool missesSwitchModel() const override;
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
    // Tests set the state that later operations own.
    friend class AvBulkProvisionControllerTestAccess;

    // What the steps use of the wizard.
    const std::shared_ptr<ProvisionJob> &jobHandle() const override { return m_job; }
    const AvBulkProvisionServices &services() const override { return m_services; }
    scanner::ScannerNotifyClock &clock() const override { return *m_clock; }
    void notifyNow() override;
    void notifyThrottled() override;
    void flushNotify() override;
    bool inBatchEdit() const override { return m_inBatchEdit; }
    void batchEdit(const std::function<void(ProvisionJob &)> &action) override;
    void invalidateJourneyCache() override { m_journeyCacheValid = false; }
    QCoro::Task<void> saveJob() override;
    QCoro::Task<void> persistJob() override;
    void persistJobUnawaited() override;
    QCoro::Task<void> clearSavedJob() override;
    void advancePersistEpoch() override { ++*m_persistEpoch; }
    void setRunning(bool on) override { m_isRunning = on; }
    void setAbortRequested(bool on) override { m_abortRequested = on; }
    std::shared_ptr<ProvisioningOrchestrator> runOrchestrator() const override { return m_orchestrator; }
    std::shared_ptr<ProvisioningOrchestrator> createOrchestrator() override;
    std::shared_ptr<ProvisioningOrchestrator> newOrchestrator(bool ownGuardHold) override;
    OrchestratorListener orchestratorListener() override;
    void discardDryRunProgress(ProvisionJob &job) override;
    void syncRunProgressFromJob() override;
    void sanitizeInterruptedRegistry() override;
    void syncVerificationPassedFromRegistry() override;
    QList<int> workingPorts() const override;
    std::optional<DeviceRole> roleForPort(int port) const override;
    int maxRegistryDeviceIndex() const override;
    void recordFactorySightingsFromProbe(int port, const BenchFactoryProbe &probe, bool inferred,
                                         std::optional<DeviceRole> role) override;
    QCoro::Task<void> pollFactoriesWhile(std::function<bool()> alive,
                                         std::function<void(const BenchFactoryProbe &)> take) override;
    QCoro::Task<void> pause(std::chrono::milliseconds delay) override;
    SetupStepController &setupStep() override { return *m_setup; }
    CommitStepController &commitStep() override { return *m_commit; }
    Ip694BenchStepController &ip694BenchStep() override { return *m_ip694Bench; }
    IsolationStepController &isolationStep() override { return *m_isolation; }
    ReviewStepController &reviewStep() override { return *m_review; }
    BenchStepController &benchStep() override { return *m_bench; }
    RunStepController &runStep() override { return *m_run; }
    SweepStepController &sweepStep() override { return *m_sweep; }

    void _rebuildJourneyCache();
    QCoro::Task<void> _runSave(std::function<bool()> stillCurrent, int epoch);
    // The outcome goes to the wizard while it lives; the error when the job was not written.
    static QCoro::Task<std::optional<QString>> _saveRecorded(QPointer<AvBulkProvisionController> self,
                                                             AvBulkProvisionJobStore jobs,
                                                             std::shared_ptr<const ProvisionJob> job,
                                                             std::function<bool()> stillCurrent, int epoch);
    // `passwordProblem`: the job was saved, its switch password was not kept;
    // `passwordAside`: it was kept in a key file in place of a refusing service.
    void _recordSaveOutcome(int epoch, const std::optional<QString> &error,
                            const std::optional<QString> &passwordProblem = std::nullopt,
                            const std::optional<QString> &passwordAside = std::nullopt);
    void _notePasswordProblem(const QString &problem);
    // After the switch operation under way on the session, which takes `turns`.
    static QCoro::Task<void> _restoreWorkingPortsInBackground(std::shared_ptr<ProvisionJob> job,
                                                              std::shared_ptr<SwitchSession> session, KeyedTurns turns,
                                                              bool restore, AvBulkProvisionJobStore jobs, int generation);
    static QCoro::Task<> _saveForRun(QPointer<AvBulkProvisionController> self, AvBulkProvisionJobStore jobs,
                                     std::shared_ptr<int> epoch, int captured, std::shared_ptr<const ProvisionJob> job);
    QCoro::Task<BenchFactoryProbe> _probeFactories();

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
    // The notice says where the password waits, not what failed.
    bool m_switchPasswordNoticeIsAside = false;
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
