// The wizard's steps: which a job goes through, when the operator may go on
// or leave, jumps between them, and the resume of a saved job.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/common/ipv4_text.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/tools/provisioning/ip_pool_allocator.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"

#include <QPointer>
#include <algorithm>
#include <array>

namespace kelzo::provisioning {

namespace {

// Works out the wizard's path from the job and moves along it. Raw steps 0 to 5 keep their numbers
// and index these titles even when a job leaves some out. The AvBulkProvisionWizard functions
// decide from the job alone, while the controller methods add the live state of run, bench, sweep
// and review. goToStep stops bench work and sweep before it moves, and confirmResume takes its
// step from suggestedStepForJob. startNewJob swaps in a fresh job before it clears the saved one.
constexpr std::array<const char *, AvBulkProvisionController::kStepCount> kStepTitles{
    "Job setup", "Ports to provision", "Port plan", "Run", "Verify", "Commit"};

bool switchAutomated(const ProvisionJob &job)
{
    return job.portIsolationMode == PortIsolationMode::switchAutomated;
}

// Shared by the review card, the resume test, the summary and the suggested step, so that they
// agree on which ports a run covers.
QList<PortPlanEntry> portsForRun(const ProvisionJob &job)
{
    return PortPlan::runPortPlanEntries(job.criticalPorts, job.portPlan, switchAutomated(job));
}

bool hasPlannedRole(const ProvisionJob &job)
{
    return !PortPlan::activePortPlanEntries(job.portPlan).isEmpty();
}

} // namespace

// --- step model ---

bool AvBulkProvisionWizard::isWizardStepIncluded(const ProvisionJob &job, int rawStep)
{
    // Ports and Commit exist only under switch control, Port plan only with a template. Steps 0, 3
    // and 4 belong to each job, so a walk backwards always ends on an included step.
    switch (rawStep) {
    case 1:
    case 5:
        return switchAutomated(job);
    case 2:
        return PortIsolation::usesPortPlanTemplate(job.portIsolationMode, job.usePortPlanTemplate);
    default:
        return true;
    }
}

int AvBulkProvisionWizard::includedWizardStepCount(const ProvisionJob &job)
{
    int count = 0;
    for (int s = 0; s < kStepCount; ++s)
        count += isWizardStepIncluded(job, s) ? 1 : 0;
    return count;
}

// Counts from 1 and includes the step itself. With only 0, 3 and 4 included, raw step 3 gives 2
// and raw step 4 gives 3. A step left out gets the number of the included one before it.
int AvBulkProvisionWizard::wizardDisplayIndex(const ProvisionJob &job, int rawStep)
{
    int count = 0;
    for (int s = 0; s <= std::min(rawStep, kStepCount - 1); ++s)
        count += isWizardStepIncluded(job, s) ? 1 : 0;
    return count;
}

// Takes a position counted from 0, so it is one less than what wizardDisplayIndex returns. With 0,
// 3 and 4 included, position 1 gives raw step 3.
int AvBulkProvisionWizard::rawStepAtDisplayIndex(const ProvisionJob &job, int position)
{
    int seen = 0;
    for (int s = 0; s < kStepCount; ++s) {
        if (!isWizardStepIncluded(job, s))
            continue;
        if (seen == position)
            return s;
        ++seen;
    }
    return std::clamp(position, 0, kStepCount - 1);
}

int AvBulkProvisionWizard::nextWizardStep(const ProvisionJob &job, int rawStep)
{
    for (int s = rawStep + 1; s < kStepCount; ++s)
        if (isWizardStepIncluded(job, s))
            return s;
    // Returning the step itself signals that none follows; isWizardLastStep relies on it. Without
    // step 5, the next of 4 is 4.
    return rawStep;
}

int AvBulkProvisionWizard::previousWizardStep(const ProvisionJob &job, int rawStep)
{
    // The limit keeps a raw step beyond the end from testing numbers that do not exist: from 9 the
    // search starts at 5.
    for (int s = std::min(rawStep, kStepCount) - 1; s >= 0; --s)
        if (isWizardStepIncluded(job, s))
            return s;
    return 0;
}

bool AvBulkProvisionWizard::isWizardLastStep(const ProvisionJob &job, int rawStep)
{
    return nextWizardStep(job, rawStep) == rawStep;
}

QString AvBulkProvisionWizard::stepTitle(int rawStep)
{
    return rawStep >= 0 && rawStep < kStepCount ? QString::fromLatin1(kStepTitles[size_t(rawStep)]) : QString();
}

// --- validation ---

bool AvBulkProvisionController::validateStep(int rawStep) const
{
    const ProvisionJob &job = *m_job;
    switch (rawStep) {
    // validate() yields a value when the pools are at fault, hence the negation. Manual cabling
    // needs neither model nor address.
    case 0:
        // Only a plain dotted address reaches the switch client and the browser links.
        return !job.ipPools.validate() &&
               (job.portIsolationMode == PortIsolationMode::manualPhysical ||
                (job.switchModel && isDeviceIpv4(job.switchIp.trimmed())));
    // Here and in steps 2 and 5, a job that does not use the step passes, so a step left out
    // cannot hold it up.
    case 1:
        return !switchAutomated(job) || !m_setup->provisionPorts().isEmpty();
    case 2:
        return !PortIsolation::usesPortPlanTemplate(job.portIsolationMode, job.usePortPlanTemplate) ||
               poolCapacityIssues().isEmpty();
    case 3:
        return !job.registry.isEmpty();
    // Verify needs at least one registered device as well as the passed flag; the flag alone is
    // not enough.
    case 4:
        return !job.registry.isEmpty() && job.verificationPassed;
    case 5:
        return !switchAutomated(job) || job.verificationPassed;
    default:
        return false;
    }
}

bool AvBulkProvisionController::missesSwitchIp() const
{
    // False while no model is chosen, so that missing model and missing address are not reported
    // together.
    return !usesManualCabling() && m_job->switchModel && !isDeviceIpv4(m_job->switchIp.trimmed());
}

bool AvBulkProvisionController::missesSwitchModel() const
{
    return !usesManualCabling() && !m_job->switchModel;
}

QString AvBulkProvisionController::validationHint(int rawStep) const
{
    switch (rawStep) {
    case 0:
        // With switch control the hint names what is missing, in the order the step asks for it.
        if (usesManualCabling())
            return QStringLiteral("Finish Setup before continuing.");
        if (missesSwitchModel())
            return QStringLiteral("Choose the switch model to continue.");
        // A right address with pools at fault: the general hint, as with manual cabling.
        if (!missesSwitchIp() && m_job->ipPools.validate())
            return QStringLiteral("Finish Setup before continuing.");
        return QStringLiteral("Enter the switch IP to continue.");
    case 1:
        return QStringLiteral("Select at least one port to provision.");
    case 2: {
        // Just the first capacity issue is shown; the next one appears once that is solved.
        const QStringList issues = poolCapacityIssues();
        return issues.isEmpty() ? QStringLiteral("Finish this step first.") : issues.first();
    }
    case 3:
        return QStringLiteral("Provision a device before Verify.");
    case 4:
        return QStringLiteral("Finish verification first.");
    case 5:
        return QStringLiteral("Finish verification before saving.");
    default:
        return QStringLiteral("Finish this step first.");
    }
}

QStringList AvBulkProvisionController::poolCapacityIssues() const
{
    return IpPoolAllocator::planCapacityIssues(*m_job);
}

// --- getters ---

bool AvBulkProvisionController::needsSwitchSetup() const
{
    return switchAutomated(*m_job);
}

bool AvBulkProvisionController::usesManualCabling() const
{
    return m_job->portIsolationMode == PortIsolationMode::manualPhysical;
}

bool AvBulkProvisionController::switchPortControlAvailable() const
{
    return AvBulkProvisionFeatures::isSwitchPortControlReady(m_job->switchModel);
}

// Stricter than isSetupLocked: a bench that stopped in its error phase still blocks leaving,
// though the setup can be edited again.
bool AvBulkProvisionController::blocksWizardExit() const
{
    return m_isRunning || m_bench->benchAutoActive() || m_bench->isBenchProvisioning() || m_bench->benchAutoPhase() == BenchAutoPhase::error ||
           m_sweep->isPoolSweepRunning();
}

bool AvBulkProvisionController::canContinueFromCurrentStep() const
{
    if (!m_isInitialized || m_resumePending)
        return false;
    // In preview the Run step waits only for the run and bench provisioning; an automatic bench or
    // a sweep does not hold it up.
    if (m_job->dryRun && m_step == 3)
        return !m_isRunning && !m_bench->isBenchProvisioning();
    return !blocksWizardExit();
}

bool AvBulkProvisionController::isProvisionWriteInFlight() const
{
    if (m_bench->isBenchProvisioning())
        return true;
    // While one of these waits is open the run is still active but not writing, so it does not
    // count as a write in flight.
    const bool gateOpen = m_run->awaitingFactoryDetect() || m_run->awaitingPortContinue() || m_run->awaitingManualConnect();
    return m_isRunning && !gateOpen && !showPortReviewCard();
}

// The card shows only between runs, with no detect or continue wait open and at least one port in
// the run.
bool AvBulkProvisionController::showPortReviewCard() const
{
    return m_review->portReviewMode() && !m_isRunning && !m_run->awaitingFactoryDetect() && !m_run->awaitingPortContinue() &&
           !portsForRun(*m_job).isEmpty();
}

bool AvBulkProvisionController::isSetupLocked() const
{
    return m_isRunning || m_bench->isBenchProvisioning() || m_bench->benchAutoActive() || m_sweep->isPoolSweepRunning();
}

// --- jumps ---

void AvBulkProvisionController::goToStep(int rawStep)
{
    // Noted before the stop, because afterwards the bench no longer reports itself active. Bench
    // and sweep are stopped even if the jump is then refused.
    const bool benchStopped = m_bench->benchAutoActive();
    if (benchStopped)
        m_bench->stopBenchAuto();
    const bool sweepCancelled = m_sweep->cancelPoolSubnetSweep(true);
    // A run not asked to abort holds the step. The view is told only if something was stopped
    // above.
    if (m_isRunning && !m_abortRequested) {
        if (benchStopped || sweepCancelled)
            notifyNow();
        return;
    }
    int target = std::clamp(rawStep, 0, kStepCount - 1);
    // A step left out is replaced by the nearest included one seen from the current step, not from
    // the target. At step 4 with 1 and 2 left out, a jump to 2 lands on 3, not on 0.
    if (!isWizardStepIncluded(*m_job, target))
        target = target < m_step ? previousWizardStep(*m_job, m_step) : nextWizardStep(*m_job, m_step);
    // Leaving Run closes the review watch and any isolation session. This method cannot wait, so
    // the closing runs detached and the step changes at once; prepareLeaveRunStep is the form that
    // waits.
    if (m_step == 3 && target != 3 && (m_review->reviewWatchPort() || m_isolation->hasIsolationSession()))
        detach(m_review->closeReviewPortWatch(), QStringLiteral("[provisioning] Closing the review watch"));
    m_step = target;
    // Run and Verify start the sweep by themselves once; a cancelled one may start again.
    if (sweepCancelled && m_sweep->shouldAutoStartOnStep(target))
        m_sweep->allowAutoStart();
    notifyNow();
    // Comes after m_step is set, so that an automatic sweep is judged by the new step.
    m_sweep->scheduleAutoStart();
}

QCoro::Task<void> AvBulkProvisionController::prepareLeaveRunStep()
{
    if (m_review->reviewWatchPort() || m_isolation->hasIsolationSession())
        co_await m_review->closeReviewPortWatch();
}

// --- resume ---

bool AvBulkProvisionWizard::isResumableJob(const ProvisionJob &job)
{
    // The order decides: preview is never offered again, while a job saved to boot or with devices
    // always is, even without a switch address. Anything less needs an address, and then ports to
    // run under switch control or a planned role.
    if (job.dryRun)
        return false;
    if (job.savedToBoot || !job.registry.isEmpty())
        return true;
    if (job.switchIp.trimmed().isEmpty())
        return false;
    if (switchAutomated(job) && !portsForRun(job).isEmpty())
        return true;
    return hasPlannedRole(job);
}

QString AvBulkProvisionWizard::resumeSummary(const ProvisionJob &job)
{
    QStringList parts;
    if (!job.switchIp.isEmpty())
        parts << QStringLiteral("Switch ") + job.switchIp;
    const int runPorts = int(portsForRun(job).size());
    if (runPorts > 0) {
        const int done = job.portLedgerDoneInPlanCount();
        // Eight ports give "8 ports planned" while none is done and "3/8 ports done" after three.
        // With one device and fast mode off the text goes on with "1 device" and "Strict mode".
        parts << (done == 0 ? QStringLiteral("%1 %2 planned").arg(runPorts).arg(runPorts == 1 ? QStringLiteral("port") : QStringLiteral("ports"))
                            : QStringLiteral("%1/%2 ports done").arg(done).arg(runPorts));
    }
    if (!job.registry.isEmpty())
        parts << QStringLiteral("%1 %2").arg(job.registry.size()).arg(job.registry.size() == 1 ? QStringLiteral("device") : QStringLiteral("devices"));
    if (job.dryRun)
        parts << QStringLiteral("Preview mode");
    if (!job.fastMode)
        parts << QStringLiteral("Strict mode");
    return parts.isEmpty() ? QStringLiteral("Saved configuration") : parts.join(QStringLiteral(" \u00b7 "));
}

// The tests run from most to least finished and the first match wins, so their order is part of
// the result.
int AvBulkProvisionWizard::suggestedStepForJob(const ProvisionJob &job)
{
    // Without switch control step 5 is not in the wizard, so Verify is the last step.
    const int commitStep = switchAutomated(job) ? 5 : 4;
    const bool runHasPorts = !portsForRun(job).isEmpty();
    const auto templateOrRun = [&job] {
        return PortIsolation::usesPortPlanTemplate(job.portIsolationMode, job.usePortPlanTemplate) ? 2 : 3;
    };
    const auto status = [&job](ProvisioningStatus s) {
        return std::any_of(job.registry.cbegin(), job.registry.cend(),
                           [s](const DeviceRegistryEntry &e) { return e.status == s; });
    };
    if (job.savedToBoot)
        return commitStep;
    // One failed device outweighs the passed flag, and the registry tests below then choose the
    // step.
    if (job.verificationPassed && !status(ProvisioningStatus::failed))
        return commitStep;
    if (!job.registry.isEmpty()) {
        QList<DeviceRegistryEntry> counted;
        for (const DeviceRegistryEntry &e : job.registry)
            if (e.status != ProvisioningStatus::skipped)
                counted << e;
        // Must precede the all_of test, which is true for an empty list: a registry of skipped
        // devices alone would otherwise lead to the commit step.
        if (counted.isEmpty())
            return switchAutomated(job) && runHasPorts ? 3 : templateOrRun();
        if (std::all_of(counted.cbegin(), counted.cend(),
                        [](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::verified; }))
            return commitStep;
        // Unfinished devices come before failed ones. One pending and one failed give Run; one
        // verified and one failed give Verify.
        if (status(ProvisioningStatus::pending) || status(ProvisioningStatus::provisioning))
            return 3;
        if (status(ProvisioningStatus::failed) || !switchAutomated(job))
            return 4;
        // Under switch control the devices may all be done while ports are not, so one port
        // missing from the ledger leads back to Run.
        for (const PortPlanEntry &e : portsForRun(job))
            if (!job.portLedgerDone(e.port))
                return 3;
        return 4;
    }
    if (switchAutomated(job) && runHasPorts)
        return 3;
    // Nothing registered and no role planned: critical ports show that the port choice was begun,
    // so the job resumes there, otherwise at the start.
    if (!hasPlannedRole(job))
        return switchAutomated(job) && !job.criticalPorts.isEmpty() ? 1 : 0;
    return templateOrRun();
}

void AvBulkProvisionController::confirmResume()
{
    m_resumePending = false;
    // The job is fitted first, since both the feature limits and the isolation suggestion may
    // alter what suggestedStepForJob reads.
    AvBulkProvisionFeatures::clampJob(*m_job);
    m_isolation->suggestManualIsolationIfNeeded();
    m_step = suggestedStepForJob(*m_job);
    syncRunProgressFromJob();
    // Review mode is for a real job under switch control that already has ports in its ledger.
    if (!m_job->dryRun && switchAutomated(*m_job) && !m_job->portLedger.isEmpty())
        m_review->enterPortReviewMode();
    notifyNow();
    m_sweep->scheduleAutoStart();
}

QCoro::Task<void> AvBulkProvisionController::declineResumeAndStartNew()
{
    // Cleared here as well, because startNewJob may return before it gets to its own reset.
    m_resumePending = false;
    co_await startNewJob();
}

QCoro::Task<void> AvBulkProvisionController::startNewJob()
{
    if (m_isRunning || m_bench->isBenchProvisioning())
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    // A save of the old job being written now takes itself back.
    ++*m_persistEpoch;
    if (m_services.jobs.bumpGeneration)
        m_services.jobs.bumpGeneration();
    // Bench and sweep are stopped while m_job is still the job they were started on.
    m_bench->stopBenchAuto();
    m_sweep->cancelPoolSubnetSweep(true);
    m_bench->forgetForNewJob();
    m_ip694Bench->forgetScan();

    // A new object rather than a reset in place: whoever still holds the old pointer keeps the old
    // job unchanged.
    m_job = std::make_shared<ProvisionJob>(ProvisionJob::create());
    AvBulkProvisionFeatures::clampJob(*m_job);
    m_step = 0;
    m_resumePending = false;
    m_run->forgetForNewJob();
    m_sweep->forgetResult();
    // Notices of the old job are dropped before clearSavedJob, so a failure it reports stays
    // visible.
    m_jobSaveError.reset();
    m_switchPasswordNotice.reset();
    m_switchPasswordNoticeIsAside = false;
    m_isolationRestoreNotice.reset();
    m_review->exitPortReviewMode();

    // The new job is already in place, and clearSavedJob turns exceptions into notices, so a
    // failed clear does not stop the start.
    co_await clearSavedJob();
    if (!self || m_isDisposed)
        co_return;
    co_await m_setup->refreshScannerSuggestions();
    if (!self || m_isDisposed)
        co_return;
    notifyNow();
}

QCoro::Task<void> AvBulkProvisionController::clearSavedJob()
{
    QPointer<AvBulkProvisionController> self(this);
    try {
        co_await m_services.jobs.clear();
    } catch (const SwitchPasswordNotKept &e) {
        // Handlers are tried in order, so the password case stands before the general one and gets
        // its own notice. The controller may have gone during the wait, hence the check in both.
        if (self)
            _notePasswordProblem(e.message());
    } catch (const std::exception &e) {
        if (self)
            m_jobSaveError = QStringLiteral("The saved job could not be cleared: ") + errorText(e);
    }
}

} // namespace kelzo::provisioning
