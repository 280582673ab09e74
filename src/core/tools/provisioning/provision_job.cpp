/*
 * Keeps the state of one provisioning job consistent while it is created, stored, read back and
 * updated. A new job takes its ports, plan and pools from its endpoint line; fromJson starts from
 * the same defaults, replaces them from the record and ends in clampJob, which drops settings the
 * line or switch cannot support. Progress sits in two lists keyed by port, the device registry and
 * the ledger, and the ledger is written through putLedgerEntry so that a port keeps one entry. The
 * recording methods end in touch, so updatedAt follows them.
 */
#include "core/tools/provisioning/provision_job.h"

#include "core/crypto/secure_random.h"
#include "core/tools/provisioning/api_capabilities.h"
#include "core/tools/provisioning/default_identities.h"
#include "core/tools/provisioning/provisioning_record.h"
#include "core/tools/provisioning/provisioning_time.h"

#include <QSet>

namespace kelzo::provisioning {

namespace {

// Joins two random bytes, high byte first, into a value from 0 to 65535: 0x12 and 0x34 give
// 0x1234, which is 4660. The quint8 casts matter because a plain char may be signed and would turn
// bytes from 0x80 up into negative numbers.
int randomSalt()
{
    const QByteArray bytes = crypto::secureRandomBytes(2);
    return (int(quint8(bytes.at(0))) << 8) | int(quint8(bytes.at(1)));
}

// Always for a 24-port switch and the line's own mode.
QList<int> defaultCriticalPorts(EndpointProductLine line)
{
    return EndpointProductLineExt::defaultPortIsolationMode(line) == PortIsolationMode::switchAutomated
               ? QList<int>{23, 24}
               : QList<int>{};
}

// Tests the same condition as defaultCriticalPorts, so the two defaults appear together or not at
// all. Both assume 24 ports, which matches the initial portCount.
QList<PortPlanEntry> defaultPlan(EndpointProductLine line)
{
    return EndpointProductLineExt::defaultPortIsolationMode(line) == PortIsolationMode::switchAutomated
               ? PortPlan::defaultPortPlan(24)
               : QList<PortPlanEntry>{};
}

// For records that name an endpoint model but no product line. With neither, the job gets the line
// of kv627, not the kv687 that create() uses.
EndpointProductLine lineFromOlderModel(const std::optional<EndpointModel> &model)
{
    return EndpointModelExt::lineOf(model.value_or(EndpointModel::kv627));
}

// Reads an array through the given element reader, in stored order. An absent array gives an empty
// list; an exception from the reader ends the whole read.
template <typename T, typename Read>
QList<T> listOf(const Json &map, const char *key, Read read)
{
    QList<T> out;
    if (const Json *array = kProvisioningRecord.optArray(map, key))
        for (const Json &element : *array)
            out.append(read(element));
    return out;
}

} // namespace

// A job made here draws a salt. fromJson takes the private constructor with drawSalt false
// instead, since a stored job must keep the salt it was saved with.
ProvisionJob::ProvisionJob(QString id_, std::optional<SwitchModel> model, EndpointProductLine line)
    : ProvisionJob(std::move(id_), model, line, true)
{
}

// Members are initialised in the order the class declares them, not in the order written here.
// updatedAt can copy createdAt only because createdAt is declared first; keep that order, so that
// a new job starts with two equal times.
ProvisionJob::ProvisionJob(QString id_, std::optional<SwitchModel> model, EndpointProductLine line, bool drawSalt)
    : id(std::move(id_)), switchModel(model), endpointProductLine(line), criticalPorts(defaultCriticalPorts(line)),
      portIsolationMode(EndpointProductLineExt::defaultPortIsolationMode(line)),
      ipPools(IpPoolConfig::of(EndpointProductLineExt::defaultPools(line))), portPlan(defaultPlan(line)),
      macSalt(drawSalt ? randomSalt() : 0), createdAt(QDateTime::currentDateTime()), updatedAt(createdAt)
{
}

ProvisionJob ProvisionJob::create()
{
    return ProvisionJob(QString::number(QDateTime::currentMSecsSinceEpoch()), std::nullopt, EndpointProductLine::kv687);
}

// switchModel and isolationRestoreFailure are left out when unset, and fromJson reads a missing
// key back as unset. The other keys are written even when their value is empty.
Json ProvisionJob::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    if (switchModel)
        out["switchModel"] = enumName(*switchModel);
    out["endpointProductLine"] = enumName(endpointProductLine);
    // Derived from the line for the encoder role, not stored in the job. fromJson uses it only
    // when endpointProductLine gives no value.
    out["endpointModel"] = enumName(endpointModelFor(DeviceRole::encoder));
    out["switchIp"] = switchIp;
    out["switchUsername"] = switchUsername;
    out["portCount"] = portCount;
    Json critical = Json::array();
    for (int port : criticalPorts)
        critical.push_back(port);
    out["criticalPorts"] = std::move(critical);
    out["routingMode"] = enumName(routingMode);
    out["portIsolationMode"] = enumName(portIsolationMode);
    out["usePortPlanTemplate"] = usePortPlanTemplate;
    out["ipPools"] = ipPools.toJson();
    // Starts from Json::array() so that an empty list is written as [] and not as null.
    const auto array = [](const auto &list) {
        Json a = Json::array();
        for (const auto &element : list)
            a.push_back(element.toJson());
        return a;
    };
    out["portPlan"] = array(portPlan);
    out["dryRun"] = dryRun;
    out["fastMode"] = fastMode;
    out["macSalt"] = macSalt;
    out["phase"] = enumName(phase);
    out["registry"] = array(registry);
    out["portLedger"] = array(portLedger);
    out["acknowledgedBenchHosts"] = array(acknowledgedBenchHosts);
    out["reclaimablePoolIps"] = reclaimablePoolIps;
    out["switchMutationLog"] = switchMutationLog.toJson();
    out["logLines"] = logLines;
    out["plannedActions"] = array(plannedActions);
    out["verificationPassed"] = verificationPassed;
    out["resultsAcknowledged"] = resultsAcknowledged;
    out["savedToBoot"] = savedToBoot;
    if (isolationRestoreFailure)
        out["isolationRestoreFailure"] = *isolationRestoreFailure;
    out["createdAt"] = ProvisioningTime::toText(createdAt);
    out["updatedAt"] = ProvisioningTime::toText(updatedAt);
    return out;
}

