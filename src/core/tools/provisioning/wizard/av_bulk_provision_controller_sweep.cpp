// The wizard controller's subnet sweep: its start and cancel, the automatic
// start of the steps that need it, the preview's simulated sweep, the
// result kept in step with the registry, and the operator's answers to a
// finding (acknowledge, reconcile, adopt).
#include "core/tools/provisioning/wizard/av_bulk_provision_controller.h"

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

// --- state ---

std::optional<IpPoolSweepEntry> AvBulkProvisionController::sweepEntryForIp(const QString &ip) const
{
    if (!m_poolSweepResult)
        return std::nullopt;
    for (const IpPoolSweepEntry &entry : m_poolSweepResult->entries)
        if (entry.ip == ip)
            return entry;
    return std::nullopt;
}

BenchSubnetMapModel AvBulkProvisionController::benchSubnetMap() const
{
    return BenchLiveMapBuilder::build(*m_job, benchLiveContext(), m_poolSweepResult);
}

// --- start and cancel ---

std::shared_ptr<IpPoolSubnetSweep> AvBulkProvisionController::_newPoolSweep() const
{
    if (m_services.makePoolSweep)
        return m_services.makePoolSweep();
    return std::make_shared<IpPoolSubnetSweep>(m_services.probeTools.network, m_services.probeTools.pacer,
                                               m_services.probeTools.makeIp694Client);
}

QCoro::Task<void> AvBulkProvisionController::startPoolSubnetSweep()
{
    if (m_isPoolSweepRunning || m_isDisposed)
        co_return;
    if (m_benchAutoActive || m_benchAutoPhase == BenchAutoPhase::error) {
        m_poolSweepMessage = QStringLiteral("Stop or dismiss auto bench before scanning the subnet.");
        _notifyNow();
        co_return;
    }
    if (isProvisionWriteInFlight()) {
        m_poolSweepMessage = QStringLiteral("Wait until the current provision step finishes before scanning.");
        _notifyNow();
        co_return;
    }
    const int generation = ++m_poolSweepGeneration;
    m_poolSweepMessage.reset();
    m_isPoolSweepRunning = true;
    m_poolSweepIdentifying = false;
    m_poolSweepDone = 0;
    // The channel scan of the IP694 line counts as one step.
    m_poolSweepTotal = m_job->endpointProductLine == EndpointProductLine::kv763tr
                           ? 1
                           : int(IpPoolSubnetSweep::buildTargetIps(*m_job).size());
    _notifyNow();

    if (!m_job->dryRun) {
        co_await _runLivePoolSweep(generation);
        co_return;
    }
    QPointer<AvBulkProvisionController> self(this);
    co_await _pause(m_services.timings.previewSweep);
    if (!self || m_isDisposed || m_poolSweepGeneration != generation || !m_isPoolSweepRunning)
        co_return;
    m_poolSweepResult = _simulatePoolSweepResult();
    ++m_poolSweepResultVersion;
    m_isPoolSweepRunning = false;
    m_poolSweepDone = m_poolSweepTotal;
    _notifyNow();
}

QCoro::Task<void> AvBulkProvisionController::_runLivePoolSweep(int generation)
{
    QPointer<AvBulkProvisionController> self(this);
    const auto current = [&self, generation] {
        return self && !self->m_isDisposed && self->m_poolSweepGeneration == generation;
    };
    if (m_services.localNetworkPermission)
        co_await m_services.localNetworkPermission();
    if (!current() || !m_isPoolSweepRunning)
        co_return;
    const std::shared_ptr<IpPoolSubnetSweep> sweep = _newPoolSweep();
    m_poolSubnetSweep = sweep;
    const auto live = [self, generation] {
        return self && !self->m_isDisposed && self->m_poolSweepGeneration == generation && self->m_isPoolSweepRunning;
    };
    IpPoolSubnetSweep::Identifying onIdentifying = [self, live] {
        if (!live())
            return;
        self->m_poolSweepIdentifying = true;
        self->_notifyThrottled();
    };
    IpPoolSubnetSweep::Progress onProgress = [self, live](int done, int total) {
        if (!live())
            return;
        self->m_poolSweepDone = done;
        self->m_poolSweepTotal = total;
        self->m_poolSweepIdentifying = done >= total && total > 0;
        self->_notifyThrottled();
    };
    ProvisionJob job = *m_job;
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
    if (m_poolSubnetSweep == sweep)
        m_poolSubnetSweep.reset();
    if (!current())
        co_return;
    if (result) {
        m_poolSweepResult = std::move(result);
        ++m_poolSweepResultVersion;
    } else {
        m_poolSweepMessage = failure;
    }
    m_isPoolSweepRunning = false;
    m_poolSweepIdentifying = false;
    _notifyNow();
}

