// The job's isolation mode, the switch session that the isolation controls
// and the review watch share, and the manual isolation controls: a status
// per port, a focus port to open or isolate, isolate all, restore all, the
// ports' state read from the switch, and next, previous and resume at the
// run's gates.
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <QSet>
#include <utility>

namespace kelzo::provisioning {

namespace {

// Turns a read that returns a value into a task without one, the shape that IsolationCall needs.
// The shared pointer is taken by value, so the target outlives the suspension.
QCoro::Task<> readSnapshot(SwitchApi &api, std::shared_ptr<SwitchPortSnapshot> out)
{
    *out = co_await api.getPortSnapshot();
}

// A task that does nothing, for an empty list of working ports, so that the switch gets no command
// with no ports in it.
QCoro::Task<> nothingToDo()
{
    co_return;
}

// Both ends are exclusive: base + 1 and base + 52 count, base and base + 53 do not.
bool inIsolationVlan(int pvid)
{
    return pvid > SwitchApi::kIsolationVlanBase && pvid < SwitchApi::kIsolationVlanBase + 53;
}

} // namespace

// A port without a recorded status reads as unknown, so callers need not fill the map beforehand.
PortIsolationUiStatus AvBulkProvisionController::isolationStatusFor(int port) const
{
    return m_isolationStatus.value(port, PortIsolationUiStatus::unknown);
}

void AvBulkProvisionController::setPortIsolationMode(PortIsolationMode mode)
{
    // It empties the registry and the ledger that a run or the bench walks.
    if (isSetupLocked())
        return;
    // Mode, default plan and progress change within one batch edit.
    _batchEdit([this, mode](ProvisionJob &job) {
        const PortIsolationMode old = job.portIsolationMode;
        job.portIsolationMode = mode;
        SetupStepController::_applyDefaultPlanForMode(job, mode);
        // Choosing the automated mode again keeps the port progress. Any other choice, manual over
        // manual included, discards it.
        if (mode == PortIsolationMode::switchAutomated && old == PortIsolationMode::switchAutomated)
            return;
        job.invalidatePortProgressForPlanChange();
    });
}

// Acts only once a switch model is chosen that has no port control. The change goes through
// setPortIsolationMode, so a locked setup still refuses it.
void AvBulkProvisionController::suggestManualIsolationIfNeeded()
{
    if (m_job->switchModel && !switchPortControlAvailable() &&
        m_job->portIsolationMode == PortIsolationMode::switchAutomated)
        setPortIsolationMode(PortIsolationMode::manualPhysical);
}

SwitchSession &AvBulkProvisionController::_ensureIsolationSession()
{
    // The session is created on first use and then reused. A later change of m_job does not
    // redirect it; while m_isolationSession is set, it keeps the job it was built with.
    if (!m_isolationSession) {
        // The session reads the job it was made over for as long as it lives.
        m_isolationSessionJob = m_job;
        m_isolationSession = std::make_shared<SwitchSession>(*m_isolationSessionJob, m_services.switchApis);
    }
    return *m_isolationSession;
}

// Records what the orchestrator has already done to the working ports; nothing is sent to the
// switch from here. Earlier marks on those ports, busy and error included, are overwritten.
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

// --- manual isolation ---

PortIsolationUiStatus AvBulkProvisionController::focusIsolationStatus() const
{
    return m_isolationFocusPort ? isolationStatusFor(*m_isolationFocusPort) : PortIsolationUiStatus::unknown;
}

// During a run the controls open only at the factory-detect and port-continue gates. The
// manual-connect gate does not count here, although it does allow registry edits. A review watch
// also blocks them, as it shares the switch session.
bool AvBulkProvisionController::canUseIsolationControls() const
{
    return m_job->portIsolationMode == PortIsolationMode::switchAutomated && m_job->switchSetupComplete() &&
           !m_job->dryRun && !m_isolationBusy && !m_reviewWatchBusy && !m_reviewWatchPort &&
           !(m_isRunning && !m_awaitingFactoryDetect && !m_awaitingPortContinue);
}

bool AvBulkProvisionController::canFetchFocusPort() const
{
    return canAttemptFetchPort() && m_isolationFocusPort.has_value();
}

void AvBulkProvisionController::_clearIsolationStatusMap()
{
    m_isolationStatus.clear();
    m_isolationMessage.reset();
}

// Errors leave as exceptions, which _isolationOperation turns into the text of its outcome.
QCoro::Task<SwitchApi *> AvBulkProvisionController::_requireIsolationApi()
{
    // A preview sends nothing to the switch, whoever asks.
    if (m_job->dryRun)
        throw KelzoException(QStringLiteral("Preview sends nothing to the switch"));
    _ensureIsolationSession();
    // The local copy keeps the session alive while connecting, even if the controller drops its
    // own pointer or is destroyed.
    const std::shared_ptr<SwitchSession> session = m_isolationSession;
    SwitchApi *api = co_await session->connect();
    co_return api;
}

// Shows the text and then waits, so the operation still counts as busy until the settle time has
// passed.
QCoro::Task<void> AvBulkProvisionController::_isolationSettle(QString text)
{
    m_isolationMessage = text;
    _notifyNow();
    co_await _pause(m_services.timings.isolationSettle);
}

// Common course of the isolation controls: mark busy, connect, call, settle, and on an error try
// the undo. It leaves m_isolationBusy set on return, so a caller whose controller is still alive
// must finish with _endIsolationOperation or the controls stay blocked. The strings, lists and
// callbacks are taken by value because they are used after suspensions.
QCoro::Task<AvBulkProvisionController::IsolationOutcome> AvBulkProvisionController::_isolationOperation(
    QString starting, QList<int> busy, IsolationCall call, IsolationCall undo, QString settle)
{
    QPointer<AvBulkProvisionController> self(this);
    IsolationOutcome outcome;
    m_isolationBusy = true;
    m_isolationMessage = starting;
    _markPortsStatus(busy, PortIsolationUiStatus::busy);
    _notifyNow();
    SwitchApi *api = nullptr;
    try {
        api = co_await _requireIsolationApi();
        // The outcome is still blank here and looks like success, which is why callers test the
        // controller before they read it.
        if (!self || m_isDisposed)
            co_return outcome;
        co_await call(*api);
        if (self && !m_isDisposed && !settle.isEmpty())
            co_await _isolationSettle(settle);
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
    }
    // If connecting failed, api is null and there is nothing to undo. The undo runs after the
    // catch block, since co_await is not allowed inside a handler.
    if (outcome.error && undo && api && self && !m_isDisposed) {
        std::optional<QString> undoError;
        try {
            co_await undo(*api);
        } catch (const std::exception &e) {
            undoError = errorText(e);
        }
        // Set only when the undo failed as well. After a successful undo the outcome carries the
        // original error alone.
        if (undoError)
            outcome.stillIsolated = _mayStillBeIsolated(busy);
    }
    co_return outcome;
}

// Callers record the new port statuses first, so the single notification here shows status,
// message and released controls together.
void AvBulkProvisionController::_endIsolationOperation(const QString &message, const std::optional<QString> &log)
{
    m_isolationMessage = message;
    if (log)
        m_job->appendLog(*log);
    m_isolationBusy = false;
    _notifyNow();
}

QCoro::Task<bool> AvBulkProvisionController::fetchFocusPort()
{
    if (!m_isolationFocusPort)
        co_return false;
    const int port = *m_isolationFocusPort;
    const QString n = QString::number(port);
    // Preview marks the port open without a switch command. It is handled before
    // canAttemptFetchPort, so that test does not decide the result.
    if (m_job->dryRun) {
        if (m_job->portIsolationMode != PortIsolationMode::switchAutomated || !m_job->switchSetupComplete())
            co_return false;
        m_isolationStatus.insert(port, PortIsolationUiStatus::open);
        m_isolationMessage = QStringLiteral("Preview: fetched port ") + n + QStringLiteral(" (no switch ops)");
        _notifyNow();
        co_return true;
    }
    if (!canAttemptFetchPort())
        co_return false;
    // A port outside the working list counts as reachable, so the answer is true with no command
    // sent.
    if (!_workingPorts().contains(port)) {
        m_isolationMessage = QStringLiteral("Port ") + n + QStringLiteral(" is uplink — already reachable");
        _notifyNow();
        co_return true;
    }
    QPointer<AvBulkProvisionController> self(this);
    const IsolationCall call = [port](SwitchApi &api) { return api.enablePort(port); };
    // Left empty, so a failed opening is not followed by a command that would close the port
    // again.
    const IsolationCall undo;
    const QList<int> busy{port};
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Fetching port ") + n + u'…', busy, call,
                                                                  undo, QStringLiteral("Port ") + n +
                                                                            QStringLiteral(" open on management"));
    if (!self || m_isDisposed)
        co_return false;
    if (!outcome.error) {
        m_isolationStatus.insert(port, PortIsolationUiStatus::open);
        _endIsolationOperation(QStringLiteral("Port ") + n + QStringLiteral(" open"), QStringLiteral("Fetch port ") + n);
        co_return true;
    }
    // The switch may or may not have applied the command, so the port is shown as error until a
    // later operation or refresh says otherwise.
    m_isolationStatus.insert(port, PortIsolationUiStatus::error);
    const QString text = QStringLiteral("Fetch port ") + n + QStringLiteral(" failed: ") + *outcome.error;
    _endIsolationOperation(text, text);
    co_return false;
}

