#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "core/tools/provisioning/wizard/device_journeys.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::provisioning {

AvBulkProvisionController::AvBulkProvisionController(AvBulkProvisionServices services, QObject *parent)
    : AvBulkProvisionWizard(parent), m_services(std::move(services)),
      m_clock(m_services.clock ? m_services.clock : std::make_shared<scanner::SteadyNotifyClock>()),
      m_job(std::make_shared<ProvisionJob>(ProvisionJob::create()))
{
    m_setup = new SetupStepController(*this, this);
    m_commit = new CommitStepController(*this, this);
    m_ip694Bench = new Ip694BenchStepController(*this, this);
    m_isolation = new IsolationStepController(*this, this);
    m_review = new ReviewStepController(*this, this);
    m_bench = new BenchStepController(*this, this);
    m_run = new RunStepController(*this, this);
    m_sweep = new SweepStepController(*this, this);
    for (WizardStepController *step : std::initializer_list<WizardStepController *>{
             m_setup, m_commit, m_ip694Bench, m_isolation, m_review, m_bench, m_run, m_sweep})
        connect(this, &AvBulkProvisionWizard::changed, step, &WizardStepController::changed);
    AvBulkProvisionFeatures::clampJob(*m_job);
}

std::unique_ptr<AvBulkProvisionWizard> AvBulkProvisionWizard::make(AvBulkProvisionServices services)
{
    return std::make_unique<AvBulkProvisionController>(std::move(services));
}

AvBulkProvisionController::~AvBulkProvisionController()
{
    dispose();
}

// --- initialize ---

QCoro::Task<void> AvBulkProvisionController::initialize()
{
    QPointer<AvBulkProvisionController> self(this);
    std::optional<ProvisionJob> loaded;
    try {
        loaded = co_await m_services.jobs.load();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[provisioning] Loading the saved job failed: ") + errorText(e);
    }
    if (!self || m_isDisposed)
        co_return;
    if (loaded) {
        m_job = std::make_shared<ProvisionJob>(std::move(*loaded));
        AvBulkProvisionFeatures::clampJob(*m_job);
        m_isolation->suggestManualIsolationIfNeeded();
        if (m_job->isolationRestoreFailure)
            m_isolationRestoreNotice = QStringLiteral("Ports may still be isolated: ") + *m_job->isolationRestoreFailure;
        if (m_job->dryRun) {
            discardDryRunProgress(*m_job);
            co_await saveJob();
            if (!self || m_isDisposed)
                co_return;
        } else {
            sanitizeInterruptedRegistry();
            m_resumePending = isResumableJob(*m_job);
        }
    }
    m_bench->seedDeviceNumbersFromRegistry();
    syncRunProgressFromJob();
    co_await m_setup->refreshScannerSuggestions();
    if (!self || m_isDisposed)
        co_return;
    m_isInitialized = true;
    notifyNow();
}

void AvBulkProvisionController::dismissIsolationRestoreNotice()
{
    if (!m_isolationRestoreNotice && !m_job->isolationRestoreFailure)
        return;
    m_isolationRestoreNotice.reset();
    m_job->isolationRestoreFailure.reset();
    m_job->touch();
    notifyNow();
}

// --- dispose ---

void AvBulkProvisionController::dispose()
{
    if (m_isDisposed)
        return;
    m_isDisposed = true;
    m_bench->haltAutoForClose();
    m_setup->abandonDiscovery();
    m_sweep->cancelPoolSubnetSweep(true);
    m_abortRequested = true;
    if (m_orchestrator)
        m_orchestrator->abort();
    m_bench->abortLanes();
    m_run->closeGates();
    m_review->stopWatch();

    const IsolationStepController::ReleasedSession released = m_isolation->releaseSession();
    const std::shared_ptr<SwitchSession> &session = released.session;
    const std::shared_ptr<ProvisionJob> &sessionJob = released.job;
    const bool restore = released.someIsolated && session && !sessionJob->dryRun;
    if (session)
        detach(_restoreWorkingPortsInBackground(sessionJob, session, released.turns, restore, m_services.jobs,
                                                m_services.jobs.generation ? m_services.jobs.generation() : 0),
               QStringLiteral("[provisioning] Closing the switch session"));
    m_clock->cancel();
}

