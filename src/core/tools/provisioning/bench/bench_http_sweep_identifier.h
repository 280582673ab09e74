#pragma once

// Identifies the alive addresses of a sweep from their root pages, with the
// LAN settings page (kv687) or the console (kv681) when the page is short.
#include "core/tools/provisioning/bench/ip687_sweep_classifier.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::provisioning {

class BenchHttpSweepIdentifier
{
public:
    using ReadLan = std::function<QCoro::Task<std::optional<kv627::Ip687LanSettings>>(QString)>;
    using ReadConsole = std::function<QCoro::Task<std::optional<kv627::Ip687LanSettings>>(QString)>;

    static constexpr int kBatch = 8;

    const NetworkInfo *network = nullptr;
    std::chrono::milliseconds timeout = std::chrono::milliseconds(3000);
    // One address as a whole: its page and its LAN or console read.
    std::chrono::milliseconds perAddressLimit = std::chrono::milliseconds(12000);
    ReadLan readLan;
    // The kv681 encoder's network settings over its console.
    ReadConsole readConsole;

    QCoro::Task<SweepIdentities> identifyAliveHosts(QList<IpPoolSweepEntry> entries, EndpointProductLine line) const;

    // None when the reads fail or the limit passes first.
    static QCoro::Task<std::optional<Ip687DeviceIdentity>> identifyWithinLimit(BenchHttpSweepIdentifier self,
                                                                               IpPoolSweepEntry entry,
                                                                               EndpointProductLine line);

private:
    // Takes the identifier by value: a read that outlives its limit still has it.
    static QCoro::Task<std::optional<Ip687DeviceIdentity>> identifyOne(BenchHttpSweepIdentifier self,
                                                                       IpPoolSweepEntry entry, EndpointProductLine line);
};

} // namespace kelzo::provisioning
