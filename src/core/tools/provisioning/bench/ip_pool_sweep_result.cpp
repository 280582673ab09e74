#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"

#include <algorithm>

namespace kelzo::provisioning {

namespace {

template <typename Pred>
QList<IpPoolSweepEntry> entriesWhere(const QList<IpPoolSweepEntry> &entries, Pred pred)
{
    QList<IpPoolSweepEntry> out;
    std::copy_if(entries.cbegin(), entries.cend(), std::back_inserter(out), pred);
    return out;
}

bool zoneAlive(const QList<IpPoolSweepEntry> &entries, IpPoolSweepZone zone)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [zone](const IpPoolSweepEntry &e) { return e.zone == zone && e.alive; });
}

} // namespace

QList<IpPoolSweepEntry> IpPoolSweepResult::aliveEntries() const
{
    return entriesWhere(entries, [](const IpPoolSweepEntry &e) { return e.alive; });
}

int IpPoolSweepResult::aliveCount() const
{
    return int(aliveEntries().size());
}

QList<IpPoolSweepEntry> IpPoolSweepResult::actionableEntries() const
{
    return entriesWhere(entries, [](const IpPoolSweepEntry &e) { return e.needsAction(); });
}

int IpPoolSweepResult::conflictCount() const
{
    return int(unexpectedAlive().size());
}

QList<IpPoolSweepEntry> IpPoolSweepResult::registryConflictEntries() const
{
    return entriesWhere(entries, [](const IpPoolSweepEntry &e) {
        return e.alive && e.registryRole
               && (e.registryStatus == ProvisioningStatus::failed
                   || e.disposition == SweepHostDisposition::registryMacMismatch);
    });
}

bool IpPoolSweepResult::factoryEncoderAlive() const
{
    return zoneAlive(entries, IpPoolSweepZone::factoryEncoder);
}

bool IpPoolSweepResult::factoryDecoderAlive() const
{
    return zoneAlive(entries, IpPoolSweepZone::factoryDecoder);
}

} // namespace kelzo::provisioning
