#include "core/tools/provisioning/wizard/run_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/port_provision_script.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kelzo::provisioning {

namespace {

bool automatedJob(const ProvisionJob &job)
{
    return job.portIsolationMode == PortIsolationMode::switchAutomated;
}

QString roleWord(DeviceRole role)
{
    return AvUiLabels::deviceRoleOr(role, QString());
}

FactoryDetectGateResult skippedAnswer()
{
    return FactoryDetectSkipped{};
}

FactoryDetectGateResult hitAnswer(const QString &ip, const QString &mac, DeviceRole role)
{
    return FactoryDetectHit{EndpointDetection{ip, mac, role}};
}

// Answers of gates whose controller is gone: the run stops at its next check.
QCoro::Task<FactoryDetectGateResult> goneFactoryDetect()
{
    co_return skippedAnswer();
}

QCoro::Task<PortContinueAction> gonePortContinue()
{
    co_return PortContinueAction::next;
}

QCoro::Task<> goneManualConnect()
{
    co_return;
}

bool finishedForRun(ProvisioningStatus status, bool countSkipped)
{
    return status == ProvisioningStatus::provisioned || status == ProvisioningStatus::verified ||
           status == ProvisioningStatus::failed || (countSkipped && status == ProvisioningStatus::skipped);
}

} // namespace

// --- orchestrator ---





ProvisioningRunGates RunStepController::_runGates()
{
    QPointer<RunStepController> self(this);
    ProvisioningRunGates gates;
    if (!_job().dryRun && _job().portIsolationMode == PortIsolationMode::manualPhysical)
        gates.waitForManualConnect = [self](PortProvisionStep step, int index, int total) -> QCoro::Task<> {
            if (!self || self->isDisposed())
                return goneManualConnect();
            return self->waitForManualConnect(std::move(step), index, total, false);
        };
    if (automatedJob(_job())) {
        gates.waitForFactoryDetect = [self](PortProvisionStep step, int index, int total) {
            if (!self || self->isDisposed())
                return goneFactoryDetect();
            return self->_waitForFactoryDetect(std::move(step), index, total);
        };
        gates.waitForPortContinue = [self](PortProvisionStep step, int index, int total, bool succeeded) {
            if (!self || self->isDisposed())
                return gonePortContinue();
            return self->_waitForPortContinue(std::move(step), index, total, succeeded);
        };
        gates.shouldPauseAfterPort = [self] { return self && self->m_manualTargeting; };
    }
    return gates;
}

RunStepController::RunStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

RunStepController::~RunStepController() = default;

// --- start ---

QCoro::Task<void> RunStepController::startProvisioning()
{
    if (!m_wizard.isInitialized() || m_wizard.resumePending() || m_wizard.isRunning())
        co_return;
    QPointer<RunStepController> self(this);
    m_wizard.setRunning(true);
    m_wizard.setAbortRequested(false);
    m_switchLostMessage.reset();
    m_activePort.reset();
    m_activeRole.reset();
    m_manualTargeting = false;
    m_runFailed = false;
    m_completedCount = 0;
    co_await m_wizard.reviewStep().leavePortReviewMode();
    if (!self || isDisposed())
        co_return;
    const bool automated = automatedJob(_job());
    const bool live = !_job().dryRun;
    m_wizard.isolationStep().clearIsolationStatusMap();
    if (live && automated)
        m_wizard.isolationStep().syncIsolationStatusAfterOrchestratorBatch(true);
    m_wizard.notifyNow();

    const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard.createOrchestrator();
    const OrchestratorListener listener = m_wizard.orchestratorListener();
    const ProvisioningRunGates gates = _runGates();
    std::exception_ptr failure;
    try {
        co_await orchestrator->runProvisioning(listener, gates);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (!failure) {
        co_await m_wizard.saveJob();
        if (!self || isDisposed())
            co_return;
    }
    m_wizard.setRunning(false);
    m_wizard.setAbortRequested(false);
    // An ended run works on no port: the cards before the next Start say nothing of it.
    m_activePort.reset();
    m_activeRole.reset();
    if (live && automated) {
        if (failure || m_runFailed) {
            // The run's own restore may not have reached the switch: the card offers Refresh and Restore all.
            m_wizard.isolationStep().markPortsStatus(m_wizard.workingPorts(), PortIsolationUiStatus::unknown);
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception &e) {
                    m_switchLostMessage = errorText(e);
                }
            }
        } else {
            m_wizard.isolationStep().syncIsolationStatusAfterOrchestratorBatch(false);
        }
    }
    if (automated && !_job().portLedger.isEmpty())
        m_wizard.reviewStep().enterPortReviewMode();
    else
        m_wizard.notifyNow();
    if (failure)
        std::rethrow_exception(failure);
}

