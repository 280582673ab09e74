#include "core/tools/provisioning/wizard/sweep_step_controller.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_services.h"
#include "core/tools/provisioning/wizard/wizard_step_host.h"
#include "core/tools/provisioning/wizard/bench_step_controller.h"
#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/tools/provisioning/bench/bench_live_map_builder.h"
#include "core/tools/provisioning/bench/ip687_sweep_classifier.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"
#include "core/tools/provisioning/default_identities.h"

#include <QPointer>
#include <QTimer>

namespace kelzo::provisioning {

namespace {

QString sweepRoleName(DeviceRole role)
{
    return role == DeviceRole::encoder ? QStringLiteral("Encoder") : QStringLiteral("Decoder");
}

} // namespace

SweepStepController::SweepStepController(WizardStepHost &wizard, QObject *parent)
    : WizardStepController(wizard, parent)
{
}

SweepStepController::~SweepStepController() = default;

void SweepStepController::forgetResult()
{
    m_autoStarted = false;
    m_result.reset();
    m_message.reset();
}

// --- state ---

std::optional<IpPoolSweepEntry> SweepStepController::sweepEntryForIp(const QString &ip) const
{
    if (!m_result)
        return std::nullopt;
    for (const IpPoolSweepEntry &entry : m_result->entries)
        if (entry.ip == ip)
            return entry;
    return std::nullopt;
}

BenchSubnetMapModel SweepStepController::benchSubnetMap() const
{
    return BenchLiveMapBuilder::build(_job(), m_wizard.benchStep().benchLiveContext(), m_result);
}

// --- start and cancel ---

std::shared_ptr<IpPoolSubnetSweep> SweepStepController::_newSweep() const
{
    if (m_wizard.services().makePoolSweep)
        return m_wizard.services().makePoolSweep();
    return std::make_shared<IpPoolSubnetSweep>(m_wizard.services().probeTools.network, m_wizard.services().probeTools.pacer,
                                               m_wizard.services().probeTools.makeIp694Client);
}

QCoro::Task<void> SweepStepController::startPoolSubnetSweep()
{
    if (m_running || isDisposed())
        co_return;
    if (m_wizard.benchStep().benchAutoActive() || m_wizard.benchStep().benchAutoPhase() == BenchAutoPhase::error) {
        m_message = QStringLiteral("Stop or dismiss auto bench before scanning the subnet.");
        m_wizard.notifyNow();
        co_return;
    }
    if (m_wizard.isProvisionWriteInFlight()) {
        m_message = QStringLiteral("Wait until the current provision step finishes before scanning.");
        m_wizard.notifyNow();
        co_return;
    }
    const int generation = ++m_generation;
    m_message.reset();
    m_running = true;
    m_identifying = false;
    m_done = 0;
    // The channel scan of the IP694 line counts as one step.
    m_total = _job().endpointProductLine == EndpointProductLine::kv763tr
                           ? 1
                           : int(IpPoolSubnetSweep::buildTargetIps(_job()).size());
    m_wizard.notifyNow();

    if (!_job().dryRun) {
        co_await _runLive(generation);
        co_return;
    }
    QPointer<SweepStepController> self(this);
    co_await m_wizard.pause(m_wizard.services().timings.previewSweep);
    if (!self || isDisposed() || m_generation != generation || !m_running)
        co_return;
    m_result = _simulateResult();
    ++m_resultVersion;
    m_running = false;
    m_done = m_total;
    m_wizard.notifyNow();
}

QCoro::Task<void> SweepStepController::_runLive(int generation)
{
    QPointer<SweepStepController> self(this);
    const auto current = [&self, generation] {
        return self && !self->isDisposed() && self->m_generation == generation;
    };
    if (m_wizard.services().localNetworkPermission)
        co_await m_wizard.services().localNetworkPermission();
    if (!current() || !m_running)
        co_return;
    const std::shared_ptr<IpPoolSubnetSweep> sweep = _newSweep();
    m_sweep = sweep;
    const auto live = [self, generation] {
        return self && !self->isDisposed() && self->m_generation == generation && self->m_running;
    };
    IpPoolSubnetSweep::Identifying onIdentifying = [self, live] {
        if (!live())
            return;
        self->m_identifying = true;
        self->m_wizard.notifyThrottled();
    };
    IpPoolSubnetSweep::Progress onProgress = [self, live](int done, int total) {
        if (!live())
            return;
        self->m_done = done;
        self->m_total = total;
        self->m_identifying = done >= total && total > 0;
        self->m_wizard.notifyThrottled();
    };
    ProvisionJob job = _job();
    std::optional<IpPoolSweepResult> result;
    std::optional<QString> failure;
    try {
        IpPoolSweepResult swept = co_await sweep->run(std::move(job), std::move(onIdentifying), std::move(onProgress));
        result = std::move(swept);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (m_sweep == sweep)
        m_sweep.reset();
    if (!current())
        co_return;
    if (result) {
        m_result = std::move(result);
        ++m_resultVersion;
    } else {
        m_message = failure;
    }
    m_running = false;
    m_identifying = false;
    m_wizard.notifyNow();
}

bool SweepStepController::cancelPoolSubnetSweep(bool discardPendingResult)
{
    if (!m_running && !m_sweep)
        return false;
    if (discardPendingResult)
        ++m_generation;
    if (m_sweep)
        m_sweep->cancel();
    m_running = false;
    m_identifying = false;
    m_wizard.notifyNow();
    return true;
}

// --- automatic start ---

bool SweepStepController::shouldAutoStartOnStep(int step) const
{
    if (step == 3)
        return m_wizard.benchStep().usesAdHocPairProvisioning() || m_wizard.benchStep().usesIp694MacBench() || m_wizard.usesManualCabling();
    if (step == 4)
        return m_wizard.benchStep().usesBenchAuto();
    return false;
}

void SweepStepController::scheduleAutoStart()
{
    if (!shouldAutoStartOnStep(m_wizard.step()))
        return;
    QTimer::singleShot(0, this, [this] { maybeAutoStartPoolSubnetSweep(); });
}

void SweepStepController::maybeAutoStartPoolSubnetSweep()
{
    if (isDisposed() || m_autoStarted || m_wizard.resumePending() || !shouldAutoStartOnStep(m_wizard.step()))
        return;
    if (m_running || m_wizard.isRunning() || m_wizard.benchStep().benchAutoActive() || m_wizard.benchStep().benchAutoPhase() == BenchAutoPhase::error)
        return;
    if (m_result) {
        m_autoStarted = true;
        return;
    }
    if (IpPoolSubnetSweep::buildTargetIps(_job()).isEmpty())
        return;
    m_autoStarted = true;
    detach(startPoolSubnetSweep(), QStringLiteral("[provisioning] Subnet sweep"));
}

// --- the preview's sweep ---

IpPoolSweepResult SweepStepController::_simulateResult() const
{
    const QStringList targets = IpPoolSubnetSweep::buildTargetIps(_job());
    QList<IpPoolSweepEntry> entries;
    for (const QString &ip : targets) {
        const DeviceRegistryEntry *holder = nullptr;
        for (const DeviceRegistryEntry &e : _job().registry)
            if (e.assignedIp == ip)
                holder = &e;
        IpPoolSweepEntry entry;
        entry.ip = ip;
        entry.zone = IpPoolSubnetSweep::zoneFor(ip, _job());
        entry.alive = entry.zone == IpPoolSweepZone::factoryEncoder || entry.zone == IpPoolSweepZone::factoryDecoder ||
                      holder;
        if (entry.alive)
            entry.latencyMs = 1;
        if (holder) {
            entry.registryRole = holder->role;
            entry.registryStatus = holder->status;
        }
        entry.disposition = SweepHostDisposition::dead;
        entries << entry;
    }
    IpPoolSweepResult result;
    result.sweptAt = QDateTime::currentDateTime();
    result.entries = Ip687SweepClassifier::apply(entries, _job());
    result.targetCount = int(targets.size());
    result.simulated = true;
    return result;
}

// --- the result and the registry ---

void SweepStepController::syncRegistryIntoResult(const std::optional<QStringList> &ips)
{
    if (!m_result)
        return;
    QStringList addresses;
    if (ips) {
        addresses = *ips;
    } else {
        for (const DeviceRegistryEntry &e : std::as_const(_job().registry))
            if (e.assignedIp && !e.assignedIp->isEmpty())
                addresses << *e.assignedIp;
    }
    QList<IpPoolSweepEntry> entries = m_result->entries;
    for (const QString &ip : std::as_const(addresses)) {
        const auto holder = std::find_if(_job().registry.cbegin(), _job().registry.cend(),
                                         [&ip](const DeviceRegistryEntry &e) { return e.assignedIp == ip; });
        if (holder == _job().registry.cend())
            continue;
        for (IpPoolSweepEntry &entry : entries) {
            if (entry.ip != ip)
                continue;
            if (holder->status != ProvisioningStatus::failed)
                entry.alive = true;
            entry.registryRole = holder->role;
            entry.registryStatus = holder->status;
        }
    }
    SweepIdentities identities;
    for (const IpPoolSweepEntry &entry : std::as_const(entries))
        identities.insert(entry.ip, entry.identity);
    IpPoolSweepResult rebuilt;
    rebuilt.sweptAt = m_result->sweptAt;
    rebuilt.entries = Ip687SweepClassifier::apply(entries, _job(), identities);
    rebuilt.targetCount = m_result->targetCount;
    rebuilt.cancelled = m_result->cancelled;
    rebuilt.httpIdentified = m_result->httpIdentified;
    // A channel scan stays one after a registry change: its units and its summary.
    rebuilt.ip694Units = m_result->ip694Units;
    rebuilt.channelFirst = m_result->channelFirst;
    rebuilt.simulated = m_result->simulated;
    m_result = std::move(rebuilt);
    ++m_resultVersion;
}

QCoro::Task<void> SweepStepController::_afterRegistryEdit(QStringList ips)
{
    syncRegistryIntoResult(ips);
    QPointer<SweepStepController> self(this);
    co_await m_wizard.persistJob();
    if (!self || isDisposed())
        co_return;
    m_wizard.notifyNow();
}

// --- the operator's answers to a finding ---

QCoro::Task<void> SweepStepController::acknowledgeSweepHost(QString ip)
{
    if (m_wizard.isRegistryMutationBlocked())
        co_return;
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    AcknowledgedBenchHost host;
    host.ip = ip;
    if (entry && entry->identity) {
        host.mac = entry->identity->reading.mac;
        host.role = entry->identity->role;
    }
    host.acknowledgedAt = QDateTime::currentDateTime();
    _job().acknowledgedBenchHosts.removeIf([&ip](const AcknowledgedBenchHost &h) { return h.ip == ip; });
    _job().acknowledgedBenchHosts << host;
    _job().appendLog(QStringLiteral("Acknowledged bench host at ") + ip);
    _job().touch();
    QStringList ips{ip};
    co_await _afterRegistryEdit(std::move(ips));
}

QCoro::Task<void> SweepStepController::reconcileSweepRegistryIp(QString ip, QString registryEntryId)
{
    if (m_wizard.isRegistryMutationBlocked())
        co_return;
    const auto it = std::find_if(_job().registry.begin(), _job().registry.end(),
                                 [&registryEntryId](const DeviceRegistryEntry &e) { return e.id == registryEntryId; });
    if (it == _job().registry.end())
        co_return;
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    const std::optional<QString> old = it->assignedIp;
    DeviceRegistryEntry::Changes c;
    c.assignedIp = ip;
    c.assignedMac = entry && entry->identity ? std::optional(entry->identity->reading.mac) : it->assignedMac;
    c.status = ProvisioningStatus::provisioned;
    c.updatedAt = QDateTime::currentDateTime();
    *it = it->copyWith(c);
    _job().appendLog(QStringLiteral("Reconciled ") + sweepRoleName(it->role) + QStringLiteral(" to live IP ") + ip);
    _job().touch();
    m_wizard.syncVerificationPassedFromRegistry();
    m_wizard.syncRunProgressFromJob();
    m_wizard.invalidateJourneyCache();
    QStringList ips{ip};
    if (old && !old->isEmpty() && *old != ip)
        ips << *old;
    co_await _afterRegistryEdit(std::move(ips));
}

QCoro::Task<void> SweepStepController::adoptSweepHost(QString ip)
{
    const auto held = [this, &ip] {
        return std::any_of(_job().registry.cbegin(), _job().registry.cend(),
                           [&ip](const DeviceRegistryEntry &e) { return e.assignedIp == ip; });
    };
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    if (m_wizard.isRegistryMutationBlocked() || held() || !entry || !entry->identity)
        co_return;
    const Ip687DeviceIdentity identity = *entry->identity;
    QPointer<SweepStepController> self(this);
    const int n = co_await m_wizard.benchStep().reserveDeviceNumber();
    // A second adoption of the same address may have finished meanwhile.
    if (!self || isDisposed() || held())
        co_return;
    const DeviceRole role = identity.role;
    const DefaultIdentity factory = DefaultIdentities::forModel(identity.model, role);
    DeviceRegistryEntry adopted;
    adopted.id = QStringLiteral("adopt_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    adopted.endpointModel = identity.model;
    adopted.role = role;
    adopted.port = n;
    adopted.defaultMac = factory.factoryMac;
    adopted.defaultIp = factory.factoryIp;
    adopted.assignedMac = identity.reading.mac;
    adopted.assignedIp = ip;
    adopted.vlanBefore = 1;
    adopted.vlanAfter = 1;
    if (role == DeviceRole::encoder)
        adopted.encoderIndex = 1 + int(std::count_if(_job().registry.cbegin(), _job().registry.cend(),
                                                     [](const DeviceRegistryEntry &e) { return e.role == DeviceRole::encoder; }));
    adopted.status = ProvisioningStatus::provisioned;
    adopted.updatedAt = QDateTime::currentDateTime();
    _job().registry << adopted;
    _job().appendLog(QStringLiteral("Adopted ") + sweepRoleName(role) + QStringLiteral(" at ") + ip +
                     QStringLiteral(" \u00b7 MAC ") + identity.reading.mac + QStringLiteral(" from subnet sweep"));
    _job().touch();
    m_wizard.syncVerificationPassedFromRegistry();
    m_wizard.syncRunProgressFromJob();
    m_wizard.invalidateJourneyCache();
    m_wizard.benchStep().forgetAwaitedIp(ip);
    QStringList ips{ip};
    co_await _afterRegistryEdit(std::move(ips));
}

} // namespace kelzo::provisioning
