#pragma once

// Sweeps every address a job can touch on the bench: both pools and the
// factory addresses of its product line (the channel scan for kv763tr).
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/tools/provisioning/bench/bench_http_sweep_identifier.h"
#include "core/tools/provisioning/bench/ip_pool_sweep_result.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <functional>
#include <memory>

namespace kelzo {
class NetworkInfo;
class AppData;
}

namespace kelzo::scanner {
class NetworkScanService;
}

namespace kelzo::kv627 {
class Ip681TelnetPacer;
}

namespace kelzo::provisioning {

class IpPoolSubnetSweep
{
public:
    static constexpr int kConcurrency = 28;
    static constexpr int kProbeTimeout_ms = 800;
    static constexpr quint16 kProbePort = 80;

    using Identifying = std::function<void()>;
    using Progress = std::function<void(int done, int total)>;

    // The channel scan's client for kv763tr jobs.
    using MakeIp694Client = std::function<QCoro::Task<ip694::Ip694UdpClient>()>;

    // The pacer is the application's one, shared by every console client.
    IpPoolSubnetSweep(const NetworkInfo *network, std::shared_ptr<kv627::Ip681TelnetPacer> pacer,
                      MakeIp694Client makeIp694Client = {});
    virtual ~IpPoolSubnetSweep();

    // Virtual for the tests' sweeps of the wizard, which answer from memory.
    virtual QCoro::Task<IpPoolSweepResult> run(ProvisionJob job, Identifying onIdentifying, Progress onProgress);
    virtual bool cancel();

    static QStringList buildTargetIps(const ProvisionJob &job);
    static IpPoolSweepZone zoneFor(const QString &ip, const ProvisionJob &job);
    static bool compareIp(const QString &a, const QString &b);
    static Ip687DeviceIdentity identityFromIp694Candidate(const ip694::Ip694ScanCandidate &candidate,
                                                          EndpointProductLine line, IpPoolSweepZone zone);
    static QString mapIp694CandidateToBenchIp(const ip694::Ip694ScanCandidate &candidate, const QSet<QString> &targets,
                                              const QString &factoryIp);

    // Overridable for tests that shorten the waits.
    BenchHttpSweepIdentifier identifier;

private:
    QCoro::Task<IpPoolSweepResult> runTcp(ProvisionJob job, QStringList targets, Identifying onIdentifying,
                                          Progress onProgress);
    QCoro::Task<IpPoolSweepResult> runChannelFirst(ProvisionJob job, QStringList targets, Identifying onIdentifying,
                                                   Progress onProgress);

    const NetworkInfo *m_network;
    MakeIp694Client m_makeIp694Client;
    std::shared_ptr<scanner::NetworkScanService> m_activeScan;
};

} // namespace kelzo::provisioning