QCoro::Task<void> AvBulkProvisionController::isolateFocusPort()
{
    if (!m_isolationFocusPort || !canUseIsolationControls())
        co_return;
    const int port = *m_isolationFocusPort;
    const QString n = QString::number(port);
    // Ports outside the working list are never shut here; cutting the uplink could cut the
    // connection to the switch itself.
    if (!_workingPorts().contains(port)) {
        m_isolationMessage = QStringLiteral("Port ") + n + QStringLiteral(" is uplink — not isolated");
        _notifyNow();
        co_return;
    }
    QPointer<AvBulkProvisionController> self(this);
    const IsolationCall call = [port](SwitchApi &api) { return api.setPortEnabled(port, false); };
    // If shutting the port fails halfway, it is enabled again so that the device behind it is not
    // left cut off.
    const IsolationCall undo = [port](SwitchApi &api) { return api.setPortEnabled(port, true); };
    const QList<int> busy{port};
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Isolating port ") + n + u'…', busy, call,
                                                                  undo, QStringLiteral("Port ") + n + QStringLiteral(" isolated"));
    if (!self || m_isDisposed)
        co_return;
    if (!outcome.error) {
        m_isolationStatus.insert(port, PortIsolationUiStatus::isolated);
        // One isolated port is enough to set this flag. Opening a single port in fetchFocusPort
        // does not clear it; a successful restore of all ports does.
        m_workingPortsIsolated = true;
        _endIsolationOperation(QStringLiteral("Port ") + n + QStringLiteral(" isolated"), QStringLiteral("Isolate port ") + n);
        co_return;
    }
    m_isolationStatus.insert(port, PortIsolationUiStatus::error);
    QString text = QStringLiteral("Isolate port ") + n + QStringLiteral(" failed: ") + *outcome.error;
    // Added only if the undo failed too, so the operator learns that the port may still be closed.
    if (outcome.stillIsolated)
        text += QStringLiteral(" — ") + *outcome.stillIsolated;
    _endIsolationOperation(text, text);
}