// --- events ---

void RunStepController::takeOrchestratorEvent(const OrchestratorEvent &event)
{
    const bool liveAutomated = !_job().dryRun && automatedJob(_job());
    if (const auto *log = std::get_if<OrchestratorLogEvent>(&event)) {
        // The run isolates a port again once it is done with it.
        if (liveAutomated && log->message.startsWith(QStringLiteral("Port ")) &&
            log->message.section(u' ', 2, 2) == QStringLiteral("re-isolated")) {
            bool ok = false;
            const int port = log->message.section(u' ', 1, 1).toInt(&ok);
            if (ok)
                m_wizard.isolationStep().markPortStatus(port, PortIsolationUiStatus::isolated);
        }
        return;
    }
    if (const auto *lost = std::get_if<OrchestratorSwitchLost>(&event)) {
        m_switchLostMessage = lost->message;
        m_runFailed = true;
    } else if (const auto *changed = std::get_if<OrchestratorPortChanged>(&event)) {
        m_activePort = changed->port;
        m_activeRole = changed->role ? changed->role : m_wizard.roleForPort(changed->port);
        if (liveAutomated) {
            m_wizard.isolationStep().moveFocusPort(changed->port);
            m_wizard.isolationStep().markPortStatus(changed->port, PortIsolationUiStatus::open);
        }
    } else if (const auto *detect = std::get_if<OrchestratorAwaitingFactoryDetect>(&event)) {
        m_gatePort = detect->port;
        m_gateRole = detect->role;
        m_gateIndex = detect->index;
        m_gateTotal = detect->total;
        m_gateExpectedIp = detect->expectedFactoryIp;
        m_gateEncoderFactoryIp = detect->encoderFactoryIp;
        m_gateDecoderFactoryIp = detect->decoderFactoryIp;
    } else if (const auto *next = std::get_if<OrchestratorAwaitingPortContinue>(&event)) {
        m_gatePort = next->port;
        m_gateRole = next->role;
        m_gateIndex = next->index;
        m_gateTotal = next->total;
        m_gateAssignedIp = next->assignedIp;
    } else if (const auto *updated = std::get_if<OrchestratorRegistryUpdated>(&event)) {
        m_completedCount = int(std::count_if(_job().registry.cbegin(), _job().registry.cend(),
                                             [](const DeviceRegistryEntry &e) { return finishedForRun(e.status, true); }));
        m_wizard.syncVerificationPassedFromRegistry();
        const QString ip = updated->entry.assignedIp.value_or(QString());
        if (!ip.isEmpty())
            m_wizard.sweepStep().syncRegistryIntoResult(QStringList{ip});
    }
    m_wizard.notifyThrottled();
}


// --- gates ---

bool RunStepController::_answerFactoryDetect(FactoryDetectGateResult result)
{
    return m_factoryDetectAnswer && m_factoryDetectAnswer->answer(std::move(result));
}

bool RunStepController::_answerPortContinue(PortContinueAction action)
{
    return m_portContinueAnswer && m_portContinueAnswer->answer(action);
}

void RunStepController::_answerManualConnect()
{
    if (m_manualConnectAnswer)
        m_manualConnectAnswer->answer(true);
}

void RunStepController::confirmManualPhysicalConnect()
{
    _answerManualConnect();
}

QCoro::Task<void> RunStepController::waitForManualConnect(PortProvisionStep step, int index, int total,
                                                                   bool isPair)
{
    QPointer<RunStepController> self(this);
    m_awaitingManualConnect = true;
    m_manualConnectIsPair = isPair;
    m_manualConnectPort = isPair ? index : step.port;
    m_manualConnectRole = step.role;
    m_manualConnectIndex = index;
    m_manualConnectTotal = total;
    const auto answer = std::make_shared<GateAnswer<bool>>();
    m_manualConnectAnswer = answer;
    m_wizard.notifyNow();
    co_await GateAnswer<bool>::wait(answer);
    if (!self || isDisposed())
        co_return;
    m_awaitingManualConnect = false;
    m_manualConnectIsPair = false;
    m_manualConnectPort.reset();
    m_manualConnectRole.reset();
    if (m_manualConnectAnswer == answer)
        m_manualConnectAnswer.reset();
    m_wizard.notifyNow();
}

