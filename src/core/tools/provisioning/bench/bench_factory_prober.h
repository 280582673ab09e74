#pragma once

// Asks the bench whether a unit waits at its line's factory address, and
// whether a unit answers at the address it was just given. Each line is read
// through its own protocol; nothing here writes to a unit.
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/tools/provisioning/provision_job.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::kv627 {
class Ip681TelnetPacer;
}

namespace kelzo::provisioning {

struct BenchFactorySettings {
    QString ip;
    QString mac;
    bool operator==(const BenchFactorySettings &) const = default;
};

struct BenchFactoryProbe {
    QString encoderIp;
    QString decoderIp;
    bool encoderReachable = false;
    bool decoderReachable = false;
    std::optional<BenchFactorySettings> encoderSettings;
    std::optional<BenchFactorySettings> decoderSettings;
};

class BenchFactoryProber
{
public:
    using MakeIp694Client = std::function<QCoro::Task<ip694::Ip694UdpClient>()>;

    struct Tools {
        const NetworkInfo *network = nullptr;
        std::shared_ptr<kv627::Ip681TelnetPacer> pacer;
        // The user's card choice for the endpoint protocol.
        MakeIp694Client makeIp694Client;
        std::chrono::milliseconds ip687Timeout{2000};
        std::chrono::milliseconds ip694ScanListen{3000};
        std::chrono::milliseconds ip694AssignedListen{1200};
    };

    static QCoro::Task<BenchFactoryProbe> probe(ProvisionJob job, Tools tools, bool pollDecoderFactory = true,
                                                bool pollEncoderFactory = true);
    static QCoro::Task<std::optional<BenchFactorySettings>> readAssignedLight(ProvisionJob job, Tools tools, QString ip);
    static QCoro::Task<std::optional<BenchFactorySettings>> readAssigned(ProvisionJob job, Tools tools, QString ip);
    static QCoro::Task<bool> isAssignedLive(ProvisionJob job, Tools tools, QString ip);
    static QCoro::Task<std::optional<QString>> readFactoryMac(ProvisionJob job, Tools tools, QString ip);
    static QCoro::Task<std::optional<BenchFactorySettings>> enrichFactorySettings(ProvisionJob job, Tools tools,
                                                                                  BenchFactorySettings settings);

    // The unit the IP694 probe reports: a factory-address unit first; else
    // the first unit whose channel id no registry entry that is not failed
    // holds, so a unit already given its pool address is never taken for a
    // new one.
    static std::optional<ip694::Ip694ScanCandidate> pickIp694Unit(const QList<ip694::Ip694ScanCandidate> &units,
                                                                  const ProvisionJob &job);
};

} // namespace kelzo::provisioning
