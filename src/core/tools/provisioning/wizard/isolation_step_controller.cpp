#include "core/tools/provisioning/wizard/isolation_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <QSet>
#include <utility>

namespace kelzo::provisioning {

namespace {

QCoro::Task<> readSnapshot(SwitchApi &api, std::shared_ptr<SwitchPortSnapshot> out)
{
    *out = co_await api.getPortSnapshot();
}

QCoro::Task<> nothingToDo()
{
    co_return;
}

// The isolation session is one: its operations share one key.
constexpr quint64 kSwitchTurnKey = 0;

bool inIsolationVlan(int pvid)
{
    return pvid > SwitchApi::kIsolationVlanBase && pvid < SwitchApi::kIsolationVlanBase + 53;
}

} // namespace

IsolationStepController::IsolationStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

IsolationStepController::~IsolationStepController() = default;

PortIsolationUiStatus IsolationStepController::isolationStatusFor(int port) const
{
    return m_isolationStatus.value(port, PortIsolationUiStatus::unknown);
}

void IsolationStepController::setPortIsolationMode(PortIsolationMode mode)
{
    // It empties the registry and the ledger that a run or the bench walks.
    if (m_wizard.isSetupLocked())
        return;
    m_wizard.batchEdit([this, mode](ProvisionJob &job) {
        const PortIsolationMode old = job.portIsolationMode;
        job.portIsolationMode = mode;
        SetupStepController::applyDefaultPlanForMode(job, mode);
        if (mode == PortIsolationMode::switchAutomated && old == PortIsolationMode::switchAutomated)
            return;
        job.invalidatePortProgressForPlanChange();
    });
}

void IsolationStepController::suggestManualIsolationIfNeeded()
{
    if (_job().switchModel && !m_wizard.switchPortControlAvailable() &&
        _job().portIsolationMode == PortIsolationMode::switchAutomated)
        setPortIsolationMode(PortIsolationMode::manualPhysical);
}

SwitchSession &IsolationStepController::_ensureIsolationSession()
{
    if (!m_isolationSession) {
        // The session reads the job it was made over for as long as it lives.
        m_isolationSessionJob = m_wizard.jobHandle();
        m_isolationSession = std::make_shared<SwitchSession>(*m_isolationSessionJob, m_wizard.services().switchApis);
    }
    return *m_isolationSession;
}

void IsolationStepController::syncIsolationStatusAfterOrchestratorBatch(bool isolated)
{
    if (_job().portIsolationMode != PortIsolationMode::switchAutomated)
        return;
    for (int port : m_wizard.workingPorts())
        m_isolationStatus.insert(port, isolated ? PortIsolationUiStatus::isolated : PortIsolationUiStatus::open);
    m_workingPortsIsolated = isolated;
}

void IsolationStepController::setIsolationFocusPort(int port)
{
    m_isolationFocusPort = port;
    m_wizard.notifyNow();
}

// --- manual isolation ---

PortIsolationUiStatus IsolationStepController::focusIsolationStatus() const
{
    return m_isolationFocusPort ? isolationStatusFor(*m_isolationFocusPort) : PortIsolationUiStatus::unknown;
}

bool IsolationStepController::canUseIsolationControls() const
{
    return _job().portIsolationMode == PortIsolationMode::switchAutomated && _job().switchSetupComplete() &&
           !_job().dryRun && !m_isolationBusy && !m_wizard.reviewStep().reviewWatchBusy() && !m_wizard.reviewStep().reviewWatchPort() &&
           !(m_wizard.isRunning() && !m_wizard.runStep().awaitingFactoryDetect() && !m_wizard.runStep().awaitingPortContinue());
}

bool IsolationStepController::canFetchFocusPort() const
{
    return m_wizard.reviewStep().canAttemptFetchPort() && m_isolationFocusPort.has_value();
}

void IsolationStepController::clearIsolationStatusMap()
{
    m_isolationStatus.clear();
    m_isolationMessage.reset();
}

SwitchApi &IsolationStepController::HeldSession::api() const
{
    return session->requireConnected();
}

IsolationStepController::HeldSession IsolationStepController::holdIsolationSession()
{
    // A preview sends nothing to the switch, whoever asks.
    if (_job().dryRun)
        throw KelzoException(QStringLiteral("Preview sends nothing to the switch"));
    _ensureIsolationSession();
    return HeldSession{m_isolationSession, m_isolationSessionJob};
}

QCoro::Task<KeyedTurns::Turn> IsolationStepController::switchTurn(KeyedTurns turns)
{
    co_return co_await turns.acquire(kSwitchTurnKey);
}

bool IsolationStepController::switchOperationInFlight() const
{
    return m_switchTurns.busy(kSwitchTurnKey);
}

QCoro::Task<void> IsolationStepController::_isolationSettle(QString text)
{
    m_isolationMessage = text;
    m_wizard.notifyNow();
    co_await m_wizard.pause(m_wizard.services().timings.isolationSettle);
}

QCoro::Task<IsolationStepController::IsolationOutcome> IsolationStepController::_isolationOperation(
    QString starting, QList<int> busy, IsolationCall call, IsolationCall undo, QString settle)
{
    QPointer<IsolationStepController> self(this);
    IsolationOutcome outcome;
    m_isolationBusy = true;
    m_isolationMessage = starting;
    markPortsStatus(busy, PortIsolationUiStatus::busy);
    m_wizard.notifyNow();
    const KeyedTurns::Turn turn = co_await takeSwitchTurn();
    if (!self || isDisposed())
        co_return outcome;
    std::optional<HeldSession> held;
    bool connected = false;
    try {
        held = holdIsolationSession();
        co_await held->session->connect();
        connected = true;
        if (!self || isDisposed())
            co_return outcome;
        co_await call(held->api());
        if (self && !isDisposed() && !settle.isEmpty())
            co_await _isolationSettle(settle);
    } catch (const std::exception &e) {
        outcome.error = errorText(e);
    }
    if (outcome.error && undo && connected && self && !isDisposed()) {
        std::optional<QString> undoError;
        try {
            co_await undo(held->api());
        } catch (const std::exception &e) {
            undoError = errorText(e);
        }
        if (undoError)
            outcome.stillIsolated = mayStillBeIsolated(busy);
    }
    co_return outcome;
}

void IsolationStepController::_endIsolationOperation(const QString &message, const std::optional<QString> &log)
{
    m_isolationMessage = message;
    if (log)
        _job().appendLog(*log);
    m_isolationBusy = false;
    m_wizard.notifyNow();
}

QCoro::Task<bool> IsolationStepController::fetchFocusPort()
{
    if (!m_isolationFocusPort)
        co_return false;
    const int port = *m_isolationFocusPort;
    const QString n = QString::number(port);
    if (_job().dryRun) {
        if (_job().portIsolationMode != PortIsolationMode::switchAutomated || !_job().switchSetupComplete())
            co_return false;
        m_isolationStatus.insert(port, PortIsolationUiStatus::open);
        m_isolationMessage = QStringLiteral("Preview: fetched port ") + n + QStringLiteral(" (no switch ops)");
        m_wizard.notifyNow();
        co_return true;
    }
    if (!m_wizard.reviewStep().canAttemptFetchPort())
        co_return false;
    if (!m_wizard.workingPorts().contains(port)) {
        m_isolationMessage = QStringLiteral("Port ") + n + QStringLiteral(" is uplink — already reachable");
        m_wizard.notifyNow();
        co_return true;
    }
    QPointer<IsolationStepController> self(this);
    const IsolationCall call = [port](SwitchApi &api) { return api.enablePort(port); };
    const IsolationCall undo;
    const QList<int> busy{port};
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Fetching port ") + n + u'…', busy, call,
                                                                  undo, QStringLiteral("Port ") + n +
                                                                            QStringLiteral(" open on management"));
    if (!self || isDisposed())
        co_return false;
    if (!outcome.error) {
        m_isolationStatus.insert(port, PortIsolationUiStatus::open);
        _endIsolationOperation(QStringLiteral("Port ") + n + QStringLiteral(" open"), QStringLiteral("Fetch port ") + n);
        co_return true;
    }
    m_isolationStatus.insert(port, PortIsolationUiStatus::error);
    const QString text = QStringLiteral("Fetch port ") + n + QStringLiteral(" failed: ") + *outcome.error;
    _endIsolationOperation(text, text);
    co_return false;
}