bool AvBulkProvisionController::cancelPoolSubnetSweep(bool discardPendingResult)
{
    if (!m_isPoolSweepRunning && !m_poolSubnetSweep)
        return false;
    if (discardPendingResult)
        ++m_poolSweepGeneration;
    if (m_poolSubnetSweep)
        m_poolSubnetSweep->cancel();
    m_isPoolSweepRunning = false;
    m_poolSweepIdentifying = false;
    _notifyNow();
    return true;
}

// --- automatic start ---

bool AvBulkProvisionController::_shouldAutoStartPoolSubnetSweepOnStep(int step) const
{
    if (step == 3)
        return usesAdHocPairProvisioning() || usesIp694MacBench() || usesManualCabling();
    if (step == 4)
        return usesBenchAuto();
    return false;
}

void AvBulkProvisionController::_schedulePoolSubnetSweepIfNeeded()
{
    if (!_shouldAutoStartPoolSubnetSweepOnStep(m_step))
        return;
    QTimer::singleShot(0, this, [this] { maybeAutoStartPoolSubnetSweep(); });
}

void AvBulkProvisionController::maybeAutoStartPoolSubnetSweep()
{
    if (m_isDisposed || m_poolSweepAutoStarted || m_resumePending || !_shouldAutoStartPoolSubnetSweepOnStep(m_step))
        return;
    if (m_isPoolSweepRunning || m_isRunning || m_benchAutoActive || m_benchAutoPhase == BenchAutoPhase::error)
        return;
    if (m_poolSweepResult) {
        m_poolSweepAutoStarted = true;
        return;
    }
    if (IpPoolSubnetSweep::buildTargetIps(*m_job).isEmpty())
        return;
    m_poolSweepAutoStarted = true;
    detach(startPoolSubnetSweep(), QStringLiteral("[provisioning] Subnet sweep"));
}

// --- the preview's sweep ---

