#include "core/tools/provisioning/wizard/commit_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"

#include <QPointer>
#include <algorithm>

namespace kelzo::provisioning {

CommitStepController::CommitStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

CommitStepController::~CommitStepController() = default;

// --- verification ---

QCoro::Task<void> CommitStepController::runVerification()
{
    if (!m_wizard.isInitialized() || m_wizard.resumePending() || m_wizard.isRunning())
        co_return;
    QPointer<CommitStepController> self(this);
    co_await m_wizard.reviewStep().closeReviewPortWatch();
    if (!self || isDisposed() || m_wizard.isRunning())
        co_return;
    m_wizard.setRunning(true);
    m_wizard.setAbortRequested(false);
    _job().verificationPassed = false;
    _job().resultsAcknowledged = false;
    m_wizard.notifyNow();
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard.createOrchestrator();
    const OrchestratorListener listener = m_wizard.orchestratorListener();
    std::exception_ptr failure;
    try {
        co_await orchestrator->runVerification(listener);
        if (self && !isDisposed()) {
            m_wizard.syncVerificationPassedFromRegistry();
            co_await m_wizard.saveJob();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed())
        co_return;
    m_wizard.setRunning(false);
    m_wizard.notifyNow();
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
    m_wizard.syncVerificationPassedFromRegistry();
    m_wizard.syncRunProgressFromJob();
    m_wizard.invalidateJourneyCache();
    m_wizard.sweepStep().syncRegistryIntoResult();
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
    co_await m_wizard.persistJob();
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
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
    co_await m_wizard.persistJob();
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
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
    co_await m_wizard.benchStep().provisionAdHocDevice(role);
}

// --- save to boot ---

QCoro::Task<bool> CommitStepController::saveToBoot(bool defer)
{
    QPointer<CommitStepController> self(this);
    if (defer) {
        _job().appendLog(QStringLiteral("Operator deferred save-to-boot."));
        co_await m_wizard.saveJob();
        if (self && !isDisposed())
            m_wizard.notifyNow();
        co_return true;
    }
    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard.createOrchestrator();
    // The orchestrator says why it refuses in the job's log; the Commit step shows the same line.
    const auto lastLine = std::make_shared<QString>();
    const OrchestratorListener events = m_wizard.orchestratorListener();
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
    co_await m_wizard.saveJob();
    if (!self || isDisposed())
        co_return saved;
    m_wizard.notifyNow();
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
    if (!m_wizard.services().importToDeviceList) {
        ProvisionDeviceListImportResult none;
        none.failed = 1;
        none.messages << QStringLiteral("The device list is not available here");
        co_return none;
    }
    ProvisionDeviceListImportResult result = co_await m_wizard.services().importToDeviceList(_job(), std::move(tag));
    co_return result;
}

// --- close without commit ---

QCoro::Task<void> CommitStepController::finishVerifiedJobWithoutCommit()
{
    QPointer<CommitStepController> self(this);
    if (m_wizard.benchStep().benchAutoActive())
        m_wizard.benchStep().stopBenchAuto();
    m_wizard.sweepStep().cancelPoolSubnetSweep(true);
    m_wizard.advancePersistEpoch();
    _job().resultsAcknowledged = true;
    _job().phase = JobPhase::complete;
    _job().invalidatePortProgressForPlanChange();
    _job().touch();
    m_wizard.reviewStep().exitPortReviewMode();
    co_await m_wizard.clearSavedJob();
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
}

} // namespace kelzo::provisioning