QCoro::Task<void> IsolationStepController::isolateFocusPort()
{
    if (!m_isolationFocusPort || !canUseIsolationControls())
        co_return;
    const int port = *m_isolationFocusPort;
    const QString n = QString::number(port);
    if (!m_wizard.workingPorts().contains(port)) {
        m_isolationMessage = QStringLiteral("Port ") + n + QStringLiteral(" is uplink — not isolated");
        m_wizard.notifyNow();
        co_return;
    }
    QPointer<IsolationStepController> self(this);
    const IsolationCall call = [port](SwitchApi &api) { return api.setPortEnabled(port, false); };
    const IsolationCall undo = [port](SwitchApi &api) { return api.setPortEnabled(port, true); };
    const QList<int> busy{port};
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Isolating port ") + n + u'…', busy, call,
                                                                  undo, QStringLiteral("Port ") + n + QStringLiteral(" isolated"));
    if (!self || isDisposed())
        co_return;
    if (!outcome.error) {
        m_isolationStatus.insert(port, PortIsolationUiStatus::isolated);
        m_workingPortsIsolated = true;
        _endIsolationOperation(QStringLiteral("Port ") + n + QStringLiteral(" isolated"), QStringLiteral("Isolate port ") + n);
        co_return;
    }
    m_isolationStatus.insert(port, PortIsolationUiStatus::error);
    QString text = QStringLiteral("Isolate port ") + n + QStringLiteral(" failed: ") + *outcome.error;
    if (outcome.stillIsolated)
        text += QStringLiteral(" — ") + *outcome.stillIsolated;
    _endIsolationOperation(text, text);
}