// The model, port count, line and isolation mode are read first because the defaults for later
// fields depend on them. Missing keys mostly fall back to a default, but the id is required.
ProvisionJob ProvisionJob::fromJson(const Json &map)
{
    const json::StoredRecord &record = kProvisioningRecord;
    record.requireObject(map, "job");
    const std::optional<SwitchModel> model = recordEnum<SwitchModel>(map, "switchModel");
    // The stored count wins, then the count that belongs to the switch model, then 24 for a job
    // without a switch.
    const int portCount = int(record.optInt(map, "portCount").value_or(model ? SwitchModelExt::storedJobPortCount(*model) : 24));
    // The argument of value_or is evaluated in any case, so endpointModel is read even when the
    // line is present.
    const EndpointProductLine line = recordEnum<EndpointProductLine>(map, "endpointProductLine")
                                         .value_or(lineFromOlderModel(recordEnum<EndpointModel>(map, "endpointModel")));
    const PortIsolationMode isolation =
        recordEnum<PortIsolationMode>(map, "portIsolationMode").value_or(EndpointProductLineExt::defaultPortIsolationMode(line));

    ProvisionJob job(record.requireText(map, "id"), model, line, false);
    job.portCount = portCount;
    job.portIsolationMode = isolation;
    job.switchIp = record.optText(map, "switchIp").value_or(QString());
    job.switchUsername = record.optText(map, "switchUsername").value_or(QStringLiteral("admin"));
    // toJson writes no such key, so a record it made reads back with an empty password and the
    // caller has to fill it in. A record that does carry one is still accepted.
    job.switchPassword = record.optText(map, "switchPassword").value_or(QString());
    job.routingMode = recordEnum<RoutingMode>(map, "routingMode").value_or(RoutingMode::perEncoderIsolation);
    job.usePortPlanTemplate = record.optBool(map, "usePortPlanTemplate").value_or(false);
    if (isolation != PortIsolationMode::switchAutomated) {
        // Validated all the same: a wrong type still fails the read.
        record.intList(map, "criticalPorts");
        job.criticalPorts = {};
    } else if (record.has(map, "criticalPorts")) {
        // A stored empty list stays empty. Only a missing key leads to the default for the port
        // count.
        job.criticalPorts = record.intList(map, "criticalPorts");
    } else {
        job.criticalPorts = ProvisioningModels::defaultCriticalPortsForPortCount(portCount);
    }
    if (record.has(map, "ipPools"))
        job.ipPools = IpPoolConfig::fromJson(&map.at("ipPools"));
    else
        job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(line));
    // Here the default plan follows the port count in any isolation mode, whereas a newly made job
    // has a plan only when its line is isolated by the switch.
    job.portPlan = record.has(map, "portPlan") ? listOf<PortPlanEntry>(map, "portPlan", PortPlanEntry::fromJson)
                                           : PortPlan::defaultPortPlan(portCount);
    // A record without the flag reads as a dry run, so a missing key does not turn a job into one
    // that changes devices.
    job.dryRun = record.optBool(map, "dryRun").value_or(true);
    job.fastMode = record.optBool(map, "fastMode").value_or(true);
    // 0 stands for a record without a salt; no new one is drawn, so reading the same record twice
    // gives the same job.
    job.macSalt = int(record.optInt(map, "macSalt").value_or(0));
    job.phase = recordEnum<JobPhase>(map, "phase").value_or(JobPhase::setup);
    job.registry = listOf<DeviceRegistryEntry>(map, "registry", DeviceRegistryEntry::fromJson);
    job.acknowledgedBenchHosts = listOf<AcknowledgedBenchHost>(map, "acknowledgedBenchHosts", AcknowledgedBenchHost::fromJson);
    job.reclaimablePoolIps = record.textList(map, "reclaimablePoolIps");
    job.logLines = record.textList(map, "logLines");
    job.plannedActions = listOf<PlannedAction>(map, "plannedActions", PlannedAction::fromJson);

    // Entries go through putLedgerEntry, so when a record lists a port twice the later entry wins
    // and takes the earlier one's place. Elements that are not objects are skipped, unlike in the
    // lists read by listOf.
    job.portLedger.clear();
    if (const auto it = map.find("portLedger"); it != map.end() && it->is_array())
        for (const Json &element : *it)
            if (element.is_object())
                job.putLedgerEntry(PortLedgerEntry::fromJson(element));
    // The older sightings are used only when the ledger gave no entry, whether its key was missing
    // or its array empty. They never mix with ledger entries.
    if (job.portLedger.isEmpty())
        if (const auto it = map.find("portFactorySightings"); it != map.end() && it->is_array())
            for (const Json &element : *it)
                if (element.is_object())
                    job.putLedgerEntry(PortLedgerEntry::fromLegacySighting(element));

    job.switchMutationLog = SwitchMutationLog::fromJson(record.has(map, "switchMutationLog") ? &map.at("switchMutationLog") : nullptr);
    job.verificationPassed = record.optBool(map, "verificationPassed").value_or(false);
    job.resultsAcknowledged = record.optBool(map, "resultsAcknowledged").value_or(false);
    job.savedToBoot = record.optBool(map, "savedToBoot").value_or(false);
    job.isolationRestoreFailure = record.optText(map, "isolationRestoreFailure");
    // One clock reading serves both fields, so a record with neither time gets two equal ones.
    const QDateTime now = QDateTime::currentDateTime();
    job.createdAt = recordDateTime(map, "createdAt").value_or(now);
    job.updatedAt = recordDateTime(map, "updatedAt").value_or(now);
    // Must come after all fields are read, because it may reset several of them. It can also move
    // updatedAt, since clearing a ledger that has entries calls touch.
    AvBulkProvisionFeatures::clampJob(job);
    return job;
}

