#pragma once

// A subnet sweep in memory for the wizard's tests: the addresses that answer,
// what they say about themselves and the IP694 units on the channel scan are
// the test's; a held sweep waits after its address scan until released or
// cancelled, and a cancelled one returns what it probed, stopped early.
// Sends nothing.
#include "core/common/signal_latch.h"
#include "core/tools/provisioning/bench/ip_pool_subnet_sweep.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::test {

class MemoryPoolSweep : public provisioning::IpPoolSubnetSweep
{
public:
    struct Bench {
        QSet<QString> alive;
        QHash<QString, provisioning::Ip687DeviceIdentity> identities;
        QList<ip694::Ip694ScanCandidate> units;
        // Thrown as the sweep's error.
        std::optional<QString> failure;
        // The held sweep probes this many addresses, then waits.
        bool hold = false;
        int probedBeforeHold = 1;
        std::shared_ptr<SignalLatch> latch = std::make_shared<SignalLatch>();
        int runs = 0;
        int cancels = 0;

        void release() { std::exchange(latch, std::make_shared<SignalLatch>())->release(); }
    };

    explicit MemoryPoolSweep(std::shared_ptr<Bench> bench);

    QCoro::Task<provisioning::IpPoolSweepResult> run(provisioning::ProvisionJob job, Identifying onIdentifying,
                                                     Progress onProgress) override;
    bool cancel() override;

    static std::function<std::shared_ptr<provisioning::IpPoolSubnetSweep>()> factory(std::shared_ptr<Bench> bench);

private:
    std::shared_ptr<Bench> m_bench;
    std::shared_ptr<SignalLatch> m_held;
    bool m_cancelled = false;
};

} // namespace kelzo::test
