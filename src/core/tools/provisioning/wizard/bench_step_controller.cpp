#include "core/tools/provisioning/wizard/bench_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/bench_step_shared.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "core/tools/provisioning/wizard/ip694_bench_step_controller.h"
#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/bench/bench_error_classifier.h"
#include "core/tools/provisioning/provisioning_orchestrator.h"
#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace kelzo::provisioning {

namespace {

constexpr qint64 kBenchStallThreshold_ms = 40000;

QString benchPreviewMac(DeviceRole role)
{
    return role == DeviceRole::encoder ? QStringLiteral("aa:bb:cc:dd:ee:01") : QStringLiteral("aa:bb:cc:dd:ee:02");
}

QString benchStallHintText()
{
    return QStringLiteral("Still waiting — Resume only if stuck");
}

} // namespace

// --- modes ---

BenchStepController::BenchStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

BenchStepController::~BenchStepController() = default;

bool BenchStepController::isBenchProvisioning() const
{
    return m_benchAutoPhase == BenchAutoPhase::provisioning || !m_benchBusyRoles.isEmpty();
}

bool BenchStepController::usesAdHocManualProvisioning() const
{
    return PortIsolation::usesAdHocManualProvisioning(_job().portIsolationMode, _job().usePortPlanTemplate);
}

bool BenchStepController::usesAdHocPairProvisioning() const
{
    return usesAdHocManualProvisioning() &&
           EndpointProductLineExt::usesDistinctFactoryIpsPerRole(_job().endpointProductLine);
}

bool BenchStepController::usesIp694MacBench() const
{
    return usesAdHocManualProvisioning() && _job().endpointProductLine == EndpointProductLine::kv763tr;
}

bool BenchStepController::usesBenchAuto() const
{
    return usesAdHocPairProvisioning() || usesIp694MacBench();
}

bool BenchStepController::benchSettling(DeviceRole role) const
{
    const std::optional<qint64> &until = _lane(role).settleUntil_ms;
    return until && *until > m_wizard.clock().now_ms();
}

bool BenchStepController::benchStallLooksStuck() const
{
    return m_benchStallSince_ms && m_benchAutoActive && _anyLaneCooling() &&
           m_wizard.clock().now_ms() - *m_benchStallSince_ms >= kBenchStallThreshold_ms;
}

std::optional<QString> BenchStepController::benchStallHint() const
{
    if (benchStallLooksStuck())
        return benchStallHintText();
    return std::nullopt;
}

BenchLiveContext BenchStepController::benchLiveContext() const
{
    BenchLiveContext live;
    live.phase = m_benchAutoPhase;
    live.provisioningRoles = m_benchBusyRoles;
    live.encoderLaneIp = m_encoderLane.workingIp;
    live.decoderLaneIp = m_decoderLane.workingIp;
    live.pendingEncoderIp = m_encoderLane.awaitedIp;
    live.pendingDecoderIp = m_decoderLane.awaitedIp;
    live.encoderCooling = m_encoderLane.cooling;
    live.decoderCooling = m_decoderLane.cooling;
    if (m_wizard.isRunning() && usesAdHocPairProvisioning())
        live.runRole = m_wizard.runStep().activeRole();
    live.inErrorPhase = m_benchAutoPhase == BenchAutoPhase::error;
    live.sweepRunning = m_wizard.sweepStep().isPoolSweepRunning();
    return live;
}

// --- start, stop, errors ---

bool BenchStepController::startBenchAuto()
{
    if (m_benchAutoActive || !usesBenchAuto())
        return false;
    // The sweep and the bench would read the same addresses at once.
    const bool sweepWasRunning = m_wizard.sweepStep().isPoolSweepRunning();
    if (sweepWasRunning)
        m_wizard.sweepStep().cancelPoolSubnetSweep(true);
    m_wizard.setAbortRequested(false);
    m_benchAutoActive = true;
    m_benchAutoError.reset();
    _clearBenchLiveOverlay();
    m_benchAutoPhase = BenchAutoPhase::polling;
    if (usesAdHocPairProvisioning())
        m_benchAutoStatusLine =
            _job().dryRun ? QStringLiteral("Preview: watching factory IPs…") : _benchIdleStatusLine();
    else
        m_benchAutoStatusLine = _job().dryRun ? QStringLiteral("Preview: simulating unit queue…")
                                              : QStringLiteral("Looking for IP694 units at 192.168.0.200…");
    m_wizard.notifyNow();
    const int generation = ++m_benchGeneration;
    if (usesAdHocPairProvisioning())
        detach(_benchAutoLoop(generation), QStringLiteral("Bench auto"));
    else
        detach(m_wizard.ip694BenchStep().runBenchAutoLoop(generation), QStringLiteral("Bench auto"));
    return sweepWasRunning;
}