void ProvisionJob::touch()
{
    updatedAt = QDateTime::currentDateTime();
}

void ProvisionJob::appendLog(const QString &message)
{
    logLines.append(ProvisioningTime::toText(QDateTime::currentDateTime()) + QLatin1Char(' ') + message);
    touch();
}

EndpointModel ProvisionJob::endpointModelFor(DeviceRole role) const
{
    return EndpointProductLineExt::modelFor(endpointProductLine, role);
}

// The address depends on the role twice: it picks the model within the line and then the identity
// of that model.
QString ProvisionJob::factoryIpFor(DeviceRole role) const
{
    return DefaultIdentities::forModel(endpointModelFor(role), role).factoryIp;
}

QString ProvisionJob::switchLabel() const
{
    return switchModel ? SwitchModelExt::catalogName(*switchModel) : QStringLiteral("No switch");
}

// An address made of spaces counts as missing. The login is not part of the check.
bool ProvisionJob::switchSetupComplete() const
{
    return switchModel.has_value() && !switchIp.trimmed().isEmpty();
}

QString ProvisionJob::endpointFamilyLabel() const
{
    return EndpointProductLineExt::label(endpointProductLine);
}

// Takes out one occurrence, which is enough as long as addresses are added once, as
// invalidatePortProgressForPlanChange does. An address that is not listed leaves updatedAt alone.
void ProvisionJob::consumeReclaimablePoolIp(const QString &ip)
{
    if (reclaimablePoolIps.removeOne(ip))
        touch();
}

