#include "core/tools/provisioning/bench/ip687_sweep_classifier.h"

namespace kelzo::provisioning {

using kv627::Ip687LansetParser;

namespace {

bool isAcknowledged(const ProvisionJob &job, const QString &ip, const std::optional<Ip687DeviceIdentity> &identity)
{
    const QString mac = identity ? Ip687LansetParser::normalizeMac(identity->reading.mac) : QString();
    for (const AcknowledgedBenchHost &host : job.acknowledgedBenchHosts) {
        if (host.ip == ip)
            return true;
        if (!mac.isEmpty() && host.mac && Ip687LansetParser::normalizeMac(*host.mac) == mac)
            return true;
    }
    return false;
}

} // namespace

QList<IpPoolSweepEntry> Ip687SweepClassifier::apply(const QList<IpPoolSweepEntry> &entries, const ProvisionJob &job,
                                                    const SweepIdentities &identities)
{
    QHash<QString, const DeviceRegistryEntry *> byIp;
    QHash<QString, const DeviceRegistryEntry *> byMac;
    for (const DeviceRegistryEntry &e : job.registry) {
        if (e.assignedIp && !e.assignedIp->isEmpty())
            byIp.insert(*e.assignedIp, &e);
        if (e.assignedMac && !e.assignedMac->isEmpty())
            byMac.insert(Ip687LansetParser::normalizeMac(*e.assignedMac), &e);
    }

    QList<IpPoolSweepEntry> out;
    out.reserve(entries.size());
    for (const IpPoolSweepEntry &entry : entries) {
        const DeviceRegistryEntry *reg = byIp.value(entry.ip);
        const auto given = identities.constFind(entry.ip);
        const std::optional<Ip687DeviceIdentity> identity =
            given != identities.cend() && given->has_value() ? *given : entry.identity;
        const DeviceRegistryEntry *macEntry =
            identity ? byMac.value(Ip687LansetParser::normalizeMac(identity->reading.mac)) : nullptr;

        SweepHostDisposition d = SweepHostDisposition::inRegistry;
        if (!entry.alive)
            d = SweepHostDisposition::dead;
        else if (isAcknowledged(job, entry.ip, identity))
            d = SweepHostDisposition::acknowledged;
        else if (entry.zone == IpPoolSweepZone::factoryEncoder || entry.zone == IpPoolSweepZone::factoryDecoder)
            d = SweepHostDisposition::factoryPresent;
        else if (!reg && !identity)
            d = SweepHostDisposition::unreadable;
        else if (!reg && !identity->isRecognized)
            d = SweepHostDisposition::foreignHost;
        else if (!reg && macEntry && !macEntry->assignedIp.value_or(QString()).isEmpty() && *macEntry->assignedIp != entry.ip)
            d = SweepHostDisposition::registryMacElsewhere;
        else if (!reg)
            d = SweepHostDisposition::unregisteredIp687;
        else if (!identity || !reg->assignedMac || reg->assignedMac->isEmpty())
            d = SweepHostDisposition::inRegistry;
        else if (Ip687LansetParser::normalizeMac(identity->reading.mac) != Ip687LansetParser::normalizeMac(*reg->assignedMac))
            d = SweepHostDisposition::registryMacMismatch;

        IpPoolSweepEntry next = entry;
        next.registryRole = reg ? std::optional(reg->role) : std::nullopt;
        next.registryStatus = reg ? std::optional(reg->status) : std::nullopt;
        next.disposition = d;
        next.identity = identity;
        next.linkedRegistryId = reg ? std::optional(reg->id) : macEntry ? std::optional(macEntry->id) : std::nullopt;
        out.append(next);
    }
    return out;
}

} // namespace kelzo::provisioning