void BenchStepController::stopBenchAuto()
{
    ++m_benchGeneration;
    // A run of the port plan is not the bench's to end: only an operator's
    // single provision and the lanes are aborted here.
    std::vector<std::shared_ptr<ProvisioningOrchestrator>> owned{m_encoderBenchOrchestrator, m_decoderBenchOrchestrator};
    if (m_adHocProvisionRunning)
        owned.push_back(m_wizard.runOrchestrator());
    for (const auto &orchestrator : owned) {
        if (!orchestrator)
            continue;
        m_wizard.setAbortRequested(true);
        orchestrator->abort();
    }
    if (m_adHocProvisionRunning && m_wizard.runStep().awaitingManualConnect())
        m_wizard.runStep().confirmManualPhysicalConnect();
    if (m_benchAutoActive || m_benchAutoPhase != BenchAutoPhase::idle) {
        m_benchAutoActive = false;
        m_benchAutoPhase = BenchAutoPhase::idle;
        m_benchAutoStatusLine.reset();
        m_wizard.ip694BenchStep().forgetScan();
        _clearBenchLiveOverlay();
    }
    m_wizard.notifyNow();
}

void BenchStepController::clearBenchAutoError()
{
    m_benchAutoError.reset();
    if (m_benchAutoPhase == BenchAutoPhase::error)
        m_benchAutoPhase = BenchAutoPhase::idle;
    _clearBenchLiveOverlay();
    m_wizard.notifyNow();
}

bool BenchStepController::resumeBenchAutoAfterError()
{
    clearBenchAutoError();
    stopBenchAuto();
    return startBenchAuto();
}

QCoro::Task<void> BenchStepController::_recordBenchError(QString message, std::optional<DeviceRole> role,
                                                              bool stopAuto)
{
    _job().appendLog(QStringLiteral("[bench] ") + message);
    m_benchAutoError = message;
    m_benchAutoActive = false;
    ++m_benchGeneration;
    m_wizard.setAbortRequested(true);
    if ((!role || *role == DeviceRole::encoder) && m_encoderBenchOrchestrator)
        m_encoderBenchOrchestrator->abort();
    if ((!role || *role == DeviceRole::decoder) && m_decoderBenchOrchestrator)
        m_decoderBenchOrchestrator->abort();
    if (!role) {
        m_benchBusyRoles.clear();
        for (const DeviceRole r : {DeviceRole::encoder, DeviceRole::decoder}) {
            _lane(r).workingIp.reset();
            _clearBenchLaneSettle(r);
        }
    } else {
        m_benchBusyRoles.remove(*role);
        _lane(*role).workingIp.reset();
        _clearBenchLaneSettle(*role);
    }
    m_benchStallSince_ms.reset();
    _job().verificationPassed = false;
    _job().resultsAcknowledged = false;
    m_benchAutoPhase = stopAuto ? BenchAutoPhase::idle : BenchAutoPhase::error;
    m_benchAutoStatusLine = BenchErrorClassifier::headlineForError(message);
    QPointer<BenchStepController> self(this);
    co_await m_wizard.saveJob();
    if (self && !isDisposed())
        m_wizard.notifyNow();
}

// --- phase, status, live state ---

void BenchStepController::syncAutoPhase()
{
    if (m_benchAutoPhase == BenchAutoPhase::error)
        return;
    if (!m_benchBusyRoles.isEmpty())
        m_benchAutoPhase = BenchAutoPhase::provisioning;
    else if (_anyLaneCooling())
        m_benchAutoPhase = BenchAutoPhase::waitingForSwap;
    else if (m_benchAutoActive)
        m_benchAutoPhase = BenchAutoPhase::polling;
    _noteBenchStallWatch();
}

