#include "core/tools/provisioning/wizard/review_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/dry_run_planner.h"
#include "core/tools/provisioning/switch/switch_session.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"

#include <QPointer>
#include <utility>

namespace kelzo::provisioning {

ReviewStepController::ReviewStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

ReviewStepController::~ReviewStepController() = default;

ReviewStepController::WatchWork::WatchWork(ReviewStepController *review) : m_review(review)
{
    ++review->m_reviewWatchWork;
}

void ReviewStepController::WatchWork::end()
{
    if (m_review)
        --m_review->m_reviewWatchWork;
    m_review.clear();
}

void ReviewStepController::stopWatch()
{
    ++m_reviewWatchGeneration;
    m_reviewWatchPort.reset();
    m_reviewWatchMessage.reset();
}

QList<PortPlanEntry> ReviewStepController::_reviewPortPlan() const
{
    return PortPlan::runPortPlanEntries(_job().criticalPorts, _job().portPlan,
                                        _job().portIsolationMode == PortIsolationMode::switchAutomated);
}

// --- getters ---

std::optional<PortPlanEntry> ReviewStepController::portReviewEntry() const
{
    const QList<PortPlanEntry> ports = _reviewPortPlan();
    if (ports.isEmpty())
        return std::nullopt;
    return ports.at(std::clamp(m_reviewCursor, 0, int(ports.size()) - 1));
}

std::optional<PortLedgerEntry> ReviewStepController::portReviewLedger() const
{
    const std::optional<PortPlanEntry> entry = portReviewEntry();
    const PortLedgerEntry *ledger = entry ? _job().ledgerEntry(entry->port) : nullptr;
    return ledger ? std::optional<PortLedgerEntry>(*ledger) : std::nullopt;
}

bool ReviewStepController::isReviewWatchingCurrent() const
{
    const std::optional<PortPlanEntry> entry = portReviewEntry();
    return m_reviewWatchPort && entry && *m_reviewWatchPort == entry->port;
}

bool ReviewStepController::canOpenReviewPortWatch() const
{
    return m_portReviewMode && !m_wizard.isRunning() && !reviewWatchBusy() && portReviewEntry() &&
           _job().portIsolationMode == PortIsolationMode::switchAutomated && !isReviewWatchingCurrent() &&
           (_job().dryRun || _job().switchSetupComplete());
}

bool ReviewStepController::canCloseReviewPortWatch() const
{
    return m_portReviewMode && m_reviewWatchPort && !reviewWatchBusy();
}

bool ReviewStepController::canNextReviewPort() const
{
    return m_portReviewMode && !reviewWatchBusy() && m_reviewCursor < int(_reviewPortPlan().size()) - 1;
}

bool ReviewStepController::canAttemptFetchPort() const
{
    if (_job().portIsolationMode != PortIsolationMode::switchAutomated || !_job().switchSetupComplete() ||
        _job().dryRun || m_wizard.isolationStep().isolationBusy() || reviewWatchBusy() || m_reviewWatchPort)
        return false;
    if (m_wizard.isRunning() && !m_wizard.runStep().awaitingFactoryDetect() && !m_wizard.runStep().awaitingPortContinue())
        return m_portReviewMode;
    return true;
}

// --- review mode ---

void ReviewStepController::enterPortReviewMode()
{
    const QList<PortPlanEntry> ports = _reviewPortPlan();
    if (ports.isEmpty())
        return;
    m_portReviewMode = true;
    m_reviewCursor = 0;
    for (int i = 0; i < ports.size(); ++i)
        if (!_job().portLedgerDone(ports.at(i).port)) {
            m_reviewCursor = i;
            break;
        }
    m_reviewProbeReachable.reset();
    m_wizard.notifyNow();
    m_wizard.isolationStep().setIsolationFocusPort(ports.at(m_reviewCursor).port);
    _schedulePortReviewProbe();
}

void ReviewStepController::exitPortReviewMode()
{
    m_portReviewMode = false;
    m_reviewProbeReachable.reset();
    ++m_reviewProbeGeneration;
    detach(closeReviewPortWatch(), QStringLiteral("[provisioning] Closing the review watch"));
    m_wizard.notifyNow();
}

QCoro::Task<void> ReviewStepController::leavePortReviewMode()
{
    QPointer<ReviewStepController> self(this);
    m_portReviewMode = false;
    m_reviewProbeReachable.reset();
    ++m_reviewProbeGeneration;
    co_await closeReviewPortWatch();
    if (self)
        m_wizard.notifyNow();
}

void ReviewStepController::nextReviewPort()
{
    if (!m_portReviewMode || reviewWatchBusy() || _reviewPortPlan().isEmpty())
        return;
    m_reviewCursor = std::clamp(m_reviewCursor + 1, 0, int(_reviewPortPlan().size()) - 1);
    _afterReviewCursorMove();
}

void ReviewStepController::previousReviewPort()
{
    if (!m_portReviewMode || reviewWatchBusy() || _reviewPortPlan().isEmpty())
        return;
    m_reviewCursor = std::clamp(m_reviewCursor - 1, 0, int(_reviewPortPlan().size()) - 1);
    _afterReviewCursorMove();
}

void ReviewStepController::jumpReviewPort(int port)
{
    if (!m_portReviewMode || reviewWatchBusy())
        return;
    const QList<PortPlanEntry> ports = _reviewPortPlan();
    int position = -1;
    for (int i = 0; i < ports.size(); ++i)
        if (ports.at(i).port == port) {
            position = i;
            break;
        }
    if (position < 0)
        return;
    if (position == m_reviewCursor && m_reviewWatchPort == port && m_wizard.isolationStep().isolationFocusPort() == port)
        return;
    m_reviewCursor = position;
    _afterReviewCursorMove();
}

void ReviewStepController::_afterReviewCursorMove()
{
    m_reviewProbeReachable.reset();
    if (const std::optional<PortPlanEntry> entry = portReviewEntry())
        m_wizard.isolationStep().setIsolationFocusPort(entry->port);
    if (!m_reviewWatchPort)
        _schedulePortReviewProbe();
    else
        detach(openReviewPortWatch(), QStringLiteral("[provisioning] Moving the review watch"));
}

// --- reachability probe ---

void ReviewStepController::_schedulePortReviewProbe()
{
    const std::optional<PortPlanEntry> entry = portReviewEntry();
    if (!entry)
        return;
    const int generation = ++m_reviewProbeGeneration;
    const std::optional<QString> address = _job().expectedIpForPort(entry->port);
    if (!address) {
        m_reviewProbeReachable.reset();
        return;
    }
    detach(_runPortReviewProbe(entry->port, *address, generation), QStringLiteral("[provisioning] Probing the reviewed port"));
}

QCoro::Task<void> ReviewStepController::_runPortReviewProbe(int port, QString address, int generation)
{
    QPointer<ReviewStepController> self(this);
    bool reachable = false;
    try {
        if (m_wizard.services().isAssignedLive)
            reachable = co_await m_wizard.services().isAssignedLive(_job(), address);
        else
            reachable = co_await BenchFactoryProber::isAssignedLive(_job(), m_wizard.services().probeTools, address);
    } catch (const std::exception &) {
        reachable = false;
    }
    if (!self || isDisposed() || !m_portReviewMode || m_reviewProbeGeneration != generation || m_reviewWatchPort)
        co_return;
    const std::optional<PortPlanEntry> entry = portReviewEntry();
    if (!entry || entry->port != port)
        co_return;
    m_reviewProbeReachable = reachable;
    _job().recordPortLedgerProbe(port, reachable);
    m_wizard.persistJobUnawaited();
    m_wizard.notifyNow();
}

// --- watch ---

QCoro::Task<void> ReviewStepController::_reviewWatchSettle(QString text)
{
    QPointer<ReviewStepController> self(this);
    m_reviewWatchMessage = text;
    m_wizard.notifyNow();
    co_await m_wizard.pause(m_wizard.services().timings.isolationSettle);
    if (!self)
        co_return;
}

QCoro::Task<void> ReviewStepController::openReviewPortWatch()
{
    const std::optional<PortPlanEntry> entry = portReviewEntry();
    if (!entry || !m_portReviewMode || reviewWatchBusy() ||
        _job().portIsolationMode != PortIsolationMode::switchAutomated ||
        (!_job().dryRun && !_job().switchSetupComplete()))
        co_return;
    const int port = entry->port;
    if (m_reviewWatchPort == port)
        co_return;
    QPointer<ReviewStepController> self(this);
    const bool preview = _job().dryRun;
    const QString n = QString::number(port);
    WatchWork work(this);
    int opening = ++m_reviewWatchGeneration;
    // A close or the wizard's end raises the generation: the opening stops at
    // its next step and leaves the switch to the close, which restores the
    // working ports once the opening has let go of the switch.
    const auto stopped = [&self, &opening] {
        return !self || self->isDisposed() || self->m_reviewWatchGeneration != opening;
    };
    m_reviewWatchNote.reset();
    m_reviewWatchMessage = (preview ? QStringLiteral("Preview: opening port ") : QStringLiteral("Opening port ")) + n + u'…';
    m_wizard.notifyNow();
    const std::optional<int> previous = m_reviewWatchPort;
    const QList<int> working = m_wizard.workingPorts();
    // What this watch changed on the switch, to put back when it fails.
    bool isolatedHere = false;
    std::optional<QString> failure;
    std::optional<KeyedTurns::Turn> turn;
    std::optional<IsolationStepController::HeldSession> held;
    try {
        if (!preview) {
            KeyedTurns::Turn taken = co_await m_wizard.isolationStep().takeSwitchTurn();
            turn.emplace(std::move(taken));
            if (stopped())
                co_return;
            held = m_wizard.isolationStep().holdIsolationSession();
            co_await held->session->connect();
            if (stopped())
                co_return;
            if (!m_wizard.isolationStep().workingPortsIsolated()) {
                if (!working.isEmpty()) {
                    isolatedHere = true;
                    co_await held->api().disablePorts(working);
                    if (stopped())
                        co_return;
                }
                co_await _reviewWatchSettle(QStringLiteral("Isolated working ports for review watch…"));
                if (stopped())
                    co_return;
                m_wizard.isolationStep().setWorkingPortsIsolated(true);
            } else if (previous && *previous != port) {
                co_await held->api().setPortEnabled(*previous, false);
                if (stopped())
                    co_return;
                co_await _reviewWatchSettle(QStringLiteral("Port %1 re-isolated…").arg(*previous));
                if (stopped())
                    co_return;
            }
            co_await held->api().enablePort(port);
            if (stopped())
                co_return;
            co_await _reviewWatchSettle(QStringLiteral("Port %1 open — watching factory IPs…").arg(port));
            if (stopped())
                co_return;
            QList<int> others = working;
            others.removeAll(port);
            if (previous && *previous != port)
                m_wizard.isolationStep().markPortStatus(*previous, PortIsolationUiStatus::isolated);
            m_wizard.isolationStep().markPortsStatus(others, PortIsolationUiStatus::isolated);
            m_wizard.isolationStep().markPortStatus(port, PortIsolationUiStatus::open);
        }
        m_reviewWatchPort = port;
        m_wizard.isolationStep().moveFocusPort(port);
        const QString both = _job().factoryIpFor(DeviceRole::encoder) + QStringLiteral(" / ") +
                             _job().factoryIpFor(DeviceRole::decoder);
        m_reviewWatchMessage = (preview ? QStringLiteral("Preview: watching ") : QStringLiteral("Watching ")) + both +
                               QStringLiteral(" on port ") + n + u'…';
        opening = ++m_reviewWatchGeneration;
        detach(_reviewWatchPollLoop(port, opening), QStringLiteral("[provisioning] Watching the reviewed port"));
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (stopped())
        co_return;
    if (failure) {
        QString message = QStringLiteral("Could not open port ") + n + QStringLiteral(": ") + *failure;
        _job().appendLog(QStringLiteral("Review watch open failed on port ") + n + QStringLiteral(": ") + *failure);
        m_reviewWatchPort.reset();
        if (!preview && (m_wizard.isolationStep().workingPortsIsolated() || isolatedHere) && held) {
            std::optional<QString> restoreFailure;
            try {
                if (!working.isEmpty())
                    co_await held->api().enablePorts(working);
            } catch (const std::exception &e) {
                restoreFailure = errorText(e);
            }
            if (stopped())
                co_return;
            if (restoreFailure) {
                // The operator must know the switch may still keep these ports off the network.
                const QString note = m_wizard.isolationStep().mayStillBeIsolated(working);
                message += QStringLiteral(" · ") + note;
                _job().appendLog(QStringLiteral("Review watch restore failed: ") + *restoreFailure + QStringLiteral(" — ") + note);
                m_wizard.isolationStep().markPortsStatus(working, PortIsolationUiStatus::unknown);
            } else {
                m_wizard.isolationStep().markPortsStatus(working, PortIsolationUiStatus::open);
            }
            m_wizard.isolationStep().setWorkingPortsIsolated(false);
        }
        m_reviewWatchMessage = message;
    }
    work.end();
    m_wizard.notifyNow();
}

QCoro::Task<void> ReviewStepController::_reviewWatchPollLoop(int port, int generation)
{
    QPointer<ReviewStepController> self(this);
    const std::function<bool()> alive = [self, port, generation] {
        return self && !self->isDisposed() && self->m_portReviewMode && self->m_reviewWatchPort == port &&
               self->m_reviewWatchGeneration == generation;
    };
    const std::function<void(const BenchFactoryProbe &)> take = [self, port](const BenchFactoryProbe &probe) {
        ReviewStepController &c = *self;
        std::optional<DeviceRole> role = c.m_wizard.roleForPort(port);
        c.m_wizard.recordFactorySightingsFromProbe(port, probe, !role, role);
        const QString prefix = c._job().dryRun ? QStringLiteral("Preview: ") : QString();
        const QString watching = prefix + QStringLiteral("Watching ") + probe.encoderIp + QStringLiteral(" / ") +
                                 probe.decoderIp + QStringLiteral(" on port ") + QString::number(port) + u'…';
        const auto saw = [&prefix, port](DeviceRole seen, const BenchFactorySettings &unit) {
            return prefix + QStringLiteral("Saw ") + AvUiLabels::deviceRoleOr(seen, QString()) + QStringLiteral(" at ") +
                   unit.ip + QStringLiteral(" on port ") + QString::number(port) + QStringLiteral(" — still watching");
        };
        const auto settingsOf = [&probe](DeviceRole r) {
            return r == DeviceRole::encoder ? probe.encoderSettings : probe.decoderSettings;
        };
        if (!role) {
            c.m_reviewWatchNote.reset();
            if (probe.encoderSettings)
                c.m_reviewWatchMessage = saw(DeviceRole::encoder, *probe.encoderSettings);
            else if (probe.decoderSettings)
                c.m_reviewWatchMessage = saw(DeviceRole::decoder, *probe.decoderSettings);
            else
                c.m_reviewWatchMessage = watching;
        } else if (const std::optional<BenchFactorySettings> unit = settingsOf(*role)) {
            c.m_reviewWatchNote.reset();
            c.m_reviewWatchMessage = saw(*role, *unit);
        } else {
            const DeviceRole other = *role == DeviceRole::encoder ? DeviceRole::decoder : DeviceRole::encoder;
            c.m_reviewWatchNote.reset();
            if (settingsOf(other))
                c.m_reviewWatchNote = QStringLiteral("Saw ") + AvUiLabels::deviceRoleOr(other, QString()) +
                                      QStringLiteral(" at ") + c._job().factoryIpFor(other) +
                                      QStringLiteral(" — waiting for ") + AvUiLabels::deviceRoleOr(*role, QString());
            c.m_reviewWatchMessage = watching;
        }
        c.m_wizard.notifyThrottled();
    };
    co_await m_wizard.pollFactoriesWhile(alive, take);
}

QCoro::Task<void> ReviewStepController::closeReviewPortWatch()
{
    QPointer<ReviewStepController> self(this);
    // An opening under way stops at its next step.
    ++m_reviewWatchGeneration;
    const std::optional<int> watched = std::exchange(m_reviewWatchPort, std::nullopt);
    m_reviewWatchMessage.reset();
    m_reviewWatchNote.reset();
    if (!watched && !m_wizard.isolationStep().isolationSession() && !m_wizard.isolationStep().switchOperationInFlight()) {
        m_wizard.isolationStep().setWorkingPortsIsolated(false);
        co_return;
    }
    WatchWork work(this);
    m_wizard.notifyNow();
    // The ports are put back after the switch operation under way has let go
    // of the switch, so nothing it sends lands after the restore.
    const KeyedTurns::Turn turn = co_await m_wizard.isolationStep().takeSwitchTurn();
    if (!self)
        co_return;
    const std::shared_ptr<SwitchSession> session = m_wizard.isolationStep().isolationSession();
    const std::shared_ptr<ProvisionJob> sessionJob = m_wizard.isolationStep().isolationSessionJob();
    if (session && sessionJob && !sessionJob->dryRun) {
        const QList<int> ports = PortPlan::isolationPortsForJob(sessionJob->criticalPorts, sessionJob->portCount);
        std::optional<QString> failure;
        try {
            if (!ports.isEmpty()) {
                co_await session->connect();
                co_await session->requireConnected().enablePorts(ports);
                if (self && !isDisposed())
                    co_await _reviewWatchSettle(QStringLiteral("Restored working ports after review watch…"));
                if (self)
                    m_wizard.isolationStep().markPortsStatus(ports, PortIsolationUiStatus::open);
            }
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (failure) {
            const QString note = IsolationStepController::mayStillBeIsolated(ports);
            sessionJob->appendLog(QStringLiteral("Review watch close switch ops failed: ") + *failure + QStringLiteral(" — ") + note);
            if (self && !isDisposed()) {
                m_wizard.isolationStep().setIsolationMessage(note);
                m_wizard.isolationStep().markPortsStatus(ports, PortIsolationUiStatus::unknown);
            }
        }
        try {
            co_await session->disconnect();
        } catch (const std::exception &) {
            // The ports are what matters; a session that does not log out ends with the switch's time-out.
        }
    }
    if (!self)
        co_return;
    m_wizard.isolationStep().dropIsolationSession(session);
    m_wizard.isolationStep().setWorkingPortsIsolated(false);
    work.end();
    m_wizard.notifyNow();
    if (m_portReviewMode)
        _schedulePortReviewProbe();
}

} // namespace kelzo::provisioning
