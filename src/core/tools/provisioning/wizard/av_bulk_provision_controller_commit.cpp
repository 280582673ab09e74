// After the run: the verification pass, the registry edits between the steps
// and when bench or run work refuses them, the save to the switch's boot
// configuration, the export to the device list and closing a verified job
// without a commit.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"

#include <QPointer>
#include <algorithm>

namespace kelzo::provisioning {

// --- verification ---

QCoro::Task<void> AvBulkProvisionController::runVerification()
{
    // A verification pass takes the same m_isRunning flag as a run, so it does not start before
    // initialisation, while a resume is pending, or beside other work that holds the flag.
    if (!m_isInitialized || m_resumePending || m_isRunning)
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    co_await closeReviewPortWatch();
    // Closing the review watch can suspend. Another run may have started or the controller may
    // have gone meanwhile, so the test is repeated before the flag is taken.
    if (!self || m_isDisposed || m_isRunning)
        co_return;
    m_isRunning = true;
    m_abortRequested = false;
    // The old verdict is withdrawn before the pass begins. If the orchestrator throws, the sync
    // below is skipped and nothing here restores it.
    m_job->verificationPassed = false;
    m_job->resultsAcknowledged = false;
    _notifyNow();
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = _createOrchestrator();
    const OrchestratorListener listener = _orchestratorListener();
    std::exception_ptr failure;
    try {
        co_await orchestrator->runVerification(listener);
        if (self && !m_isDisposed) {
            _syncVerificationPassedFromRegistry();
            co_await _saveJob();
        }
    } catch (...) {
        // The exception is held back so that m_isRunning is cleared and the view notified before
        // the caller sees it; otherwise the controller would stay marked as running. Once the
        // controller is gone or disposed, it is dropped instead.
        failure = std::current_exception();
    }
    if (!self || m_isDisposed)
        co_return;
    m_isRunning = false;
    _notifyNow();
    if (failure)
        std::rethrow_exception(failure);
}

// --- registry edits ---

bool AvBulkProvisionController::isRegistryMutationBlocked() const
{
    if (isBenchProvisioning())
        return true;
    // Bench auto blocks edits while it is active, except in its error phase, where the active flag
    // alone does not hold them back.
    if (m_benchAutoActive && m_benchAutoPhase != BenchAutoPhase::error)
        return true;
    // A run parked at a gate is waiting for the operator, so edits are let through. With
    // m_isRunning set and m_awaitingManualConnect true the result is false; with no gate open and
    // no review card it is true.
    const bool gateOpen = m_awaitingFactoryDetect || m_awaitingPortContinue || m_awaitingManualConnect;
    return m_isRunning && !gateOpen && !showPortReviewCard();
}

// Brings what is derived from the registry back in step after entries have gone. It neither saves
// nor notifies, so both removal methods do that afterwards.
void AvBulkProvisionController::_afterRegistryRemoval()
{
    m_job->touch();
    _syncVerificationPassedFromRegistry();
    _syncRunProgressFromJob();
    _invalidateJourneyCache();
    m_sweep->_syncRegistryIntoResult();
}

QCoro::Task<void> AvBulkProvisionController::removeRegistryEntry(QString id)
{
    if (isRegistryMutationBlocked())
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    ProvisionJob &job = *m_job;
    // Pool address and ledger rows are released first, while the entry still exists to name them.
    // An id that matches nothing changes neither, but the job is still synced, persisted and
    // notified.
    for (const DeviceRegistryEntry &e : std::as_const(job.registry)) {
        if (e.id != id)
            continue;
        // An address returns to the reclaimable pool once at most; an absent or blank one is
        // skipped.
        const QString assigned = e.assignedIp.value_or(QString()).trimmed();
        if (!assigned.isEmpty() && !job.reclaimablePoolIps.contains(assigned))
            job.reclaimablePoolIps << assigned;
        job.portLedger.removeIf([&e](const PortLedgerEntry &l) { return l.port == e.port; });
    }
    // Erasing waits until the loop is over, because removing from the list inside it would
    // invalidate the iterators and the reference e.
    job.registry.removeIf([&id](const DeviceRegistryEntry &e) { return e.id == id; });
    _afterRegistryRemoval();
    co_await _persistJob();
    if (!self || m_isDisposed)
        co_return;
    _notifyNow();
}

QCoro::Task<void> AvBulkProvisionController::removeAllFailedRegistryEntries()
{
    if (isRegistryMutationBlocked())
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    ProvisionJob &job = *m_job;
    const qsizetype before = job.registry.size();
    for (const DeviceRegistryEntry &e : std::as_const(job.registry)) {
        if (e.status != ProvisioningStatus::failed)
            continue;
        const QString assigned = e.assignedIp.value_or(QString()).trimmed();
        if (!assigned.isEmpty() && !job.reclaimablePoolIps.contains(assigned))
            job.reclaimablePoolIps << assigned;
        job.portLedger.removeIf([&e](const PortLedgerEntry &l) { return l.port == e.port; });
    }
    job.registry.removeIf([](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::failed; });
    // The difference in size gives the count for the log: 8 entries before and 5 after means 3
    // were cleared. At zero the job was not altered, so it is neither persisted nor notified.
    const qsizetype removed = before - job.registry.size();
    if (removed == 0)
        co_return;
    job.appendLog(QStringLiteral("Cleared %1 failed registry entries").arg(removed));
    _afterRegistryRemoval();
    co_await _persistJob();
    if (!self || m_isDisposed)
        co_return;
    _notifyNow();
}

QCoro::Task<void> AvBulkProvisionController::retryFailedEntry(QString id)
{
    const auto it = std::find_if(m_job->registry.cbegin(), m_job->registry.cend(),
                                 [&id](const DeviceRegistryEntry &e) { return e.id == id; });
    if (it == m_job->registry.cend() || it->status != ProvisioningStatus::failed)
        co_return;
    // The role is copied because the removal below destroys the entry that the iterator points to.
    const DeviceRole role = it->role;
    QPointer<AvBulkProvisionController> self(this);
    co_await removeRegistryEntry(id);
    if (!self || m_isDisposed)
        co_return;
    co_await provisionAdHocDevice(role);
}

// Despite the name, it is the ports that are compared: entries on ports 3, 11 and 7 give 11, and
// an empty registry gives 0.
int AvBulkProvisionController::_maxRegistryDeviceIndex() const
{
    int highest = 0;
    for (const DeviceRegistryEntry &e : std::as_const(m_job->registry))
        highest = std::max(highest, e.port);
    return highest;
}

// --- save to boot ---

QCoro::Task<bool> AvBulkProvisionController::saveToBoot(bool defer)
{
    QPointer<AvBulkProvisionController> self(this);
    // Deferring returns true without contacting the switch, so true from this method does not
    // prove that anything was saved.
    if (defer) {
        m_job->appendLog(QStringLiteral("Operator deferred save-to-boot."));
        co_await _saveJob();
        if (self && !m_isDisposed)
            _notifyNow();
        co_return true;
    }
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = _createOrchestrator();
    // The orchestrator says why it refuses in the job's log; the Commit step shows the same line.
    const auto lastLine = std::make_shared<QString>();
    const OrchestratorListener events = _orchestratorListener();
    // The wrapper remembers the latest log line and passes each event on unchanged. The string is
    // shared, so copies of the listener write to the same one.
    const OrchestratorListener listener = [events, lastLine](const OrchestratorEvent &event) {
        if (const auto *log = std::get_if<OrchestratorLogEvent>(&event))
            *lastLine = log->message;
        if (events)
            events(event);
    };
    bool saved = false;
    std::exception_ptr failure;
    try {
        saved = co_await orchestrator->saveToBoot(listener);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without a live controller no member may be touched, so the outcome goes straight back to the
    // caller.
    if (!self || m_isDisposed) {
        if (failure)
            std::rethrow_exception(failure);
        co_return saved;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            m_saveToBootMessage = QStringLiteral("Save to boot failed: ") + errorText(e);
        }
        m_job->appendLog(*m_saveToBootMessage);
    } else if (!saved) {
        // A refusal is not an exception: the orchestrator returns false, and its last log line
        // becomes the message, or a general text if it logged nothing.
        m_saveToBootMessage = lastLine->isEmpty() ? QStringLiteral("Save to boot was refused") : *lastLine;
    } else {
        m_saveToBootMessage.reset();
    }
    // Reached after success, refusal and failure alike. It stands outside the catch block because
    // co_await is not allowed in a handler, and the failure is rethrown only after the save and
    // the notification.
    co_await _saveJob();
    if (!self || m_isDisposed)
        co_return saved;
    _notifyNow();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

// --- device list ---

bool AvBulkProvisionController::canExportToDeviceList() const
{
    return m_job->portIsolationMode == PortIsolationMode::switchAutomated &&
           !ProvisionJobDeviceListExporter::exportableRegistry(*m_job).isEmpty();
}

bool AvBulkProvisionController::exportsIp681MatrixToDeviceList() const
{
    return ProvisionJobDeviceListExporter::exportsIp681Matrix(*m_job);
}

QString AvBulkProvisionController::suggestedDeviceListTag() const
{
    return ProvisionJobDeviceListExporter::suggestTag(*m_job);
}

QCoro::Task<ProvisionDeviceListImportResult> AvBulkProvisionController::addToDeviceList(QString tag)
{
    // A missing import service is reported as one failed item with a message, so the caller
    // handles it like any other import result.
    if (!m_services.importToDeviceList) {
        ProvisionDeviceListImportResult none;
        none.failed = 1;
        none.messages << QStringLiteral("The device list is not available here");
        co_return none;
    }
    ProvisionDeviceListImportResult result = co_await m_services.importToDeviceList(*m_job, std::move(tag));
    co_return result;
}

// --- close without commit ---

QCoro::Task<void> AvBulkProvisionController::finishVerifiedJobWithoutCommit()
{
    QPointer<AvBulkProvisionController> self(this);
    // Bench auto and the sweep are stopped and the persist epoch is moved on before the job is
    // marked complete and its saved copy cleared.
    if (m_benchAutoActive)
        stopBenchAuto();
    m_sweep->cancelPoolSubnetSweep(true);
    ++*m_persistEpoch;
    m_job->resultsAcknowledged = true;
    m_job->phase = JobPhase::complete;
    m_job->invalidatePortProgressForPlanChange();
    m_job->touch();
    exitPortReviewMode();
    co_await _clearSavedJob();
    if (!self || m_isDisposed)
        co_return;
    _notifyNow();
}

} // namespace kelzo::provisioning
