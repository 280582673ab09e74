#pragma once

// The one state holder behind the bulk-provisioning wizard: the job being
// planned and run, the wizard step, what the run, the bench and the sweep are
// doing, and the switch session of the isolation controls. Screens read it
// and call its operations; every change ends in changed(), at once,
// throttled to one per 75 ms, or once at the end of a batch edit. The
// operations live in one source file per concern (state and saving, steps,
// setup edits, isolation).
#include "core/tools/provisioning/bench/bench_live_context.h"
#include "core/tools/provisioning/ip_pool_config.h"
#include "core/tools/provisioning/port_plan_entry.h"
#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/device_journey_view.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::provisioning {

class IpPoolSubnetSweep;
class ProvisioningNetworkDiscover;
class ProvisioningOrchestrator;
class SwitchSession;

enum class PortIsolationUiStatus { unknown, isolated, open, busy, error };

class AvBulkProvisionController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kThrottle_ms = 75;
    static constexpr int kStepCount = 6;
    static constexpr int kIsolationSettle_ms = 500;

    explicit AvBulkProvisionController(AvBulkProvisionServices services, QObject *parent = nullptr);
    ~AvBulkProvisionController() override;

    // --- state ---
    const ProvisionJob &job() const { return *m_job; }
    int step() const { return m_step; }
    bool isRunning() const { return m_isRunning; }
    bool abortRequested() const { return m_abortRequested; }
    const std::optional<QString> &switchLostMessage() const { return m_switchLostMessage; }
    bool isDisposed() const { return m_isDisposed; }
    bool isInitialized() const { return m_isInitialized; }
    bool resumePending() const { return m_resumePending; }
    int persistEpoch() const { return *m_persistEpoch; }
    std::optional<int> activePort() const { return m_activePort; }
    std::optional<DeviceRole> activeRole() const { return m_activeRole; }
    int completedCount() const { return m_completedCount; }
    // The last save of the job that failed, until a later one succeeds.
    const std::optional<QString> &jobSaveError() const { return m_jobSaveError; }
    // Shown when the wizard opens after the working ports could not be
    // restored when it last closed: "Ports may still be isolated: …".
    const std::optional<QString> &isolationRestoreNotice() const { return m_isolationRestoreNotice; }

    const QStringList &scannerSuggestionIps() const { return m_scannerSuggestionIps; }
    const std::optional<QDateTime> &scannerSessionAt() const { return m_scannerSessionAt; }
    bool isDiscovering() const { return m_isDiscovering; }
    int discoveryDone() const { return m_discoveryDone; }
    int discoveryTotal() const { return m_discoveryTotal; }
    const std::optional<QString> &discoveryMessage() const { return m_discoveryMessage; }
    const std::optional<QString> &discoveryError() const { return m_discoveryError; }

    bool isPoolSweepRunning() const { return m_isPoolSweepRunning; }
    bool poolSweepAutoStarted() const { return m_poolSweepAutoStarted; }
    int poolSweepGeneration() const { return m_poolSweepGeneration; }

    bool awaitingManualConnect() const { return m_awaitingManualConnect; }
    bool awaitingFactoryDetect() const { return m_awaitingFactoryDetect; }
    bool awaitingPortContinue() const { return m_awaitingPortContinue; }

    bool portReviewMode() const { return m_portReviewMode; }
    int reviewCursor() const { return m_reviewCursor; }
    std::optional<int> reviewWatchPort() const { return m_reviewWatchPort; }
    const std::optional<QString> &reviewWatchMessage() const { return m_reviewWatchMessage; }
    bool reviewWatchBusy() const { return m_reviewWatchBusy; }
    int reviewWatchGeneration() const { return m_reviewWatchGeneration; }

    bool workingPortsIsolated() const { return m_workingPortsIsolated; }
    std::optional<int> isolationFocusPort() const { return m_isolationFocusPort; }
    const QMap<int, PortIsolationUiStatus> &isolationStatus() const { return m_isolationStatus; }
    PortIsolationUiStatus isolationStatusFor(int port) const;
    bool isolationBusy() const { return m_isolationBusy; }
    const std::optional<QString> &isolationMessage() const { return m_isolationMessage; }
    bool hasIsolationSession() const { return bool(m_isolationSession); }

    bool benchAutoActive() const { return m_benchAutoActive; }
    BenchAutoPhase benchAutoPhase() const { return m_benchAutoPhase; }
    const QSet<DeviceRole> &benchBusyRoles() const { return m_benchBusyRoles; }
    int benchDeviceIndexSeq() const { return m_benchDeviceIndexSeq; }
    int benchGeneration() const { return m_benchGeneration; }
    bool isBenchProvisioning() const;

    const QList<DeviceJourneyView> &deviceJourneys();
    const QMap<DeviceJourneyStage, int> &journeyStageCounts();

    // --- life ---
    // Loads the saved job (else keeps a new one) and the scanner suggestions.
    QCoro::Task<void> initialize();
    // Stops everything, restores the working ports the wizard isolated (in
    // the background) and silences the controller. Saves nothing, unless
    // the restore fails: the job then keeps why, for the next opening.
    void dispose();
    // The operator has seen the notice; the job forgets it at its next save.
    void dismissIsolationRestoreNotice();

    // --- steps (the static ones are pure functions of the job) ---
    static bool isWizardStepIncluded(const ProvisionJob &job, int rawStep);
    static int includedWizardStepCount(const ProvisionJob &job);
    static int wizardDisplayIndex(const ProvisionJob &job, int rawStep);
    static int rawStepAtDisplayIndex(const ProvisionJob &job, int position);
    static int nextWizardStep(const ProvisionJob &job, int rawStep);
    static int previousWizardStep(const ProvisionJob &job, int rawStep);
    static bool isWizardLastStep(const ProvisionJob &job, int rawStep);
    static QString stepTitle(int rawStep);

    bool validateStep(int rawStep) const;
    // What the page says when validateStep(rawStep) fails.
    QString validationHint(int rawStep) const;
    QStringList poolCapacityIssues() const;
    void goToStep(int rawStep);
    QCoro::Task<void> prepareLeaveRunStep();

    bool needsSwitchSetup() const;
    bool usesManualCabling() const;
    bool switchPortControlAvailable() const;
    bool canContinueFromCurrentStep() const;
    bool blocksWizardExit() const;
    bool isProvisionWriteInFlight() const;
    bool showPortReviewCard() const;
    // Setup and plan edits are refused meanwhile.
    bool isSetupLocked() const;

    static bool isResumableJob(const ProvisionJob &job);
    static QString resumeSummary(const ProvisionJob &job);
    static int suggestedStepForJob(const ProvisionJob &job);
    void confirmResume();
    QCoro::Task<void> declineResumeAndStartNew();
    QCoro::Task<void> startNewJob();

    // --- job setup ---
    void setSwitchModel(std::optional<SwitchModel> model);
    void setSwitchIp(const QString &text);
    void setEndpointProductLine(EndpointProductLine line);
    void setIpPools(const IpPoolConfig &config);
    void resetIpPoolsToDefaults();
    void setFastMode(bool on);
    void setDryRun(bool on);

    // --- port plan ---
    void setPortPlanRole(int port, PortPlanRole role);
    void cyclePortRole(int port);
    void setPortRangeRole(int first, int last, PortPlanRole role);
    void setAllPortRoles(PortPlanRole role);
    void clearAllNonCriticalPorts();
    void setPortInstallerLabel(int port, const QString &text);

    // --- ports to provision ---
    QList<int> provisionPorts() const;
    void toggleProvisionPort(int port);
    void setProvisionPorts(const QList<int> &ports);
    void setCriticalPorts(const QList<int> &ports);
    void resetProvisionPortsToDefault();
    void selectAllProvisionPorts();
    void deselectAllProvisionPorts();

    // --- switch address suggestions ---
    QCoro::Task<void> loadScannerSuggestions();
    // "Last scan 14:05 · 3 reachable".
    std::optional<QString> scannerSessionLabel() const;
    QCoro::Task<void> openNetworkScanner();
    QCoro::Task<void> runQuickNetworkDiscovery();
    void cancelNetworkDiscovery();
    // The status line of a finished discovery.
    static QString discoveryMessageFor(int foundCount, const std::optional<QString> &subnetLabel);

    // --- isolation mode and session ---
    void setPortIsolationMode(PortIsolationMode mode);
    void suggestManualIsolationIfNeeded();
    // The session of the isolation controls and the review watch, made on first use.
    SwitchSession &_ensureIsolationSession();
    // After the run's own isolation batch: every working port isolated (or open).
    void _syncIsolationStatusAfterOrchestratorBatch(bool isolated);
    void setIsolationFocusPort(int port);

    // --- review mode ---
    void enterPortReviewMode();
    void exitPortReviewMode();
    QCoro::Task<void> closeReviewPortWatch();

    // --- bench and sweep ---
    void stopBenchAuto();
    // Cancels a running sweep and forgets its pending result; false when there was none.
    bool cancelPoolSubnetSweep();