void BenchStepController::_noteBenchStallWatch()
{
    if (!m_benchAutoActive || (!_anyLaneCooling() && m_benchAutoPhase != BenchAutoPhase::waitingForSwap))
        m_benchStallSince_ms.reset();
    else if (!m_benchStallSince_ms)
        m_benchStallSince_ms = m_wizard.clock().now_ms();
}

QString BenchStepController::_benchIdleStatusLine() const
{
    return QStringLiteral("Watching ") + _job().factoryIpFor(DeviceRole::encoder) + QStringLiteral(" / ") +
           _job().factoryIpFor(DeviceRole::decoder);
}

void BenchStepController::_refreshBenchAutoStatusLine()
{
    QStringList parts;
    for (const DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder}) {
        const BenchLane &lane = _lane(role);
        const QString name = bench_step::roleName(role);
        if (m_benchBusyRoles.contains(role))
            parts << name + QStringLiteral(" provisioning…");
        else if (lane.cooling)
            parts << (lane.awaitedIp ? QStringLiteral("Waiting for ") + *lane.awaitedIp
                                     : QStringLiteral("Waiting for new %1 IP").arg(name.toLower()));
        else if (benchSettling(role))
            parts << name + QStringLiteral(" settling…");
    }
    QString line = parts.isEmpty() ? _benchIdleStatusLine() : parts.join(QStringLiteral(" · "));
    if (benchStallLooksStuck())
        line += QStringLiteral(" — ") + benchStallHintText();
    m_benchAutoStatusLine = line;
}

void BenchStepController::_clearBenchLaneSettle(DeviceRole role)
{
    BenchLane &lane = _lane(role);
    lane.awaitedIp.reset();
    lane.cooling = false;
    lane.settleUntil_ms.reset();
}

void BenchStepController::_clearBenchLiveOverlay()
{
    for (const DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder}) {
        _clearBenchLaneSettle(role);
        _lane(role).workingIp.reset();
    }
    m_benchStallSince_ms.reset();
    m_benchBusyRoles.clear();
    m_benchPollBackoffStep = 0;
}

std::chrono::milliseconds BenchStepController::nextPollDelay()
{
    const auto &delays = m_wizard.services().timings.benchPollDelays;
    const auto delay = delays[std::size_t(std::clamp(m_benchPollBackoffStep, 0, int(delays.size()) - 1))];
    ++m_benchPollBackoffStep;
    return delay;
}

bool BenchStepController::benchLoopCurrent(int generation) const
{
    return m_benchAutoActive && !isDisposed() && m_benchGeneration == generation;
}

BenchStepController::BenchLoopScope::BenchLoopScope(BenchStepController *bench) : m_bench(bench)
{
    ++bench->m_benchLoopsRunning;
}

BenchStepController::BenchLoopScope::~BenchLoopScope()
{
    // The frame may outlive the controller.
    if (m_bench)
        --m_bench->m_benchLoopsRunning;
}

std::optional<DeviceRegistryEntry> BenchStepController::_latestRegistryEntryForRole(DeviceRole role) const
{
    for (auto it = _job().registry.crbegin(); it != _job().registry.crend(); ++it)
        if (it->role == role)
            return *it;
    return std::nullopt;
}

// --- the pair bench loop ---