QString RunStepController::_gateWatchingText() const
{
    const QString port = QString::number(m_gatePort.value_or(0));
    const QString both = m_gateEncoderFactoryIp.value_or(QString()) + QStringLiteral(" / ") +
                         m_gateDecoderFactoryIp.value_or(QString());
    if (_job().dryRun)
        return m_gateRole ? QStringLiteral("Preview · manual targeting — watching for detect, or Next / Resume auto")
                          : QStringLiteral("Preview · manual targeting — watching either factory IP, or Next / Resume auto");
    if (!m_gateRole)
        return m_manualTargeting ? QStringLiteral("Manual targeting · watching either factory IP on port ") + port + u'…'
                                 : QStringLiteral("Watching either factory IP on port ") + port + u'…';
    const QString expected = m_gateExpectedIp.value_or(QString());
    if (m_manualTargeting)
        return QStringLiteral("Manual targeting · watching ") + both + QStringLiteral(" (expect ") + expected +
               QStringLiteral(" — auto-provisions, no auto-advance)");
    return QStringLiteral("Watching ") + both + QStringLiteral(" (expect ") + expected + QStringLiteral(" on port ") +
           port + u')';
}

QCoro::Task<FactoryDetectGateResult> RunStepController::_waitForFactoryDetect(PortProvisionStep step, int index,
                                                                                      int total)
{
    QPointer<RunStepController> self(this);
    m_awaitingFactoryDetect = true;
    m_gatePort = step.port;
    m_gateStep = step;
    m_wizard.isolationStep().moveFocusPort(step.port);
    m_gateRole = step.roleToBeInferred ? std::nullopt : std::optional<DeviceRole>(step.role);
    m_gateIndex = index;
    m_gateTotal = total;
    m_gateExpectedIp = step.roleToBeInferred ? std::nullopt : std::optional<QString>(_job().factoryIpFor(step.role));
    m_gateEncoderFactoryIp = _job().factoryIpFor(DeviceRole::encoder);
    m_gateDecoderFactoryIp = _job().factoryIpFor(DeviceRole::decoder);
    m_gateSightingNote.reset();
    const auto answer = std::make_shared<GateAnswer<FactoryDetectGateResult>>();
    m_factoryDetectAnswer = answer;
    const int generation = ++m_factoryDetectGeneration;
    if (!_job().dryRun || m_manualTargeting) {
        m_gateMessage = _gateWatchingText();
        m_wizard.notifyNow();
        detach(_factoryDetectPollLoop(generation, answer), QStringLiteral("[provisioning] Watching the factory addresses"));
    } else {
        _armPreviewFactoryDetectTimer(step, index);
    }
    FactoryDetectGateResult result = co_await GateAnswer<FactoryDetectGateResult>::wait(answer);
    if (self && !isDisposed()) {
        ++m_factoryDetectGeneration;
        _cancelPreviewAutoTimer();
        m_awaitingFactoryDetect = false;
        m_gateMessage.reset();
        m_gateSightingNote.reset();
        m_gateStep.reset();
        if (m_factoryDetectAnswer == answer)
            m_factoryDetectAnswer.reset();
        m_wizard.notifyNow();
    }
    co_return result;
}

QCoro::Task<PortContinueAction> RunStepController::_waitForPortContinue(PortProvisionStep step, int index,
                                                                               int total, bool succeeded)
{
    QPointer<RunStepController> self(this);
    m_awaitingPortContinue = true;
    m_gatePort = step.port;
    m_gateRole = step.role;
    m_gateIndex = index;
    m_gateTotal = total;
    m_gateAssignedIp.reset();
    for (auto it = _job().registry.crbegin(); it != _job().registry.crend(); ++it)
        if (it->port == step.port && it->role == step.role) {
            m_gateAssignedIp = it->assignedIp;
            break;
        }
    if (succeeded) {
        const QString assigned = m_gateAssignedIp.value_or(QString());
        m_gateMessage = QStringLiteral("Provisioned") + (assigned.isEmpty() ? QString() : QStringLiteral(" → ") + assigned) +
                        QStringLiteral(" — Next to continue, or Resume auto");
    } else {
        m_gateMessage = QStringLiteral("Provisioning failed — Next to continue, Previous to revisit, or Resume auto");
    }
    const auto answer = std::make_shared<GateAnswer<PortContinueAction>>();
    m_portContinueAnswer = answer;
    m_wizard.notifyNow();
    const PortContinueAction action = co_await GateAnswer<PortContinueAction>::wait(answer);
    if (self && !isDisposed()) {
        m_awaitingPortContinue = false;
        m_gateAssignedIp.reset();
        m_gateMessage.reset();
        if (action == PortContinueAction::resumeAuto)
            m_manualTargeting = false;
        if (m_portContinueAnswer == answer)
            m_portContinueAnswer.reset();
        m_wizard.notifyNow();
    }
    co_return action;
}