QCoro::Task<void> AvBulkProvisionController::isolateAll()
{
    if (!canUseIsolationControls())
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    // The list is taken once, so the command, the undo and the status marks refer to the same
    // ports even if the plan changes during the wait.
    const QList<int> ports = _workingPorts();
    const QString list = DryRunPlanner::listPorts(ports);
    const IsolationCall call = [ports](SwitchApi &api) -> QCoro::Task<> {
        // With no working ports the operation still connects and then succeeds without a port
        // command.
        return ports.isEmpty() ? nothingToDo() : api.disablePorts(ports);
    };
    const IsolationCall undo = [ports](SwitchApi &api) -> QCoro::Task<> {
        return ports.isEmpty() ? nothingToDo() : api.enablePorts(ports);
    };
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Isolating working ports…"), ports, call,
                                                                  undo, QStringLiteral("Isolated ports ") + list);
    if (!self || m_isDisposed)
        co_return;
    if (!outcome.error) {
        _markPortsStatus(ports, PortIsolationUiStatus::isolated);
        m_workingPortsIsolated = true;
        _endIsolationOperation(QStringLiteral("All working ports isolated"), QStringLiteral("Isolate all: ") + list);
        co_return;
    }
    _markPortsStatus(ports, PortIsolationUiStatus::error);
    QString text = QStringLiteral("Isolate all failed: ") + *outcome.error;
    if (outcome.stillIsolated)
        text += QStringLiteral(" — ") + *outcome.stillIsolated;
    _endIsolationOperation(text, text);
}

