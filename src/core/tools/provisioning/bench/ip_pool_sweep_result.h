#pragma once

// What one sweep of the bench found, in target order.
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/tools/provisioning/bench/ip_pool_sweep_entry.h"

#include <QDateTime>
#include <QList>

namespace kelzo::provisioning {

struct IpPoolSweepResult {
    QDateTime sweptAt;
    QList<IpPoolSweepEntry> entries;
    int targetCount = 0;
    bool cancelled = false;
    bool httpIdentified = false;
    QList<ip694::Ip694ScanCandidate> ip694Units;
    bool channelFirst = false;
    // Made up by a preview, not read from the network.
    bool simulated = false;

    QList<IpPoolSweepEntry> aliveEntries() const;
    int aliveCount() const;
    QList<IpPoolSweepEntry> actionableEntries() const;
    QList<IpPoolSweepEntry> unexpectedAlive() const { return actionableEntries(); }
    int conflictCount() const;
    QList<IpPoolSweepEntry> registryConflictEntries() const;
    int ip694UnitCount() const { return int(ip694Units.size()); }
    bool factoryEncoderAlive() const;
    bool factoryDecoderAlive() const;
};

} // namespace kelzo::provisioning