QCoro::Task<void> BenchStepController::_benchAutoLoop(int generation)
{
    const BenchLoopScope running(this);
    QPointer<BenchStepController> self(this);
    const auto current = [&self, generation] { return self && self->benchLoopCurrent(generation); };
    const QString encoderIp = _job().factoryIpFor(DeviceRole::encoder);
    const QString decoderIp = _job().factoryIpFor(DeviceRole::decoder);
    while (current()) {
        // A run or an operator's provision owns the bench meanwhile.
        std::chrono::milliseconds delay = m_wizard.services().timings.benchRunningWait;
        if (!m_wizard.isRunning()) {
            syncAutoPhase();
            _refreshBenchAutoStatusLine();
            m_wizard.notifyThrottled();
            const bool preview = _job().dryRun;
            std::optional<BenchFactoryProbe> probe;
            if (preview) {
                const std::chrono::milliseconds wait = nextPollDelay();
                co_await m_wizard.pause(wait);
            } else {
                BenchFactoryProbe seen = co_await _probeFactoryRoles(true, true);
                probe = std::move(seen);
            }
            if (!current())
                break;
            const bool encoderReady =
                _benchLaneReady(DeviceRole::encoder) && (preview || (probe && probe->encoderReachable));
            const bool decoderReady =
                _benchLaneReady(DeviceRole::decoder) && (preview || (probe && probe->decoderReachable));
            if (encoderReady || decoderReady) {
                const auto settingsFor = [&](DeviceRole role, const QString &ip) -> std::optional<BenchFactorySettings> {
                    if (preview)
                        return BenchFactorySettings{ip, benchPreviewMac(role)};
                    return role == DeviceRole::encoder ? probe->encoderSettings : probe->decoderSettings;
                };
                std::optional<BenchFactorySettings> encoderUnit;
                std::optional<BenchFactorySettings> decoderUnit;
                if (encoderReady)
                    encoderUnit = settingsFor(DeviceRole::encoder, encoderIp);
                if (decoderReady)
                    decoderUnit = settingsFor(DeviceRole::decoder, decoderIp);
                // The two lanes of one bench share a single hold of the instance's run guard,
                // so that they may provision at the same time while any other run is refused.
                ProvisioningRunGuard::Hold hold;
                std::optional<QString> guardRefusal;
                if ((encoderUnit || decoderUnit) && !preview && m_wizard.services().orchestrator.guard) {
                    try {
                        hold = m_wizard.services().orchestrator.guard->acquire();
                    } catch (const std::exception &e) {
                        guardRefusal = errorText(e);
                    }
                }
                if (guardRefusal) {
                    co_await _recordBenchError(*guardRefusal, std::nullopt);
                    break;
                }
                if (encoderUnit || decoderUnit) {
                    m_benchAutoPhase = BenchAutoPhase::provisioning;
                    m_benchBusyRoles.clear();
                    if (encoderUnit) {
                        m_benchBusyRoles.insert(DeviceRole::encoder);
                        m_encoderLane.workingIp = encoderIp;
                    }
                    if (decoderUnit) {
                        m_benchBusyRoles.insert(DeviceRole::decoder);
                        m_decoderLane.workingIp = decoderIp;
                    }
                    _refreshBenchAutoStatusLine();
                    if (!m_wizard.inBatchEdit()) {
                        m_wizard.invalidateJourneyCache();
                        m_wizard.flushNotify();
                    }
                    std::vector<QCoro::Task<void>> lanes;
                    if (encoderUnit)
                        lanes.push_back(runLaneProvision(preview, encoderIp, DeviceRole::encoder, encoderUnit));
                    if (decoderUnit)
                        lanes.push_back(runLaneProvision(preview, decoderIp, DeviceRole::decoder, decoderUnit));
                    // The lanes run side by side: each starts at once, the loop takes them in turn.
                    for (QCoro::Task<void> &lane : lanes)
                        co_await std::move(lane);
                    if (!self)
                        co_return;
                    m_benchBusyRoles.clear();
                    m_encoderLane.workingIp.reset();
                    m_decoderLane.workingIp.reset();
                    m_benchPollBackoffStep = 0;
                    if (!current() || m_benchAutoPhase == BenchAutoPhase::error)
                        break;
                    syncAutoPhase();
                    _refreshBenchAutoStatusLine();
                    if (!m_wizard.inBatchEdit()) {
                        m_wizard.invalidateJourneyCache();
                        m_wizard.flushNotify();
                    }
                    delay = _anyLaneCooling() ? m_wizard.services().timings.benchRepoll : nextPollDelay();
                } else {
                    delay = nextPollDelay();
                }
            } else {
                syncAutoPhase();
                if (_anyLaneCooling())
                    _refreshBenchAutoStatusLine();
                else
                    m_benchAutoStatusLine = preview ? QStringLiteral("Preview: watching…") : _benchIdleStatusLine();
                m_wizard.notifyThrottled();
                delay = _anyLaneCooling() ? m_wizard.services().timings.benchRepoll : nextPollDelay();
            }
        }
        co_await m_wizard.pause(delay);
    }
    if (self && !isDisposed() && m_benchGeneration == generation && !m_benchAutoActive &&
        m_benchAutoPhase != BenchAutoPhase::error) {
        m_benchAutoPhase = BenchAutoPhase::idle;
        m_wizard.notifyNow();
    }
}

// --- one lane ---