// --- factory-address poll ---



QCoro::Task<void> RunStepController::_factoryDetectPollLoop(
    int generation, std::shared_ptr<GateAnswer<FactoryDetectGateResult>> answer)
{
    QPointer<RunStepController> self(this);
    const std::function<bool()> alive = [self, generation, answer] {
        return self && !self->isDisposed() && self->m_awaitingFactoryDetect &&
               self->m_factoryDetectGeneration == generation && answer->isOpen();
    };
    const std::function<void(const BenchFactoryProbe &)> take = [self, answer](const BenchFactoryProbe &probe) {
        self->_takeFactoryProbeAtGate(probe, *answer);
    };
    co_await m_wizard.pollFactoriesWhile(alive, take);
}


void RunStepController::_takeFactoryProbeAtGate(const BenchFactoryProbe &probe,
                                                         GateAnswer<FactoryDetectGateResult> &answer)
{
    const int port = m_gatePort.value_or(0);
    const std::optional<DeviceRole> expected = m_gateRole;
    m_wizard.recordFactorySightingsFromProbe(port, probe, !expected, expected);
    const auto settingsOf = [&probe](DeviceRole role) {
        return role == DeviceRole::encoder ? probe.encoderSettings : probe.decoderSettings;
    };
    std::optional<DeviceRole> found;
    if (!expected)
        found = probe.encoderSettings ? std::optional(DeviceRole::encoder)
                                      : (probe.decoderSettings ? std::optional(DeviceRole::decoder) : std::nullopt);
    else if (settingsOf(*expected))
        found = expected;

    if (found && !_job().dryRun && m_wizard.isolationStep().isolationBusy()) {
        // A manual switch operation is changing the ports; the next pass looks again.
        m_wizard.notifyThrottled();
        return;
    }
    if (found && !_job().dryRun && !_onlyGatePortOpen(port)) {
        // A unit behind another open port would be readdressed and recorded as this port's.
        m_gateSightingNote.reset();
        m_gateMessage = m_wizard.isolationStep().isolationStatusFor(port) == PortIsolationUiStatus::isolated
                            ? QStringLiteral("Port %1 is isolated — fetch it to detect").arg(port)
                            : QStringLiteral("Ports besides %1 are open — isolate them to detect").arg(port);
        m_wizard.notifyThrottled();
        return;
    }
    if (found) {
        const BenchFactorySettings unit = *settingsOf(*found);
        m_gateRole = found;
        m_gateExpectedIp = unit.ip;
        m_gateMessage = QStringLiteral("Detected ") + roleWord(*found) + QStringLiteral(" at ") + unit.ip +
                        (m_manualTargeting ? QStringLiteral(" — provisioning (manual targeting)") : QString());
        m_gateSightingNote.reset();
        m_wizard.notifyNow();
        answer.answer(hitAnswer(unit.ip, unit.mac, *found));
        return;
    }
    const QString both = m_gateEncoderFactoryIp.value_or(QString()) + QStringLiteral(" / ") +
                         m_gateDecoderFactoryIp.value_or(QString());
    const QString watching = m_manualTargeting
                                 ? QStringLiteral("Manual targeting — watching ") + both + u'…'
                                 : QStringLiteral("Watching ") + both + QStringLiteral(" on port ") + QString::number(port) + u'…';
    m_gateSightingNote.reset();
    m_gateMessage = watching;
    if (expected) {
        const DeviceRole other = *expected == DeviceRole::encoder ? DeviceRole::decoder : DeviceRole::encoder;
        if (settingsOf(other)) {
            const QString address = other == DeviceRole::encoder ? probe.encoderIp : probe.decoderIp;
            m_gateSightingNote = QStringLiteral("Saw ") + roleWord(other) + QStringLiteral(" at ") + address +
                                 QStringLiteral(" — waiting for ") + roleWord(*expected) + QStringLiteral(" or Next");
            m_gateMessage = m_gateSightingNote;
        }
    }
    m_wizard.notifyThrottled();
}