QCoro::Task<void> AvBulkProvisionController::restoreAllPorts()
{
    // The same conditions as canUseIsolationControls except for preview, which gets its own answer
    // below instead of a silent return.
    if (m_job->portIsolationMode != PortIsolationMode::switchAutomated || !m_job->switchSetupComplete() ||
        m_isolationBusy || m_reviewWatchBusy || m_reviewWatchPort ||
        (m_isRunning && !m_awaitingFactoryDetect && !m_awaitingPortContinue))
        co_return;
    const QList<int> ports = _workingPorts();
    if (m_job->dryRun) {
        m_isolationMessage = QStringLiteral("Preview: restore all (no switch ops)");
        _markPortsStatus(ports, PortIsolationUiStatus::open);
        _notifyNow();
        co_return;
    }
    QPointer<AvBulkProvisionController> self(this);
    const QString list = DryRunPlanner::listPorts(ports);
    const IsolationCall call = [ports](SwitchApi &api) -> QCoro::Task<> {
        return ports.isEmpty() ? nothingToDo() : api.enablePorts(ports);
    };
    // There is no undo, because shutting the ports again would work against the restore. The
    // outcome therefore never carries stillIsolated, and the failure text below adds that warning
    // itself.
    const IsolationCall undo;
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Restoring working ports…"), ports, call,
                                                                  undo, QStringLiteral("Restored ports ") + list);
    if (!self || m_isDisposed)
        co_return;
    if (!outcome.error) {
        _markPortsStatus(ports, PortIsolationUiStatus::open);
        // Cleared only after the whole restore succeeded; after a failure the flag keeps its
        // value.
        m_workingPortsIsolated = false;
        _endIsolationOperation(QStringLiteral("All working ports open"), QStringLiteral("Restore all: ") + list);
        co_return;
    }
    _markPortsStatus(ports, PortIsolationUiStatus::error);
    const QString text = QStringLiteral("Restore all failed: ") + *outcome.error + QStringLiteral(" — ") + _mayStillBeIsolated(ports);
    _endIsolationOperation(text, text);
}

QCoro::Task<void> AvBulkProvisionController::refreshPortIsolationStatus()
{
    if (m_job->portIsolationMode != PortIsolationMode::switchAutomated || !m_job->switchSetupComplete() || m_isolationBusy)
        co_return;
    if (m_job->dryRun) {
        m_isolationMessage = QStringLiteral("Preview: status refresh skipped");
        _notifyNow();
        co_return;
    }
    QPointer<AvBulkProvisionController> self(this);
    // Shared with the call, which fills it during the operation; it is read only after the error
    // test.
    const auto snapshot = std::make_shared<SwitchPortSnapshot>();
    const IsolationCall call = [snapshot](SwitchApi &api) { return readSnapshot(api, snapshot); };
    const IsolationCall undo;
    // No port is marked busy, so a failed refresh leaves the statuses as they were.
    const QList<int> busy;
    const IsolationOutcome outcome =
        co_await _isolationOperation(QStringLiteral("Refreshing port isolation status…"), busy, call, undo, QString());
    if (!self || m_isDisposed)
        co_return;
    if (outcome.error) {
        _endIsolationOperation(QStringLiteral("Status refresh failed: ") + *outcome.error,
                               QStringLiteral("Port isolation status refresh failed: ") + *outcome.error);
        co_return;
    }
    const QList<int> working = _workingPorts();
    QSet<int> seen;
    for (const SwitchPortState &state : std::as_const(snapshot->ports)) {
        if (!working.contains(state.portNumber))
            continue;
        seen.insert(state.portNumber);
        // A port counts as isolated in two ways: it is disabled, or it is enabled but its pvid
        // lies in the isolation range. Testing only one would show some isolated ports as open.
        m_isolationStatus.insert(state.portNumber, inIsolationVlan(state.pvid) || !state.enabled
                                                       ? PortIsolationUiStatus::isolated
                                                       : PortIsolationUiStatus::open);
    }
    // A working port that the switch did not report keeps its earlier status; only one with no
    // status at all is entered as unknown.
    for (int port : working)
        if (!seen.contains(port) && !m_isolationStatus.contains(port))
            m_isolationStatus.insert(port, PortIsolationUiStatus::unknown);
    // A successful refresh changes nothing on the switch, so it updates the message without a line
    // in the job's log.
    _endIsolationOperation(QStringLiteral("Port isolation status refreshed"), std::nullopt);
}

QCoro::Task<bool> AvBulkProvisionController::_ensureFocusPortOpen()
{
    if (!m_isolationFocusPort)
        co_return false;
    if (m_job->dryRun)
        co_return true;
    QPointer<AvBulkProvisionController> self(this);
    // An unknown status is read from the switch first, which can spare a fetch. If the refresh
    // fails, the status stays unknown and the fetch below is tried anyway.
    if (focusIsolationStatus() == PortIsolationUiStatus::unknown) {
        co_await refreshPortIsolationStatus();
        if (!self || m_isDisposed)
            co_return false;
    }
    if (focusIsolationStatus() == PortIsolationUiStatus::open)
        co_return true;
    // Reached for isolated, busy, error and still unknown ports; fetchFocusPort applies its own
    // conditions and may refuse.
    const bool fetched = co_await fetchFocusPort();
    co_return fetched;
}