Q_SIGNALS:
    void changed();

private:
    // Tests set the run, bench and sweep state that later operations own.
    friend class AvBulkProvisionControllerTestAccess;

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
    void _recordSaveOutcome(int epoch, const std::optional<QString> &error);
    static QCoro::Task<void> _restoreWorkingPortsInBackground(std::shared_ptr<ProvisionJob> job,
                                                              std::shared_ptr<SwitchSession> session, bool restore,
                                                              AvBulkProvisionJobStore jobs, int generation);

    // Run progress.
    void _discardDryRunProgress(ProvisionJob &job);
    void _syncRunProgressFromJob();
    void _seedBenchDeviceIndexFromRegistry();
    void _sanitizeInterruptedRegistry();
    void _syncVerificationPassedFromRegistry();
    QList<int> _workingPorts() const;

    // Setup.
    QCoro::Task<void> _refreshScannerSuggestions();
    bool _isPlanEditable(int port) const;
    void _applyDefaultPlanForMode(ProvisionJob &job, PortIsolationMode mode) const;

    AvBulkProvisionServices m_services;
    std::shared_ptr<scanner::ScannerNotifyClock> m_clock;

    std::shared_ptr<ProvisionJob> m_job;
    int m_step = 0;
    bool m_isRunning = false;
    bool m_abortRequested = false;
    std::optional<QString> m_switchLostMessage;
    std::shared_ptr<ProvisioningOrchestrator> m_orchestrator;
    std::shared_ptr<ProvisioningOrchestrator> m_encoderBenchOrchestrator;
    std::shared_ptr<ProvisioningOrchestrator> m_decoderBenchOrchestrator;
    std::optional<qint64> m_lastNotifyAt_ms;
    bool m_inBatchEdit = false;
    bool m_isDisposed = false;
    std::optional<int> m_activePort;
    std::optional<DeviceRole> m_activeRole;
    int m_completedCount = 0;
    std::optional<QString> m_jobSaveError;
    std::optional<QString> m_isolationRestoreNotice;

    QStringList m_scannerSuggestionIps;
    std::optional<QDateTime> m_scannerSessionAt;
    bool m_isDiscovering = false;
    int m_discoveryDone = 0;
    int m_discoveryTotal = 0;
    std::optional<QString> m_discoveryMessage;
    std::optional<QString> m_discoveryError;
    std::unique_ptr<ProvisioningNetworkDiscover> m_networkDiscover;

    bool m_isPoolSweepRunning = false;
    std::shared_ptr<IpPoolSubnetSweep> m_poolSubnetSweep;
    bool m_poolSweepHasResult = false;
    std::optional<QString> m_poolSweepMessage;
    bool m_poolSweepAutoStarted = false;
    int m_poolSweepGeneration = 0;

    bool m_resumePending = false;
    bool m_isInitialized = false;
    // Shared with queued saves, which may outlive the controller.
    std::shared_ptr<int> m_persistEpoch = std::make_shared<int>(0);

    bool m_awaitingManualConnect = false;
    bool m_awaitingFactoryDetect = false;
    bool m_awaitingPortContinue = false;

    bool m_portReviewMode = false;
    int m_reviewCursor = 0;
    std::optional<bool> m_reviewProbeReachable;
    int m_reviewProbeGeneration = 0;
    std::optional<int> m_reviewWatchPort;
    std::optional<QString> m_reviewWatchMessage;
    std::optional<QString> m_reviewWatchNote;
    bool m_reviewWatchBusy = false;
    int m_reviewWatchGeneration = 0;

    bool m_workingPortsIsolated = false;
    std::optional<int> m_isolationFocusPort;
    QMap<int, PortIsolationUiStatus> m_isolationStatus;
    bool m_isolationBusy = false;
    std::optional<QString> m_isolationMessage;
    std::shared_ptr<SwitchSession> m_isolationSession;
    std::shared_ptr<ProvisionJob> m_isolationSessionJob;

    bool m_benchAutoActive = false;
    BenchAutoPhase m_benchAutoPhase = BenchAutoPhase::idle;
    std::optional<QString> m_benchAutoStatusLine;
    std::optional<QString> m_benchAutoError;
    std::optional<QString> m_ip694QueueError;
    QSet<DeviceRole> m_benchBusyRoles;
    int m_benchGeneration = 0;
    int m_benchDeviceIndexSeq = 0;

    QList<DeviceJourneyView> m_journeyCache;
    QMap<DeviceJourneyStage, int> m_journeyStageCountCache;
    bool m_journeyCacheValid = false;
};

} // namespace kelzo::provisioning
