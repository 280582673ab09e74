#include "core/tools/provisioning/bench/ip_pool_sweep_entry.h"

namespace kelzo::provisioning {

bool IpPoolSweepEntry::needsAction() const
{
    switch (disposition) {
    case SweepHostDisposition::unregisteredIp687:
    case SweepHostDisposition::registryMacElsewhere:
    case SweepHostDisposition::registryMacMismatch:
    case SweepHostDisposition::foreignHost:
    case SweepHostDisposition::unreadable:
        return true;
    default:
        return false;
    }
}

} // namespace kelzo::provisioning