// --- at the run's gates ---

void AvBulkProvisionController::nextSwitchPort()
{
    _cancelPreviewAutoTimer();
    // Next means a different answer at each gate: next at the port-continue gate, skipped at
    // factory detection. An answer that is no longer open is left alone, and away from a gate only
    // the preview timer is cancelled.
    if (m_awaitingPortContinue && m_portContinueAnswer && m_portContinueAnswer->isOpen()) {
        m_manualTargeting = true;
        _answerPortContinue(PortContinueAction::next);
    } else if (m_awaitingFactoryDetect && m_factoryDetectAnswer && m_factoryDetectAnswer->isOpen()) {
        m_manualTargeting = true;
        _answerFactoryDetect(FactoryDetectSkipped{});
    }
}

void AvBulkProvisionController::previousSwitchPort()
{
    _cancelPreviewAutoTimer();
    if (m_awaitingPortContinue) {
        // Gate positions count from 1, so at 1 there is no earlier port and the call leaves the
        // gate open. At 2 it goes back.
        if (m_portContinueAnswer && m_portContinueAnswer->isOpen() && m_gateIndex > 1) {
            m_manualTargeting = true;
            _answerPortContinue(PortContinueAction::previous);
        }
    } else if (m_awaitingFactoryDetect) {
        if (m_factoryDetectAnswer && m_factoryDetectAnswer->isOpen() && m_gateIndex > 1) {
            m_manualTargeting = true;
            _answerFactoryDetect(FactoryDetectGoPrevious{});
        }
    }
}

QCoro::Task<void> AvBulkProvisionController::resumeFactoryDetectAuto()
{
    if (m_awaitingPortContinue) {
        if (m_portContinueAnswer && m_portContinueAnswer->isOpen()) {
            // Cleared before the answer is given, so that whatever the answer sets going already
            // sees automatic targeting.
            m_manualTargeting = false;
            _answerPortContinue(PortContinueAction::resumeAuto);
        }
        co_return;
    }
    if (!m_awaitingFactoryDetect)
        co_return;
    QPointer<AvBulkProvisionController> self(this);
    // Copied because m_gatePort may belong to another gate once the wait below is over.
    const std::optional<int> port = m_gatePort;
    const bool live = !m_job->dryRun;
    // The gate this resume is for; a later gate is not answered by it.
    const std::shared_ptr<GateAnswer<FactoryDetectGateResult>> gate = m_factoryDetectAnswer;
    if (live && port) {
        setIsolationFocusPort(*port);
        const bool open = co_await _ensureFocusPortOpen();
        // A different pointer means that the run has moved to another gate, so neither its message
        // nor its targeting is touched.
        if (!self || m_isDisposed || m_factoryDetectAnswer != gate)
            co_return;
        // The gate stays open and manual targeting keeps its value, so the operator can fetch the
        // port and resume again.
        if (!open) {
            m_gateMessage = QStringLiteral("Resume auto blocked — fetch port %1 failed. Fetch manually, then try again.").arg(*port);
            _notifyNow();
            co_return;
        }
    }
    m_manualTargeting = false;
    // A port done in the ledger is skipped only if no registry entry on it has failed. If port 5
    // is done and clean of failures, the gate is answered as skipped; with a failed entry on port
    // 5 the gate stays open for another detection.
    if (live && port && m_job->portLedgerDone(*port)) {
        const bool failedEntry = std::any_of(m_job->registry.cbegin(), m_job->registry.cend(), [&port](const DeviceRegistryEntry &e) {
            return e.port == *port && e.status == ProvisioningStatus::failed;
        });
        if (!failedEntry) {
            if (gate && gate->isOpen()) {
                m_gateMessage = QStringLiteral("Auto queue resumed from port %1 — skipping finished ports ahead…").arg(*port);
                _notifyNow();
                _answerFactoryDetect(FactoryDetectSkipped{});
            }
            co_return;
        }
    }
    // Preview has no device to wait for, so the timer that was cancelled by manual stepping is
    // armed again for the current gate.
    if (!live) {
        _armPreviewFactoryDetectTimer(m_gateStep, m_gateIndex);
        co_return;
    }
    // The gate is not answered here. It stays open for factory detection, and the message names
    // the expected address, or either factory address if none is set.
    m_gateMessage = QStringLiteral("Auto queue resumed from port ") + (port ? QString::number(*port) : QStringLiteral("?")) +
                    QStringLiteral(" — watching for ") + m_gateExpectedIp.value_or(QStringLiteral("either factory IP")) + u'…';
    _notifyNow();
}

} // namespace kelzo::provisioning