bool RunStepController::_onlyGatePortOpen(int port) const
{
    const QList<int> working = m_wizard.workingPorts();
    if (working.contains(port) && m_wizard.isolationStep().isolationStatusFor(port) == PortIsolationUiStatus::isolated)
        return false;
    return std::all_of(working.cbegin(), working.cend(), [this, port](int other) {
        return other == port || m_wizard.isolationStep().isolationStatusFor(other) == PortIsolationUiStatus::isolated;
    });
}


// --- preview countdown ---

void RunStepController::_armPreviewFactoryDetectTimer(const std::optional<PortProvisionStep> &step, int index)
{
    _cancelPreviewAutoTimer();
    if (!_job().dryRun || !m_awaitingFactoryDetect || !m_factoryDetectAnswer || !m_factoryDetectAnswer->isOpen() ||
        m_manualTargeting)
        return;
    const bool inferred = step ? step->roleToBeInferred : !m_gateExpectedIp;
    DeviceRole role = DeviceRole::encoder;
    if (inferred)
        role = index % 2 == 1 ? DeviceRole::encoder : DeviceRole::decoder;
    else if (m_gateRole)
        role = *m_gateRole;
    else if (step)
        role = step->role;
    m_previewAutoRole = role;
    m_previewAutoIp = _job().factoryIpFor(role);
    m_previewAutoDeadline = QDeadlineTimer(m_wizard.services().timings.previewDetect);
    m_previewAutoTimer = new QTimer(this);
    m_previewAutoTimer->setSingleShot(true);
    m_previewAutoTimer->setTimerType(Qt::PreciseTimer);
    connect(m_previewAutoTimer, &QTimer::timeout, this, [this] { _previewAutoTick(); });
    _previewAutoTick();
}

void RunStepController::_previewAutoTick()
{
    if (isDisposed() || !m_awaitingFactoryDetect || m_manualTargeting || !m_factoryDetectAnswer ||
        !m_factoryDetectAnswer->isOpen() || !m_previewAutoDeadline) {
        _cancelPreviewAutoTimer();
        return;
    }
    const qint64 remaining_ms = m_previewAutoDeadline->remainingTime();
    if (remaining_ms <= 0) {
        const DeviceRole role = m_previewAutoRole;
        const QString address = m_previewAutoIp;
        _cancelPreviewAutoTimer();
        m_gateRole = role;
        m_gateExpectedIp = address;
        m_gateMessage = QStringLiteral("Preview · simulated detect at ") + address + QStringLiteral(" — provisioning");
        m_wizard.notifyNow();
        const QString mac = role == DeviceRole::encoder ? QStringLiteral("aa:bb:cc:dd:ee:01") : QStringLiteral("aa:bb:cc:dd:ee:02");
        _answerFactoryDetect(hitAnswer(address, mac, role));
        return;
    }
    const int seconds = std::clamp(int(std::ceil(double(remaining_ms) / 1000.0)), 1, 99);
    m_gateMessage = QStringLiteral("Preview · auto in %1s (simulated %2 at %3)").arg(seconds).arg(roleWord(m_previewAutoRole), m_previewAutoIp);
    m_wizard.notifyNow();
    m_previewAutoTimer->start(int(std::min<qint64>(1000, remaining_ms)));
}

void RunStepController::_cancelPreviewAutoTimer()
{
    if (m_previewAutoTimer) {
        m_previewAutoTimer->stop();
        m_previewAutoTimer->deleteLater();
        m_previewAutoTimer = nullptr;
    }
    m_previewAutoDeadline.reset();
}

std::optional<int> RunStepController::previewAutoSecondsRemaining() const
{
    if (!m_previewAutoDeadline)
        return std::nullopt;
    const qint64 remaining_ms = m_previewAutoDeadline->remainingTime();
    if (remaining_ms < 1)
        return 0;
    return int(std::ceil(double(remaining_ms) / 1000.0));
}

// --- abort ---