QCoro::Task<void> IsolationStepController::isolateAll()
{
    if (!canUseIsolationControls())
        co_return;
    QPointer<IsolationStepController> self(this);
    const QList<int> ports = m_wizard.workingPorts();
    const QString list = DryRunPlanner::listPorts(ports);
    const IsolationCall call = [ports](SwitchApi &api) -> QCoro::Task<> {
        return ports.isEmpty() ? nothingToDo() : api.disablePorts(ports);
    };
    const IsolationCall undo = [ports](SwitchApi &api) -> QCoro::Task<> {
        return ports.isEmpty() ? nothingToDo() : api.enablePorts(ports);
    };
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Isolating working ports…"), ports, call,
                                                                  undo, QStringLiteral("Isolated ports ") + list);
    if (!self || isDisposed())
        co_return;
    if (!outcome.error) {
        markPortsStatus(ports, PortIsolationUiStatus::isolated);
        m_workingPortsIsolated = true;
        _endIsolationOperation(QStringLiteral("All working ports isolated"), QStringLiteral("Isolate all: ") + list);
        co_return;
    }
    markPortsStatus(ports, PortIsolationUiStatus::error);
    QString text = QStringLiteral("Isolate all failed: ") + *outcome.error;
    if (outcome.stillIsolated)
        text += QStringLiteral(" — ") + *outcome.stillIsolated;
    _endIsolationOperation(text, text);
}

QCoro::Task<void> IsolationStepController::restoreAllPorts()
{
    if (_job().portIsolationMode != PortIsolationMode::switchAutomated || !_job().switchSetupComplete() ||
        m_isolationBusy || m_wizard.reviewStep().reviewWatchBusy() || m_wizard.reviewStep().reviewWatchPort() ||
        (m_wizard.isRunning() && !m_wizard.runStep().awaitingFactoryDetect() && !m_wizard.runStep().awaitingPortContinue()))
        co_return;
    const QList<int> ports = m_wizard.workingPorts();
    if (_job().dryRun) {
        m_isolationMessage = QStringLiteral("Preview: restore all (no switch ops)");
        markPortsStatus(ports, PortIsolationUiStatus::open);
        m_wizard.notifyNow();
        co_return;
    }
    QPointer<IsolationStepController> self(this);
    const QString list = DryRunPlanner::listPorts(ports);
    const IsolationCall call = [ports](SwitchApi &api) -> QCoro::Task<> {
        return ports.isEmpty() ? nothingToDo() : api.enablePorts(ports);
    };
    const IsolationCall undo;
    const IsolationOutcome outcome = co_await _isolationOperation(QStringLiteral("Restoring working ports…"), ports, call,
                                                                  undo, QStringLiteral("Restored ports ") + list);
    if (!self || isDisposed())
        co_return;
    if (!outcome.error) {
        markPortsStatus(ports, PortIsolationUiStatus::open);
        m_workingPortsIsolated = false;
        _endIsolationOperation(QStringLiteral("All working ports open"), QStringLiteral("Restore all: ") + list);
        co_return;
    }
    markPortsStatus(ports, PortIsolationUiStatus::error);
    const QString text = QStringLiteral("Restore all failed: ") + *outcome.error + QStringLiteral(" — ") + mayStillBeIsolated(ports);
    _endIsolationOperation(text, text);
}

