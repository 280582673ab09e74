// The job's isolation mode, the switch session that the isolation controls
// and the review watch share, and leaving port review.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/switch/switch_session.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace kelzo::provisioning {

PortIsolationUiStatus AvBulkProvisionController::isolationStatusFor(int port) const
{
    return m_isolationStatus.value(port, PortIsolationUiStatus::unknown);
}

void AvBulkProvisionController::setPortIsolationMode(PortIsolationMode mode)
{
    // It empties the registry and the ledger that a run or the bench walks.
    if (isSetupLocked())
        return;
    _batchEdit([this, mode](ProvisionJob &job) {
        const PortIsolationMode old = job.portIsolationMode;
        job.portIsolationMode = mode;
        _applyDefaultPlanForMode(job, mode);
        if (mode == PortIsolationMode::switchAutomated && old == PortIsolationMode::switchAutomated)
            return;
        job.invalidatePortProgressForPlanChange();
    });
}

void AvBulkProvisionController::suggestManualIsolationIfNeeded()
{
    if (m_job->switchModel && !switchPortControlAvailable() &&
        m_job->portIsolationMode == PortIsolationMode::switchAutomated)
        setPortIsolationMode(PortIsolationMode::manualPhysical);
}

SwitchSession &AvBulkProvisionController::_ensureIsolationSession()
{
    if (!m_isolationSession) {
        // The session reads the job it was made over for as long as it lives.
        m_isolationSessionJob = m_job;
        m_isolationSession = std::make_shared<SwitchSession>(*m_isolationSessionJob, m_services.switchApis);
    }
    return *m_isolationSession;
}

void AvBulkProvisionController::_syncIsolationStatusAfterOrchestratorBatch(bool isolated)
{
    if (m_job->portIsolationMode != PortIsolationMode::switchAutomated)
        return;
    for (int port : _workingPorts())
        m_isolationStatus.insert(port, isolated ? PortIsolationUiStatus::isolated : PortIsolationUiStatus::open);
    m_workingPortsIsolated = isolated;
}

void AvBulkProvisionController::setIsolationFocusPort(int port)
{
    m_isolationFocusPort = port;
    _notifyNow();
}

// --- review mode ---

void AvBulkProvisionController::enterPortReviewMode()
{
    const QList<PortPlanEntry> ports =
        PortPlan::runPortPlanEntries(m_job->criticalPorts, m_job->portPlan,
                                     m_job->portIsolationMode == PortIsolationMode::switchAutomated);
    if (ports.isEmpty())
        return;
    m_portReviewMode = true;
    m_reviewCursor = 0;
    for (int i = 0; i < ports.size(); ++i)
        if (!m_job->portLedgerDone(ports.at(i).port)) {
            m_reviewCursor = i;
            break;
        }
    m_reviewProbeReachable.reset();
    _notifyNow();
    setIsolationFocusPort(ports.at(m_reviewCursor).port);
}

void AvBulkProvisionController::exitPortReviewMode()
{
    m_portReviewMode = false;
    m_reviewProbeReachable.reset();
    ++m_reviewProbeGeneration;
    detach(closeReviewPortWatch(), QStringLiteral("[provisioning] Closing the review watch"));
    _notifyNow();
}

QCoro::Task<void> AvBulkProvisionController::closeReviewPortWatch()
{
    QPointer<AvBulkProvisionController> self(this);
    ++m_reviewWatchGeneration;
    const std::optional<int> watched = std::exchange(m_reviewWatchPort, std::nullopt);
    m_reviewWatchMessage.reset();
    m_reviewWatchNote.reset();
    if (!watched && !m_isolationSession) {
        m_workingPortsIsolated = false;
        co_return;
    }
    m_reviewWatchBusy = true;
    _notifyNow();
    const std::shared_ptr<SwitchSession> session = m_isolationSession;
    const std::shared_ptr<ProvisionJob> sessionJob = m_isolationSessionJob;
    if (session && sessionJob && !sessionJob->dryRun) {
        const QList<int> ports = PortPlan::isolationPortsForJob(sessionJob->criticalPorts, sessionJob->portCount);
        try {
            if (!ports.isEmpty()) {
                SwitchApi *api = co_await session->connect();
                co_await api->enablePorts(ports);
                if (self && !m_isDisposed) {
                    m_reviewWatchMessage = QStringLiteral("Restored working ports after review watch\u2026");
                    _notifyNow();
                    QTimer settle;
                    settle.setSingleShot(true);
                    settle.start(kIsolationSettle_ms);
                    co_await settle;
                }
                if (self)
                    for (int port : ports)
                        m_isolationStatus.insert(port, PortIsolationUiStatus::open);
            }
        } catch (const std::exception &e) {
            sessionJob->appendLog(QStringLiteral("Review watch close switch ops failed: ") + errorText(e));
        }
        try {
            co_await session->disconnect();
        } catch (const std::exception &) {
            // The ports are what matters; a session that does not log out ends with the switch's time-out.
        }
    }
    if (!self)
        co_return;
    if (m_isolationSession == session) {
        m_isolationSession.reset();
        m_isolationSessionJob.reset();
    }
    m_workingPortsIsolated = false;
    m_reviewWatchBusy = false;
    _notifyNow();
}

} // namespace kelzo::provisioning