QCoro::Task<void> RunStepController::abortProvisioning()
{
    if (m_wizard.benchStep().benchAutoActive())
        m_wizard.benchStep().stopBenchAuto();
    if (!m_wizard.isRunning() || m_wizard.abortRequested())
        co_return;
    m_wizard.setAbortRequested(true);
    if (m_wizard.runOrchestrator())
        m_wizard.runOrchestrator()->abort();
    _cancelPreviewAutoTimer();
    _answerManualConnect();
    _answerFactoryDetect(skippedAnswer());
    _answerPortContinue(PortContinueAction::next);
    m_wizard.notifyNow();
}

QCoro::Task<void> RunStepController::abortProvisioningAndWait()
{
    QPointer<RunStepController> self(this);
    co_await abortProvisioning();
    if (!self || isDisposed())
        co_return;
    m_wizard.benchStep().stopBenchAuto();
    m_wizard.sweepStep().cancelPoolSubnetSweep(true);
    const QDeadlineTimer limit(m_wizard.services().timings.abortWaitLimit);
    const std::chrono::milliseconds step = m_wizard.services().timings.abortWaitStep;
    while (self && m_wizard.isRunning() && !limit.hasExpired())
        co_await m_wizard.pause(step);
    if (!self || isDisposed())
        co_return;
    m_wizard.sanitizeInterruptedRegistry();
    const ProvisionJob &job = _job();
    if (!job.dryRun) {
        const bool failed = std::any_of(job.registry.cbegin(), job.registry.cend(),
                                        [](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::failed; });
        if (failed)
            co_await m_wizard.saveJob();
    } else if (!job.registry.isEmpty() || job.phase != JobPhase::setup || job.verificationPassed || job.savedToBoot ||
               !job.plannedActions.isEmpty()) {
        m_wizard.discardDryRunProgress(_job());
        co_await m_wizard.saveJob();
    }
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
}

QCoro::Task<void> RunStepController::preparePreviewAdvanceTowardVerify()
{
    if (!_job().dryRun)
        co_return;
    QPointer<RunStepController> self(this);
    _cancelPreviewAutoTimer();
    m_wizard.sweepStep().cancelPoolSubnetSweep(true);
    m_wizard.benchStep().stopBenchAuto();
    m_wizard.benchStep().forgetAutoError();
    _answerFactoryDetect(skippedAnswer());
    _answerPortContinue(PortContinueAction::resumeAuto);
    const QDeadlineTimer limit(m_wizard.services().timings.previewAdvanceLimit);
    const std::chrono::milliseconds step = m_wizard.services().timings.abortWaitStep;
    while (self && !isDisposed() && (m_wizard.benchStep().isBenchProvisioning() || m_wizard.isRunning()) && !limit.hasExpired())
        co_await m_wizard.pause(step);
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
}

// --- results ---

int RunStepController::completedCount() const
{
    if (m_wizard.isRunning())
        return m_completedCount;
    const auto held = std::count_if(_job().registry.cbegin(), _job().registry.cend(),
                                    [](const DeviceRegistryEntry &e) { return finishedForRun(e.status, true); });
    return std::min(m_completedCount, int(held));
}

int RunStepController::runTotalCount() const
{
    if (PortIsolation::usesAdHocManualProvisioning(_job().portIsolationMode, _job().usePortPlanTemplate))
        return int(_job().registry.size());
    return int(PortProvisionScript(_job()).portsForRun().size());
}

QString RunStepController::provisionResultsSummary() const
{
    int encoders = 0;
    int decoders = 0;
    int verified = 0;
    int failed = 0;
    for (const DeviceRegistryEntry &e : std::as_const(_job().registry)) {
        const bool done = e.status == ProvisioningStatus::provisioned || e.status == ProvisioningStatus::verified;
        if (done && e.role == DeviceRole::encoder)
            ++encoders;
        if (done && e.role == DeviceRole::decoder)
            ++decoders;
        verified += e.status == ProvisioningStatus::verified ? 1 : 0;
        failed += e.status == ProvisioningStatus::failed ? 1 : 0;
    }
    const QString dot = QStringLiteral(" · ");
    QString text = QString::number(encoders) + QStringLiteral(" encoder") + (encoders == 1 ? QString() : QStringLiteral("s")) +
                   dot + QString::number(decoders) + QStringLiteral(" decoder") +
                   (decoders == 1 ? QString() : QStringLiteral("s")) + dot + QString::number(verified) +
                   QStringLiteral(" verified");
    if (failed > 0)
        text += dot + QString::number(failed) + QStringLiteral(" failed");
    return text;
}