QCoro::Task<void> IsolationStepController::refreshPortIsolationStatus()
{
    if (_job().portIsolationMode != PortIsolationMode::switchAutomated || !_job().switchSetupComplete() || m_isolationBusy)
        co_return;
    if (_job().dryRun) {
        m_isolationMessage = QStringLiteral("Preview: status refresh skipped");
        m_wizard.notifyNow();
        co_return;
    }
    QPointer<IsolationStepController> self(this);
    const auto snapshot = std::make_shared<SwitchPortSnapshot>();
    const IsolationCall call = [snapshot](SwitchApi &api) { return readSnapshot(api, snapshot); };
    const IsolationCall undo;
    const QList<int> busy;
    const IsolationOutcome outcome =
        co_await _isolationOperation(QStringLiteral("Refreshing port isolation status…"), busy, call, undo, QString());
    if (!self || isDisposed())
        co_return;
    if (outcome.error) {
        _endIsolationOperation(QStringLiteral("Status refresh failed: ") + *outcome.error,
                               QStringLiteral("Port isolation status refresh failed: ") + *outcome.error);
        co_return;
    }
    const QList<int> working = m_wizard.workingPorts();
    QSet<int> seen;
    for (const SwitchPortState &state : std::as_const(snapshot->ports)) {
        if (!working.contains(state.portNumber))
            continue;
        seen.insert(state.portNumber);
        m_isolationStatus.insert(state.portNumber, inIsolationVlan(state.pvid) || !state.enabled
                                                       ? PortIsolationUiStatus::isolated
                                                       : PortIsolationUiStatus::open);
    }
    for (int port : working)
        if (!seen.contains(port) && !m_isolationStatus.contains(port))
            m_isolationStatus.insert(port, PortIsolationUiStatus::unknown);
    _endIsolationOperation(QStringLiteral("Port isolation status refreshed"), std::nullopt);
}

QCoro::Task<bool> IsolationStepController::ensureFocusPortOpen()
{
    if (!m_isolationFocusPort)
        co_return false;
    if (_job().dryRun)
        co_return true;
    QPointer<IsolationStepController> self(this);
    if (focusIsolationStatus() == PortIsolationUiStatus::unknown) {
        co_await refreshPortIsolationStatus();
        if (!self || isDisposed())
            co_return false;
    }
    if (focusIsolationStatus() == PortIsolationUiStatus::open)
        co_return true;
    const bool fetched = co_await fetchFocusPort();
    co_return fetched;
}

void IsolationStepController::markPortsStatus(const QList<int> &ports, PortIsolationUiStatus status)
{
    for (int port : ports)
        m_isolationStatus.insert(port, status);
}

QString IsolationStepController::mayStillBeIsolated(const QList<int> &ports)
{
    return (ports.size() == 1 ? QStringLiteral("Port ") : QStringLiteral("Ports ")) + DryRunPlanner::listPorts(ports) +
           QStringLiteral(" may still be isolated");
}

IsolationStepController::ReleasedSession IsolationStepController::releaseSession()
{
    ReleasedSession released;
    released.session = std::exchange(m_isolationSession, nullptr);
    released.job = std::exchange(m_isolationSessionJob, nullptr);
    released.turns = m_switchTurns;
    // An operation under way may still isolate ports when it lands.
    released.someIsolated = m_workingPortsIsolated || switchOperationInFlight();
    for (const PortIsolationUiStatus status : std::as_const(m_isolationStatus))
        released.someIsolated = released.someIsolated || status == PortIsolationUiStatus::isolated;
    m_workingPortsIsolated = false;
    m_isolationStatus.clear();
    return released;
}

void IsolationStepController::dropIsolationSession(const std::shared_ptr<SwitchSession> &session)
{
    if (m_isolationSession != session)
        return;
    m_isolationSession.reset();
    m_isolationSessionJob.reset();
}

} // namespace kelzo::provisioning
