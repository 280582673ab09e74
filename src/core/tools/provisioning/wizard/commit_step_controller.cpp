#include "core/tools/provisioning/wizard/commit_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"

#include <QPointer>
#include <algorithm>

namespace kelzo::provisioning {

CommitStepController::CommitStepController(AvBulkProvisionController &wizard)
    : WizardStepController(wizard)
{
}

CommitStepController::~CommitStepController() = default;

// --- verification ---

QCoro::Task<void> CommitStepController::runVerification()
{
    if (!m_wizard.isInitialized() || m_wizard.resumePending() || m_wizard.m_isRunning)
        co_return;
    QPointer<CommitStepController> self(this);
    co_await m_wizard.review().closeReviewPortWatch();
    if (!self || isDisposed() || m_wizard.m_isRunning)
        co_return;
    m_wizard.m_isRunning = true;
    m_wizard.m_abortRequested = false;
    _job().verificationPassed = false;
    _job().resultsAcknowledged = false;
    m_wizard._notifyNow();
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard._createOrchestrator();
    const OrchestratorListener listener = m_wizard._orchestratorListener();
    std::exception_ptr failure;
    try {
        co_await orchestrator->runVerification(listener);
        if (self && !isDisposed()) {
            m_wizard._syncVerificationPassedFromRegistry();
            co_await m_wizard._saveJob();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed())
        co_return;
    m_wizard.m_isRunning = false;
    m_wizard._notifyNow();
    if (failure)
        std::rethrow_exception(failure);
}

// --- registry edits ---

bool CommitStepController::isRegistryMutationBlocked() const
{
    return m_wizard.isRegistryMutationBlocked();
}

void CommitStepController::_afterRegistryRemoval()
{
    _job().touch();
    m_wizard._syncVerificationPassedFromRegistry();
    m_wizard._syncRunProgressFromJob();
    m_wizard._invalidateJourneyCache();
    m_wizard.sweep().syncRegistryIntoResult();
}

QCoro::Task<void> CommitStepController::removeRegistryEntry(QString id)
{
    if (isRegistryMutationBlocked())
        co_return;
    QPointer<CommitStepController> self(this);
    ProvisionJob &job = _job();
    for (const DeviceRegistryEntry &e : std::as_const(job.registry)) {
        if (e.id != id)
            continue;
        const QString assigned = e.assignedIp.value_or(QString()).trimmed();
        if (!assigned.isEmpty() && !job.reclaimablePoolIps.contains(assigned))
            job.reclaimablePoolIps << assigned;
        job.portLedger.removeIf([&e](const PortLedgerEntry &l) { return l.port == e.port; });
    }
    job.registry.removeIf([&id](const DeviceRegistryEntry &e) { return e.id == id; });
    _afterRegistryRemoval();
    co_await m_wizard._persistJob();
    if (!self || isDisposed())
        co_return;
    m_wizard._notifyNow();
}

QCoro::Task<void> CommitStepController::removeAllFailedRegistryEntries()
{
    if (isRegistryMutationBlocked())
        co_return;
    QPointer<CommitStepController> self(this);
    ProvisionJob &job = _job();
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
    const qsizetype removed = before - job.registry.size();
    if (removed == 0)
        co_return;
    job.appendLog(QStringLiteral("Cleared %1 failed registry entries").arg(removed));
    _afterRegistryRemoval();
    co_await m_wizard._persistJob();
    if (!self || isDisposed())
        co_return;
    m_wizard._notifyNow();
}

QCoro::Task<void> CommitStepController::retryFailedEntry(QString id)
{
    const auto it = std::find_if(_job().registry.cbegin(), _job().registry.cend(),
                                 [&id](const DeviceRegistryEntry &e) { return e.id == id; });
    if (it == _job().registry.cend() || it->status != ProvisioningStatus::failed)
        co_return;
    const DeviceRole role = it->role;
    QPointer<CommitStepController> self(this);
    co_await removeRegistryEntry(id);
    if (!self || isDisposed())
        co_return;
    co_await m_wizard.bench().provisionAdHocDevice(role);
}

// --- save to boot ---

QCoro::Task<bool> CommitStepController::saveToBoot(bool defer)
{
    QPointer<CommitStepController> self(this);
    if (defer) {
        _job().appendLog(QStringLiteral("Operator deferred save-to-boot."));
        co_await m_wizard._saveJob();
        if (self && !isDisposed())
            m_wizard._notifyNow();
        co_return true;
    }
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard._createOrchestrator();
    // The orchestrator says why it refuses in the job's log; the Commit step shows the same line.
    const auto lastLine = std::make_shared<QString>();
    const OrchestratorListener events = m_wizard._orchestratorListener();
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
    if (!self || isDisposed()) {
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
        _job().appendLog(*m_saveToBootMessage);
    } else if (!saved) {
        m_saveToBootMessage = lastLine->isEmpty() ? QStringLiteral("Save to boot was refused") : *lastLine;
    } else {
        m_saveToBootMessage.reset();
    }
    co_await m_wizard._saveJob();
    if (!self || isDisposed())
        co_return saved;
    m_wizard._notifyNow();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

// --- device list ---

bool CommitStepController::canExportToDeviceList() const
{
    return _job().portIsolationMode == PortIsolationMode::switchAutomated &&
           !ProvisionJobDeviceListExporter::exportableRegistry(_job()).isEmpty();
}

bool CommitStepController::exportsIp681MatrixToDeviceList() const
{
    return ProvisionJobDeviceListExporter::exportsIp681Matrix(_job());
}

QString CommitStepController::suggestedDeviceListTag() const
{
    return ProvisionJobDeviceListExporter::suggestTag(_job());
}

QCoro::Task<ProvisionDeviceListImportResult> CommitStepController::addToDeviceList(QString tag)
{
    if (!m_wizard.m_services.importToDeviceList) {
        ProvisionDeviceListImportResult none;
        none.failed = 1;
        none.messages << QStringLiteral("The device list is not available here");
        co_return none;
    }
    ProvisionDeviceListImportResult result = co_await m_wizard.m_services.importToDeviceList(_job(), std::move(tag));
    co_return result;
}

// --- close without commit ---

QCoro::Task<void> CommitStepController::finishVerifiedJobWithoutCommit()
{
    QPointer<CommitStepController> self(this);
    if (m_wizard.bench().benchAutoActive())
        m_wizard.bench().stopBenchAuto();
    m_wizard.sweep().cancelPoolSubnetSweep(true);
    ++*m_wizard.m_persistEpoch;
    _job().resultsAcknowledged = true;
    _job().phase = JobPhase::complete;
    _job().invalidatePortProgressForPlanChange();
    _job().touch();
    m_wizard.review().exitPortReviewMode();
    co_await m_wizard._clearSavedJob();
    if (!self || isDisposed())
        co_return;
    m_wizard._notifyNow();
}

} // namespace kelzo::provisioning