QCoro::Task<void> BenchStepController::runLaneProvision(bool preview, QString factoryIp, DeviceRole role,
                                                                   std::optional<BenchFactorySettings> settings)
{
    if (!m_benchAutoActive || isDisposed())
        co_return;
    QPointer<BenchStepController> self(this);
    const QString name = bench_step::roleName(role);
    std::optional<QString> failure;
    bool stopAuto = false;
    try {
        bool proceed = true;
        if (!preview && settings && settings->mac.isEmpty()) {
            std::optional<BenchFactorySettings> enriched = co_await _enrichFactorySettings(*settings);
            if (!self)
                co_return;
            if (!m_benchAutoActive) {
                proceed = false;
            } else if (!enriched) {
                proceed = false;
                co_await _recordBenchError(name + QStringLiteral(": detected at ") + factoryIp +
                                               QStringLiteral(" but could not read MAC"),
                                           role);
            } else {
                settings = std::move(enriched);
            }
        }
        if (proceed && self) {
            co_await _pruneFailedEntriesForRole(role);
            const int index = co_await reserveDeviceNumber();
            if (!self)
                co_return;
            // The loop holds the run guard for both lanes.
            const std::shared_ptr<ProvisioningOrchestrator> orchestrator = m_wizard.newOrchestrator(false);
            _benchOrchestrator(role) = orchestrator;
            const OrchestratorListener onEvent = [self, role](const OrchestratorEvent &event) {
                if (!self || self->isDisposed())
                    return;
                try {
                    self->_onBenchOrchestratorEvent(role, event);
                } catch (const std::exception &e) {
                    qWarning().noquote() << QStringLiteral("[bench] Handling a lane event failed: ") + errorText(e);
                }
            };
            const EndpointDetection unit{settings ? settings->ip : factoryIp, settings ? settings->mac : QString(), role};
            co_await orchestrator->provisionAdHocDevice(role, onEvent, unit, index, true);
            if (!self)
                co_return;
            // A Stop during the call asked the orchestrator to abort; its outcome still counts.
            const std::optional<DeviceRegistryEntry> entry = _latestRegistryEntryForRole(role);
            const bool succeeded = entry && entry->status == ProvisioningStatus::provisioned && entry->assignedIp &&
                                   !entry->assignedIp->isEmpty();
            if (!succeeded) {
                QString message = entry && entry->lastError ? entry->lastError->trimmed() : QString();
                if (message.isEmpty())
                    message = name + QStringLiteral(": provisioning failed at ") + factoryIp;
                if (m_benchAutoPhase == BenchAutoPhase::error)
                    _job().appendLog(QStringLiteral("[bench] ") + message + QStringLiteral(" (already paused)"));
                else
                    co_await _recordBenchError(message, role);
            } else {
                if (m_benchAutoPhase != BenchAutoPhase::error)
                    m_benchAutoError.reset();
                if (_job().fastMode || preview)
                    _beginBenchSettleWithoutConfirm(role, *entry->assignedIp);
                else
                    _beginBenchCoolingAndConfirm(role, *entry->assignedIp);
            }
        }
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        failure = name + QStringLiteral(": ") + text;
        stopAuto = text.contains(QStringLiteral("IP pool"));
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_benchAutoPhase == BenchAutoPhase::error)
            _job().appendLog(QStringLiteral("[bench] ") + *failure + QStringLiteral(" (already paused)"));
        else
            co_await _recordBenchError(*failure, role, stopAuto);
        if (!self)
            co_return;
    }
    _benchOrchestrator(role).reset();
    try {
        co_await m_wizard.saveJob();
    } catch (const std::exception &e) {
        // The save's failure shows as the job's save error; the other lane goes on.
        qWarning().noquote() << QStringLiteral("[bench] Saving after a lane failed: ") + errorText(e);
    }
}

void BenchStepController::_onBenchOrchestratorEvent(DeviceRole role, const OrchestratorEvent &event)
{
    if (std::holds_alternative<OrchestratorPortChanged>(event)) {
        BenchLane &lane = _lane(role);
        if (!lane.workingIp)
            lane.workingIp = _job().factoryIpFor(role);
        m_wizard.notifyThrottled();
    } else if (std::holds_alternative<OrchestratorRegistryUpdated>(event)) {
        m_wizard.runStep().takeOrchestratorEvent(event);
    }
}