QCoro::Task<void> AvBulkProvisionController::_restoreWorkingPortsInBackground(std::shared_ptr<ProvisionJob> job,
                                                                              std::shared_ptr<SwitchSession> session,
                                                                              KeyedTurns turns, bool restore,
                                                                              AvBulkProvisionJobStore jobs,
                                                                              int generation)
{
    // After the switch operation still under way (an opening stops at its next
    // step), so nothing it sends lands after the restore.
    const KeyedTurns::Turn turn = co_await IsolationStepController::switchTurn(std::move(turns));
    std::optional<QString> failure;
    if (restore) {
        try {
            co_await session->connect();
            const QList<int> ports = PortPlan::isolationPortsForJob(job->criticalPorts, job->portCount);
            if (!ports.isEmpty())
                co_await session->requireConnected().enablePorts(ports);
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
    }
    try {
        co_await session->disconnect();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[provisioning] Disconnecting the switch failed: ") + errorText(e);
    }
    if (failure) {
        qWarning().noquote() << QStringLiteral("[provisioning] Restoring the working ports failed: ") + *failure;
        job->appendLog(QStringLiteral("Restoring the working ports on close failed: ") + *failure);
        job->isolationRestoreFailure = failure;
    } else if (restore && job->isolationRestoreFailure) {
        job->isolationRestoreFailure.reset();
        job->touch();
    } else {
        co_return;
    }
    if (!jobs.save)
        co_return;
    // A job replaced by a new one in the meantime is not brought back.
    const auto stillCurrent = [jobs, generation] { return !jobs.generation || jobs.generation() == generation; };
    co_await jobs.save(job, stillCurrent);
}

// --- notification ---

void AvBulkProvisionController::notifyNow()
{
    if (m_inBatchEdit)
        return;
    invalidateJourneyCache();
    flushNotify();
}

void AvBulkProvisionController::notifyThrottled()
{
    if (m_inBatchEdit)
        return;
    invalidateJourneyCache();
    if (!m_lastNotifyAt_ms || m_clock->now_ms() - *m_lastNotifyAt_ms >= kThrottle_ms) {
        flushNotify();
        return;
    }
    if (m_clock->pending())
        return;
    QPointer<AvBulkProvisionController> self(this);
    m_clock->startOnce(kThrottle_ms, [self] {
        if (self)
            self->flushNotify();
    });
}

void AvBulkProvisionController::flushNotify()
{
    if (m_isDisposed)
        return;
    m_clock->cancel();
    m_lastNotifyAt_ms = m_clock->now_ms();
    if (!m_journeyCacheValid)
        _rebuildJourneyCache();
    Q_EMIT changed();
}

void AvBulkProvisionController::batchEdit(const std::function<void(ProvisionJob &)> &action)
{
    // An edit made of edits notifies once, at the end of the outermost.
    const bool outer = m_inBatchEdit;
    const bool ledgerHeld = !m_job->portLedger.isEmpty();
    m_inBatchEdit = true;
    try {
        action(*m_job);
    } catch (...) {
        m_inBatchEdit = outer;
        throw;
    }
    m_job->touch();
    m_inBatchEdit = outer;
    // The review walks the port ledger: an edit that emptied it (a new plan,
    // other cabling) ends the review, whose cursor stood on a run now gone.
    if (ledgerHeld && m_job->portLedger.isEmpty() && m_review->portReviewMode())
        m_review->exitPortReviewMode();
    notifyNow();
}

// --- journeys ---

void AvBulkProvisionController::_rebuildJourneyCache()
{
    m_journeyCache = DeviceJourneys::build(*m_job, m_run->activePort(), m_isRunning);
    m_journeyStageCountCache = DeviceJourneys::countByStage(m_journeyCache);
    m_journeyCacheValid = true;
}

const QList<DeviceJourneyView> &AvBulkProvisionController::deviceJourneys()
{
    if (!m_journeyCacheValid)
        _rebuildJourneyCache();
    return m_journeyCache;
}

const QMap<DeviceJourneyStage, int> &AvBulkProvisionController::journeyStageCounts()
{
    if (!m_journeyCacheValid)
        _rebuildJourneyCache();
    return m_journeyStageCountCache;
}

// --- saving ---

QCoro::Task<void> AvBulkProvisionController::saveJob()
{
    std::function<bool()> always;
    return _runSave(std::move(always), *m_persistEpoch);
}

QCoro::Task<void> AvBulkProvisionController::persistJob()
{
    const std::shared_ptr<int> epoch = m_persistEpoch;
    const int captured = *epoch;
    return _runSave([epoch, captured] { return *epoch == captured; }, captured);
}

void AvBulkProvisionController::persistJobUnawaited()
{
    detach(persistJob(), QStringLiteral("[provisioning] Saving the job"));
}

QCoro::Task<void> AvBulkProvisionController::_runSave(std::function<bool()> stillCurrent, int epoch)
{
    co_await _saveRecorded(this, m_services.jobs, m_job, std::move(stillCurrent), epoch);
}

QCoro::Task<std::optional<QString>> AvBulkProvisionController::_saveRecorded(QPointer<AvBulkProvisionController> self,
                                                                           AvBulkProvisionJobStore jobs,
                                                                           std::shared_ptr<const ProvisionJob> job,
                                                                           std::function<bool()> stillCurrent, int epoch)
{
    std::optional<QString> error;
    std::optional<QString> passwordProblem;
    std::optional<QString> passwordAside;
    try {
        co_await jobs.save(std::move(job), std::move(stillCurrent));
        if (jobs.passwordSetAside)
            passwordAside = jobs.passwordSetAside();
    } catch (const SwitchPasswordNotKept &e) {
        // The job is stored; a run has its password in memory and goes on.
        passwordProblem = e.message();
        qWarning().noquote() << QStringLiteral("[provisioning] Saving the job: ") + *passwordProblem;
    } catch (const std::exception &e) {
        error = errorText(e);
        qWarning().noquote() << QStringLiteral("[provisioning] Saving the job failed: ") + *error;
    }
    if (self)
        self->_recordSaveOutcome(epoch, error, passwordProblem, passwordAside);
    co_return error;
}

void AvBulkProvisionController::_recordSaveOutcome(int epoch, const std::optional<QString> &error,
                                                   const std::optional<QString> &passwordProblem,
                                                   const std::optional<QString> &passwordAside)
{
    // The outcome of a save of a job that has been replaced says nothing about the current one.
    if (epoch != *m_persistEpoch || m_isDisposed)
        return;
    bool noticed = passwordProblem && !m_switchPasswordNotice;
    if (passwordProblem)
        _notePasswordProblem(*passwordProblem);
    else if ((!m_switchPasswordNotice || m_switchPasswordNoticeIsAside) && passwordAside != m_switchPasswordNotice) {
        m_switchPasswordNotice = passwordAside;
        m_switchPasswordNoticeIsAside = passwordAside.has_value();
        noticed = true;
    }
    const std::optional<QString> notice =
        error ? std::optional<QString>(QStringLiteral("The job could not be saved: ") + *error) : std::nullopt;
    if (notice == m_jobSaveError && !noticed)
        return;
    m_jobSaveError = notice;
    notifyNow();
}

void AvBulkProvisionController::_notePasswordProblem(const QString &problem)
{
    // Later saves that leave the password alone succeed; what the secret store
    // keeps, or failed to keep, stays as it is, so the notice stays too.
    m_switchPasswordNoticeIsAside = false;
    m_switchPasswordNotice = problem + QStringLiteral(
                                 ". The job itself is saved, and previews and runs work; a switch password is kept "
                                 "only until the wizard closes.");
}

// --- run progress ---

void AvBulkProvisionController::discardDryRunProgress(ProvisionJob &job)
{
    if (job.registry.isEmpty() && job.portLedger.isEmpty() && job.phase == JobPhase::setup && !job.verificationPassed &&
        !job.savedToBoot && job.plannedActions.isEmpty())
        return;
    job.registry.clear();
    job.portLedger.clear();
    job.phase = JobPhase::setup;
    job.verificationPassed = false;
    job.savedToBoot = false;
    job.resultsAcknowledged = false;
    job.plannedActions.clear();
    job.appendLog(QStringLiteral("Discarded preview-mode progress"));
    m_review->exitPortReviewMode();
    syncRunProgressFromJob();
    invalidateJourneyCache();
}

void AvBulkProvisionController::syncRunProgressFromJob()
{
    m_run->resetProgress(int(std::count_if(m_job->registry.cbegin(), m_job->registry.cend(), [](const DeviceRegistryEntry &e) {
        return e.status == ProvisioningStatus::provisioned || e.status == ProvisioningStatus::verified ||
               e.status == ProvisioningStatus::failed;
    })));
}

void AvBulkProvisionController::sanitizeInterruptedRegistry()
{
    const QDateTime now = QDateTime::currentDateTime();
    bool changed = false;
    for (DeviceRegistryEntry &entry : m_job->registry) {
        if (entry.status != ProvisioningStatus::provisioning)
            continue;
        DeviceRegistryEntry::Changes c;
        c.status = ProvisioningStatus::failed;
        c.updatedAt = now;
        c.lastError = entry.lastError.value_or(QStringLiteral("Interrupted before provision finished"));
        entry = entry.copyWith(c);
        PortOutcome outcome;
        outcome.plannedRole = entry.role;
        outcome.assignedIp = entry.assignedIp;
        outcome.assignedMac = entry.assignedMac;
        outcome.vlanAfter = entry.vlanAfter;
        m_job->recordPortLedgerOutcome(entry.port, PortLedgerStatus::failed, outcome);
        changed = true;
    }
    if (!changed)
        return;
    syncVerificationPassedFromRegistry();
    m_job->appendLog(QStringLiteral("Marked interrupted in-flight registry rows as failed on resume"));
}

void AvBulkProvisionController::syncVerificationPassedFromRegistry()
{
    ProvisionJob &job = *m_job;
    const auto any = [&job](auto test) { return std::any_of(job.registry.cbegin(), job.registry.cend(), test); };
    const bool failed = any([](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::failed; });
    const bool counted = any([](const DeviceRegistryEntry &e) { return e.status != ProvisioningStatus::skipped; });
    if (job.registry.isEmpty() || failed || !counted) {
        job.verificationPassed = false;
        job.resultsAcknowledged = false;
        return;
    }
    job.verificationPassed = !any([](const DeviceRegistryEntry &e) {
        return e.status != ProvisioningStatus::skipped && e.status != ProvisioningStatus::verified;
    });
    if (!job.verificationPassed)
        job.resultsAcknowledged = false;
}

QList<int> AvBulkProvisionController::workingPorts() const
{
    return PortPlan::isolationPortsForJob(m_job->criticalPorts, m_job->portCount);
}

// --- registry ---

bool AvBulkProvisionController::isRegistryMutationBlocked() const
{
    if (m_bench->isBenchProvisioning())
        return true;
    if (m_bench->benchAutoActive() && m_bench->benchAutoPhase() != BenchAutoPhase::error)
        return true;
    const bool gateOpen = m_run->awaitingFactoryDetect() || m_run->awaitingPortContinue() || m_run->awaitingManualConnect();
    return m_isRunning && !gateOpen && !showPortReviewCard();
}

int AvBulkProvisionController::maxRegistryDeviceIndex() const
{
    int highest = 0;
    for (const DeviceRegistryEntry &e : std::as_const(m_job->registry))
        highest = std::max(highest, e.port);
    return highest;
}

// --- the orchestrator and the factory addresses, for every step ---

std::shared_ptr<ProvisioningOrchestrator> AvBulkProvisionController::createOrchestrator()
{
    m_orchestrator = newOrchestrator(true);
    return m_orchestrator;
}

std::shared_ptr<ProvisioningOrchestrator> AvBulkProvisionController::newOrchestrator(bool ownGuardHold)
{
    ProvisioningOrchestratorOptions options = m_services.orchestrator;
    if (!ownGuardHold)
        options.guard = nullptr;
    options.switchApis = m_services.switchApis;
    // The run's saves are the controller's, so that a refused one shows as jobSaveError.
    QPointer<AvBulkProvisionController> self(this);
    const AvBulkProvisionJobStore jobs = m_services.jobs;
    const std::shared_ptr<int> epoch = m_persistEpoch;
    const int captured = *epoch;
    options.persist = [self, jobs, epoch, captured](std::shared_ptr<const ProvisionJob> job) {
        return _saveForRun(self, jobs, epoch, captured, std::move(job));
    };
    return std::make_shared<ProvisioningOrchestrator>(m_job, std::move(options));
}

QCoro::Task<> AvBulkProvisionController::_saveForRun(QPointer<AvBulkProvisionController> self,
                                                      AvBulkProvisionJobStore jobs, std::shared_ptr<int> epoch,
                                                      int captured, std::shared_ptr<const ProvisionJob> job)
{
    std::function<bool()> stillCurrent = [epoch, captured] { return *epoch == captured; };
    const std::optional<QString> error = co_await _saveRecorded(self, jobs, std::move(job), std::move(stillCurrent), captured);
    if (error)
        throw KelzoException(*error);
}

OrchestratorListener AvBulkProvisionController::orchestratorListener()
{
    QPointer<AvBulkProvisionController> self(this);
    return [self](const OrchestratorEvent &event) {
        if (!self || self->m_isDisposed)
            return;
        try {
            self->m_run->takeOrchestratorEvent(event);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[provisioning] Handling a run event failed: ") + errorText(e);
        }
    };
}

std::optional<DeviceRole> AvBulkProvisionController::roleForPort(int port) const
{
    for (const PortPlanEntry &entry : std::as_const(m_job->portPlan)) {
        if (entry.port != port)
            continue;
        switch (entry.role) {
        case PortPlanRole::encoder:
            return DeviceRole::encoder;
        case PortPlanRole::decoder:
            return DeviceRole::decoder;
        case PortPlanRole::skip:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QCoro::Task<BenchFactoryProbe> AvBulkProvisionController::_probeFactories()
{
    if (m_services.probeFactories)
        return m_services.probeFactories(*m_job);
    return BenchFactoryProber::probe(*m_job, m_services.probeTools);
}

QCoro::Task<void> AvBulkProvisionController::pause(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

QCoro::Task<void> AvBulkProvisionController::pollFactoriesWhile(std::function<bool()> alive,
                                                                 std::function<void(const BenchFactoryProbe &)> take)
{
    QPointer<AvBulkProvisionController> self(this);
    const std::chrono::milliseconds interval = m_services.timings.factoryPoll;
    while (alive()) {
        std::optional<BenchFactoryProbe> probe;
        try {
            probe = co_await self->_probeFactories();
        } catch (const std::exception &) {
            // An address that does not answer is what most passes see.
        }
        if (!alive())
            co_return;
        if (probe) {
            try {
                take(*probe);
            } catch (const std::exception &) {
            }
        }
        if (!alive())
            co_return;
        co_await self->pause(interval);
    }
}

void AvBulkProvisionController::recordFactorySightingsFromProbe(int port, const BenchFactoryProbe &probe, bool inferred,
                                                                 std::optional<DeviceRole> role)
{
    if (m_job->dryRun)
        return;
    std::optional<DeviceRole> seen;
    if (inferred)
        seen = probe.encoderSettings ? std::optional(DeviceRole::encoder)
                                     : (probe.decoderSettings ? std::optional(DeviceRole::decoder) : std::nullopt);
    else if (role && (*role == DeviceRole::encoder ? probe.encoderSettings : probe.decoderSettings))
        seen = role;
    if (!seen)
        return;
    const BenchFactorySettings unit = *(*seen == DeviceRole::encoder ? probe.encoderSettings : probe.decoderSettings);
    const PortLedgerEntry *before = m_job->ledgerEntry(port);
    const std::optional<PortLedgerEntry> old = before ? std::optional<PortLedgerEntry>(*before) : std::nullopt;
    m_job->recordPortFactorySighting(port, unit.ip, unit.mac, role ? role : seen, seen);
    const PortLedgerEntry *after = m_job->ledgerEntry(port);
    const bool differs = !old || !after || old->factoryIp != after->factoryIp || old->factoryMac != after->factoryMac ||
                         old->seenRole != after->seenRole;
    if (differs)
        persistJobUnawaited();
}

} // namespace kelzo::provisioning