IpPoolSweepResult AvBulkProvisionController::_simulatePoolSweepResult() const
{
    const QStringList targets = IpPoolSubnetSweep::buildTargetIps(*m_job);
    QList<IpPoolSweepEntry> entries;
    for (const QString &ip : targets) {
        const DeviceRegistryEntry *holder = nullptr;
        for (const DeviceRegistryEntry &e : m_job->registry)
            if (e.assignedIp == ip)
                holder = &e;
        IpPoolSweepEntry entry;
        entry.ip = ip;
        entry.zone = IpPoolSubnetSweep::zoneFor(ip, *m_job);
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
    result.entries = Ip687SweepClassifier::apply(entries, *m_job);
    result.targetCount = int(targets.size());
    return result;
}

// --- the result and the registry ---

void AvBulkProvisionController::_syncRegistryIntoSweepResult(const std::optional<QStringList> &ips)
{
    if (!m_poolSweepResult)
        return;
    QStringList addresses;
    if (ips) {
        addresses = *ips;
    } else {
        for (const DeviceRegistryEntry &e : std::as_const(m_job->registry))
            if (e.assignedIp && !e.assignedIp->isEmpty())
                addresses << *e.assignedIp;
    }
    QList<IpPoolSweepEntry> entries = m_poolSweepResult->entries;
    for (const QString &ip : std::as_const(addresses)) {
        const auto holder = std::find_if(m_job->registry.cbegin(), m_job->registry.cend(),
                                         [&ip](const DeviceRegistryEntry &e) { return e.assignedIp == ip; });
        if (holder == m_job->registry.cend())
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
    rebuilt.sweptAt = m_poolSweepResult->sweptAt;
    rebuilt.entries = Ip687SweepClassifier::apply(entries, *m_job, identities);
    rebuilt.targetCount = m_poolSweepResult->targetCount;
    rebuilt.cancelled = m_poolSweepResult->cancelled;
    rebuilt.httpIdentified = m_poolSweepResult->httpIdentified;
    // A channel scan stays one after a registry change: its units and its summary.
    rebuilt.ip694Units = m_poolSweepResult->ip694Units;
    rebuilt.channelFirst = m_poolSweepResult->channelFirst;
    m_poolSweepResult = std::move(rebuilt);
    ++m_poolSweepResultVersion;
}

QCoro::Task<void> AvBulkProvisionController::_afterSweepRegistryEdit(QStringList ips)
{
    _syncRegistryIntoSweepResult(ips);
    QPointer<AvBulkProvisionController> self(this);
    co_await _persistJob();
    if (!self || m_isDisposed)
        co_return;
    _notifyNow();
}

// --- the operator's answers to a finding ---

QCoro::Task<void> AvBulkProvisionController::acknowledgeSweepHost(QString ip)
{
    if (isRegistryMutationBlocked())
        co_return;
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    AcknowledgedBenchHost host;
    host.ip = ip;
    if (entry && entry->identity) {
        host.mac = entry->identity->reading.mac;
        host.role = entry->identity->role;
    }
    host.acknowledgedAt = QDateTime::currentDateTime();
    m_job->acknowledgedBenchHosts.removeIf([&ip](const AcknowledgedBenchHost &h) { return h.ip == ip; });
    m_job->acknowledgedBenchHosts << host;
    m_job->appendLog(QStringLiteral("Acknowledged bench host at ") + ip);
    m_job->touch();
    QStringList ips{ip};
    co_await _afterSweepRegistryEdit(std::move(ips));
}

QCoro::Task<void> AvBulkProvisionController::reconcileSweepRegistryIp(QString ip, QString registryEntryId)
{
    if (isRegistryMutationBlocked())
        co_return;
    const auto it = std::find_if(m_job->registry.begin(), m_job->registry.end(),
                                 [&registryEntryId](const DeviceRegistryEntry &e) { return e.id == registryEntryId; });
    if (it == m_job->registry.end())
        co_return;
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    const std::optional<QString> old = it->assignedIp;
    DeviceRegistryEntry::Changes c;
    c.assignedIp = ip;
    c.assignedMac = entry && entry->identity ? std::optional(entry->identity->reading.mac) : it->assignedMac;
    c.status = ProvisioningStatus::provisioned;
    c.updatedAt = QDateTime::currentDateTime();
    *it = it->copyWith(c);
    m_job->appendLog(QStringLiteral("Reconciled ") + sweepRoleName(it->role) + QStringLiteral(" to live IP ") + ip);
    m_job->touch();
    _syncVerificationPassedFromRegistry();
    _syncRunProgressFromJob();
    _invalidateJourneyCache();
    QStringList ips{ip};
    if (old && !old->isEmpty() && *old != ip)
        ips << *old;
    co_await _afterSweepRegistryEdit(std::move(ips));
}

QCoro::Task<void> AvBulkProvisionController::adoptSweepHost(QString ip)
{
    const auto held = [this, &ip] {
        return std::any_of(m_job->registry.cbegin(), m_job->registry.cend(),
                           [&ip](const DeviceRegistryEntry &e) { return e.assignedIp == ip; });
    };
    const std::optional<IpPoolSweepEntry> entry = sweepEntryForIp(ip);
    if (isRegistryMutationBlocked() || held() || !entry || !entry->identity)
        co_return;
    const Ip687DeviceIdentity identity = *entry->identity;
    QPointer<AvBulkProvisionController> self(this);
    const int n = co_await _reserveBenchDeviceIndex();
    // A second adoption of the same address may have finished meanwhile.
    if (!self || m_isDisposed || held())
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
        adopted.encoderIndex = 1 + int(std::count_if(m_job->registry.cbegin(), m_job->registry.cend(),
                                                     [](const DeviceRegistryEntry &e) { return e.role == DeviceRole::encoder; }));
    adopted.status = ProvisioningStatus::provisioned;
    adopted.updatedAt = QDateTime::currentDateTime();
    m_job->registry << adopted;
    m_job->appendLog(QStringLiteral("Adopted ") + sweepRoleName(role) + QStringLiteral(" at ") + ip +
                     QStringLiteral(" \u00b7 MAC ") + identity.reading.mac + QStringLiteral(" from subnet sweep"));
    m_job->touch();
    _syncVerificationPassedFromRegistry();
    _syncRunProgressFromJob();
    _invalidateJourneyCache();
    for (const DeviceRole r : {DeviceRole::encoder, DeviceRole::decoder})
        if (_lane(r).awaitedIp == ip)
            _lane(r).awaitedIp.reset();
    QStringList ips{ip};
    co_await _afterSweepRegistryEdit(std::move(ips));
}

} // namespace kelzo::provisioning