QCoro::Task<void> BenchStepController::_pruneFailedEntriesForRole(DeviceRole role)
{
    const qsizetype before = _job().registry.size();
    for (const DeviceRegistryEntry &entry : std::as_const(_job().registry)) {
        if (entry.role != role || entry.status != ProvisioningStatus::failed || !entry.assignedIp ||
            entry.assignedIp->isEmpty())
            continue;
        if (!_job().reclaimablePoolIps.contains(*entry.assignedIp)) {
            _job().reclaimablePoolIps.append(*entry.assignedIp);
            _job().touch();
        }
    }
    _job().registry.removeIf([role](const DeviceRegistryEntry &e) {
        return e.role == role && e.status == ProvisioningStatus::failed;
    });
    const qsizetype removed = before - _job().registry.size();
    if (removed == 0)
        co_return;
    _job().appendLog(QStringLiteral("[bench] Cleared %1 failed %2 device(s) before retry").arg(removed).arg(bench_step::roleName(role)));
    _job().touch();
    m_wizard.syncVerificationPassedFromRegistry();
    m_wizard.syncRunProgressFromJob();
    m_wizard.invalidateJourneyCache();
    m_wizard.sweepStep().syncRegistryIntoResult();
    QPointer<BenchStepController> self(this);
    co_await m_wizard.saveJob();
    if (self && !isDisposed())
        m_wizard.notifyNow();
}

// --- reads of the bench ---

QCoro::Task<BenchFactoryProbe> BenchStepController::_probeFactoryRoles(bool encoder, bool decoder)
{
    if (!m_wizard.services().probeFactories)
        co_return co_await BenchFactoryProber::probe(_job(), m_wizard.services().probeTools, decoder, encoder);
    BenchFactoryProbe probe = co_await m_wizard.services().probeFactories(_job());
    // The injected read sees both addresses; a probe of one role reports only that one.
    if (!encoder) {
        probe.encoderReachable = false;
        probe.encoderSettings.reset();
    }
    if (!decoder) {
        probe.decoderReachable = false;
        probe.decoderSettings.reset();
    }
    co_return probe;
}

QCoro::Task<std::optional<BenchFactorySettings>> BenchStepController::_enrichFactorySettings(
    BenchFactorySettings settings)
{
    if (m_wizard.services().enrichFactorySettings)
        return m_wizard.services().enrichFactorySettings(_job(), std::move(settings));
    return BenchFactoryProber::enrichFactorySettings(_job(), m_wizard.services().probeTools, std::move(settings));
}

QCoro::Task<std::optional<BenchFactorySettings>> BenchStepController::_readAssignedForConfirm(QString ip)
{
    if (m_wizard.services().readAssigned)
        co_return co_await m_wizard.services().readAssigned(_job(), ip);
    const ProvisionJob job = _job();
    const BenchFactoryProber::Tools tools = m_wizard.services().probeTools;
    std::optional<BenchFactorySettings> light = co_await BenchFactoryProber::readAssignedLight(job, tools, ip);
    if (light && light->ip == ip && light->mac.isEmpty())
        co_return co_await BenchFactoryProber::readAssigned(job, tools, ip);
    co_return light;
}

// --- lanes ---

void BenchStepController::abortLanes()
{
    for (const auto &orchestrator : {m_encoderBenchOrchestrator, m_decoderBenchOrchestrator})
        if (orchestrator)
            orchestrator->abort();
}

void BenchStepController::forgetForNewJob()
{
    m_benchDeviceIndexSeq = 0;
    m_benchAutoError.reset();
}

void BenchStepController::forgetAwaitedIp(const QString &ip)
{
    for (const DeviceRole role : {DeviceRole::encoder, DeviceRole::decoder})
        if (_lane(role).awaitedIp == ip)
            _lane(role).awaitedIp.reset();
}

void BenchStepController::beginLaneWork(DeviceRole role, const QString &ip)
{
    m_benchBusyRoles = {role};
    _lane(role).workingIp = ip;
}

void BenchStepController::endLaneWork(DeviceRole role)
{
    m_benchBusyRoles.clear();
    _lane(role).workingIp.reset();
    m_benchPollBackoffStep = 0;
}

} // namespace kelzo::provisioning