// An already empty ledger is not a change, so updatedAt keeps its value.
void ProvisionJob::clearPortLedger()
{
    if (portLedger.isEmpty())
        return;
    portLedger.clear();
    touch();
}

// The pointer leads into portLedger and holds only until the ledger is next changed. Null means
// that the port has no entry.
const PortLedgerEntry *ProvisionJob::ledgerEntry(int port) const
{
    for (const PortLedgerEntry &e : portLedger)
        if (e.port == port)
            return &e;
    return nullptr;
}

// Replaces the entry of the same port or appends a new one, which keeps ports unique in the
// ledger. It does not call touch: fromJson relies on that to keep the stored time, and the
// recording methods call it themselves.
void ProvisionJob::putLedgerEntry(const PortLedgerEntry &entry)
{
    for (PortLedgerEntry &e : portLedger)
        if (e.port == entry.port) {
            e = entry;
            return;
        }
    portLedger.append(entry);
}

// A port without an entry counts as not done.
bool ProvisionJob::portLedgerDone(int port) const
{
    const PortLedgerEntry *e = ledgerEntry(port);
    return e && PortLedgerEntry::isDone(e->status);
}

// Counts finished ports that belong to the current run. With run ports 1, 2 and 3 and finished
// entries for 1, 2 and 30 the result is 2, so a leftover entry outside the plan does not raise the
// count.
int ProvisionJob::portLedgerDoneInPlanCount() const
{
    QSet<int> runPorts;
    for (const PortPlanEntry &e : PortPlan::runPortPlanEntries(
             criticalPorts, portPlan, portIsolationMode == PortIsolationMode::switchAutomated))
        runPorts.insert(e.port);
    int count = 0;
    for (const PortLedgerEntry &e : portLedger)
        if (PortLedgerEntry::isDone(e.status) && runPorts.contains(e.port))
            ++count;
    return count;
}

void ProvisionJob::recordPortFactorySighting(int port, std::optional<QString> factoryIp, std::optional<QString> factoryMac,
                                             std::optional<DeviceRole> plannedRole, std::optional<DeviceRole> seenRole)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (const PortLedgerEntry *e = ledgerEntry(port)) {
        PortLedgerEntry::Changes c;
        c.updatedAt = now;
        c.plannedRole = plannedRole;
        c.factoryIp = factoryIp;
        c.factoryMac = factoryMac;
        c.seenRole = seenRole;
        c.seenAt = now;
        // A finished port stays finished when its device is seen again; any other status goes back
        // to seen.
        c.status = PortLedgerEntry::isDone(e->status) ? e->status : PortLedgerStatus::seen;
        putLedgerEntry(e->copyWith(c));
    } else {
        PortLedgerEntry fresh;
        fresh.port = port;
        fresh.plannedRole = plannedRole;
        fresh.factoryIp = factoryIp;
        fresh.factoryMac = factoryMac;
        fresh.seenRole = seenRole;
        fresh.seenAt = now;
        fresh.status = PortLedgerStatus::seen;
        fresh.updatedAt = now;
        putLedgerEntry(fresh);
    }
    touch();
}

// A probe only adds to what is known: a port without an entry is ignored and no entry is made for
// it.
void ProvisionJob::recordPortLedgerProbe(int port, bool reachable)
{
    const PortLedgerEntry *e = ledgerEntry(port);
    if (!e)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    PortLedgerEntry::Changes c;
    c.updatedAt = now;
    c.lastProbedAt = now;
    c.lastProbeReachable = reachable;
    putLedgerEntry(e->copyWith(c));
    touch();
}

// Records the result of work on a port, even one never sighted. A missing entry is first set up as
// seen, so that new and known ports pass through the same copyWith step with the same clear flags.
void ProvisionJob::recordPortLedgerOutcome(int port, PortLedgerStatus status, const PortOutcome &o)
{
    const QDateTime now = QDateTime::currentDateTime();
    PortLedgerEntry base;
    if (const PortLedgerEntry *e = ledgerEntry(port)) {
        base = *e;
    } else {
        base.port = port;
        base.status = PortLedgerStatus::seen;
        base.updatedAt = now;
    }
    PortLedgerEntry::Changes c;
    c.updatedAt = now;
    c.plannedRole = o.plannedRole;
    c.assignedIp = o.assignedIp;
    c.assignedMac = o.assignedMac;
    c.vlanAfter = o.vlanAfter;
    c.clearAssigned = o.clearAssigned;
    c.clearFactory = o.clearFactory;
    c.status = status;
    putLedgerEntry(base.copyWith(c));
    touch();
}