bool RunStepController::shouldConfirmProvisionResults() const
{
    return !_job().registry.isEmpty() && _job().verificationPassed && !_job().savedToBoot && !_job().resultsAcknowledged;
}

QCoro::Task<void> RunStepController::acknowledgeProvisionResults()
{
    QPointer<RunStepController> self(this);
    _job().resultsAcknowledged = true;
    _job().touch();
    co_await m_wizard.saveJob();
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
}

// --- the gates' manual controls ---

void RunStepController::nextSwitchPort()
{
    _cancelPreviewAutoTimer();
    if (m_awaitingPortContinue && m_portContinueAnswer && m_portContinueAnswer->isOpen()) {
        m_manualTargeting = true;
        _answerPortContinue(PortContinueAction::next);
    } else if (m_awaitingFactoryDetect && m_factoryDetectAnswer && m_factoryDetectAnswer->isOpen()) {
        m_manualTargeting = true;
        _answerFactoryDetect(FactoryDetectSkipped{});
    }
}

void RunStepController::previousSwitchPort()
{
    _cancelPreviewAutoTimer();
    if (m_awaitingPortContinue) {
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

QCoro::Task<void> RunStepController::resumeFactoryDetectAuto()
{
    if (m_awaitingPortContinue) {
        if (m_portContinueAnswer && m_portContinueAnswer->isOpen()) {
            m_manualTargeting = false;
            _answerPortContinue(PortContinueAction::resumeAuto);
        }
        co_return;
    }
    if (!m_awaitingFactoryDetect)
        co_return;
    QPointer<RunStepController> self(this);
    const std::optional<int> port = m_gatePort;
    const bool live = !_job().dryRun;
    // The gate this resume is for; a later gate is not answered by it.
    const std::shared_ptr<GateAnswer<FactoryDetectGateResult>> gate = m_factoryDetectAnswer;
    if (live && port) {
        m_wizard.isolationStep().setIsolationFocusPort(*port);
        const bool open = co_await m_wizard.isolationStep().ensureFocusPortOpen();
        if (!self || isDisposed() || m_factoryDetectAnswer != gate)
            co_return;
        if (!open) {
            m_gateMessage = QStringLiteral("Resume auto blocked — fetch port %1 failed. Fetch manually, then try again.").arg(*port);
            m_wizard.notifyNow();
            co_return;
        }
    }
    m_manualTargeting = false;
    if (live && port && _job().portLedgerDone(*port)) {
        const bool failedEntry = std::any_of(_job().registry.cbegin(), _job().registry.cend(), [&port](const DeviceRegistryEntry &e) {
            return e.port == *port && e.status == ProvisioningStatus::failed;
        });
        if (!failedEntry) {
            if (gate && gate->isOpen()) {
                m_gateMessage = QStringLiteral("Auto queue resumed from port %1 — skipping finished ports ahead…").arg(*port);
                m_wizard.notifyNow();
                _answerFactoryDetect(FactoryDetectSkipped{});
            }
            co_return;
        }
    }
    if (!live) {
        _armPreviewFactoryDetectTimer(m_gateStep, m_gateIndex);
        co_return;
    }
    m_gateMessage = QStringLiteral("Auto queue resumed from port ") + (port ? QString::number(*port) : QStringLiteral("?")) +
                    QStringLiteral(" — watching for ") + m_gateExpectedIp.value_or(QStringLiteral("either factory IP")) + u'…';
    m_wizard.notifyNow();
}

// --- for the wizard ---

void RunStepController::closeGates()
{
    _answerManualConnect();
    _answerFactoryDetect(FactoryDetectSkipped{});
    _answerPortContinue(PortContinueAction::next);
    m_awaitingManualConnect = false;
    m_awaitingFactoryDetect = false;
    m_awaitingPortContinue = false;
    _cancelPreviewAutoTimer();
}

void RunStepController::resetProgress(int completed)
{
    m_completedCount = completed;
    m_activePort.reset();
    m_activeRole.reset();
}

void RunStepController::forgetForNewJob()
{
    m_switchLostMessage.reset();
    resetProgress(0);
}

void RunStepController::showBenchProvision(DeviceRole role)
{
    m_switchLostMessage.reset();
    m_activePort.reset();
    m_activeRole = role;
}

void RunStepController::clearActivePort()
{
    m_activePort.reset();
    m_activeRole.reset();
}

} // namespace kelzo::provisioning
