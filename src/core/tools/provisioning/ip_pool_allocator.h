#pragma once

// Hands out the addresses of a job's encoder and decoder pools and the MACs
// of its units, skipping what the job's registry and ledger already hold. A
// new allocator is made for every plan build and every port step, so its
// claims live only as long as that call.
#include "core/tools/provisioning/provisioning_models.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo::provisioning {

class ProvisionJob;

class IpPoolAllocator
{
public:
    // Whether something answers at an address (IpAddressAvailabilityProbe by default).
    using InUseProbe = std::function<QCoro::Task<bool>(QString)>;

    // The job outlives the allocator.
    explicit IpPoolAllocator(ProvisionJob &job, InUseProbe inUse = {});

    // Throws "IP pool exhausted" when every address is held.
    QString peekNextIp(DeviceRole role) const;
    QString nextIp(DeviceRole role);
    // The preferred address first, then the pool in order; a reclaimable
    // address is taken without a probe. Throws "IP pool exhausted (no free
    // addresses in range)".
    QCoro::Task<QString> claimNextAvailableIp(DeviceRole role, int port, QString preferred = QString());
    QString nextMac(int port, DeviceRole role) const;

    static int provisionedCount(const ProvisionJob &job);
    static QStringList planCapacityIssues(const ProvisionJob &job);

    // The pool in order. Every unit gets mask 255.255.255.0, so the .0 and
    // .255 of a /24 are never handed out, nor the .1 that an IP681 unit is
    // given as its gateway. Throws KelzoException for a malformed address.
    static QStringList poolIps(const ProvisionJob &job, DeviceRole role);
    QSet<QString> heldIps(std::optional<int> ignoringPort = std::nullopt) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace kelzo::provisioning