std::optional<QString> ProvisionJob::expectedIpForPort(int port) const
{
    const PortLedgerEntry *e = ledgerEntry(port);
    return e ? e->expectedIp() : std::nullopt;
}

// No list means every port, while an empty list means none and returns without a change. Addresses
// are collected before the registry entries are dropped, because those entries are where they are
// read from.
void ProvisionJob::invalidatePortProgressForPlanChange(std::optional<QList<int>> ports)
{
    // Entries without an address give nothing back. An address already listed is not added twice,
    // so it cannot be offered to two ports from this list.
    const auto reclaim = [this](const DeviceRegistryEntry &entry) {
        if (entry.assignedIp && !entry.assignedIp->isEmpty()) {
            if (!reclaimablePoolIps.contains(*entry.assignedIp))
                reclaimablePoolIps.append(*entry.assignedIp);
            touch();
        }
    };
    if (!ports) {
        for (const DeviceRegistryEntry &entry : std::as_const(registry))
            reclaim(entry);
        registry.clear();
        clearPortLedger();
        return;
    }
    const QSet<int> set(ports->cbegin(), ports->cend());
    if (set.isEmpty())
        return;
    bool changed = false;
    // The remaining entries are collected aside so that the registry is not altered while it is
    // walked. With ports {3}, an entry for port 4 is kept and the one for port 3 gives up its
    // address.
    QList<DeviceRegistryEntry> kept;
    for (const DeviceRegistryEntry &entry : std::as_const(registry)) {
        if (!set.contains(entry.port)) {
            kept.append(entry);
            continue;
        }
        changed = true;
        reclaim(entry);
    }
    registry = kept;
    // A port may have a ledger entry but no registry entry, so the size is compared to notice that
    // change too.
    const qsizetype before = portLedger.size();
    portLedger.removeIf([&set](const PortLedgerEntry &e) { return set.contains(e.port); });
    changed = changed || portLedger.size() != before;
    if (changed)
        touch();
}

// Any readiness other than missing is enough. Without a model the answer is false.
bool AvBulkProvisionFeatures::isSwitchPortControlReady(std::optional<SwitchModel> model)
{
    return model && SwitchApiCapabilities::readiness(*model, QStringLiteral("disablePorts")) != ApiReadiness::missing;
}

// Drops what was learnt or chosen for the old line, including the switch itself. Login, port count
// and pools are left alone; clampJob sets the pools before it calls this.
void AvBulkProvisionFeatures::_clearStaleProvisioningState(ProvisionJob &job)
{
    job.registry.clear();
    job.clearPortLedger();
    job.acknowledgedBenchHosts.clear();
    job.switchModel.reset();
    job.switchIp.clear();
    job.criticalPorts.clear();
    job.usePortPlanTemplate = false;
    job.portPlan.clear();
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.routingMode = RoutingMode::perEncoderIsolation;
}

void AvBulkProvisionFeatures::clampJob(ProvisionJob &job)
{
    // The line is settled first, since the reset removes the switch model and so makes the last
    // check below pass over the job.
    if (!EndpointProductLineExt::supportsProvisioning(job.endpointProductLine)) {
        job.endpointProductLine = EndpointProductLine::kv687;
        job.ipPools = IpPoolConfig::of(EndpointProductLineExt::defaultPools(EndpointProductLine::kv687));
        _clearStaleProvisioningState(job);
    }
    if (job.routingMode == RoutingMode::switchBasedRouting)
        job.routingMode = RoutingMode::perEncoderIsolation;
    // A job without a switch model keeps switchAutomated, because nothing is known yet about its
    // switch. When the check applies, model and address stay and only the port settings and
    // progress go.
    if (job.switchModel && !isSwitchPortControlReady(job.switchModel) &&
        job.portIsolationMode == PortIsolationMode::switchAutomated) {
        job.portIsolationMode = PortIsolationMode::manualPhysical;
        job.criticalPorts.clear();
        job.usePortPlanTemplate = false;
        job.portPlan.clear();
        job.clearPortLedger();
        job.registry.clear();
    }
}

} // namespace kelzo::provisioning
