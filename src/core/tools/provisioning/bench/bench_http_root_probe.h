#pragma once

// Reads a bench unit's HTTP root page and tells what kind of device serves it.
#include "core/tools/provisioning/bench/ip687_device_identity.h"

#include <QCoro/QCoroTask>
#include <chrono>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::provisioning {

enum class BenchHttpDeviceKind { unknown, foreign, ip687, ip681Encoder, ip681Decoder };

struct BenchHttpRootReadResult {
    BenchHttpDeviceKind kind = BenchHttpDeviceKind::unknown;
    std::optional<QString> ip = std::nullopt;
    std::optional<QString> mask = std::nullopt;
    std::optional<QString> mac = std::nullopt;

    bool complete() const { return ip && mask && mac; }
    bool operator==(const BenchHttpRootReadResult &) const = default;
};

class BenchHttpRootProbe
{
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{3000};

    // The page of a 200 answer; none for any other status, an error or the time-out.
    static QCoro::Task<std::optional<QString>> fetchRootHtml(const NetworkInfo *network, QString ip,
                                                             std::chrono::milliseconds timeout = kDefaultTimeout);
    static BenchHttpDeviceKind classify(const QString &page);
    static BenchHttpRootReadResult parseBody(const QString &page, BenchHttpDeviceKind kind);
    static bool kindMatchesJob(BenchHttpDeviceKind kind, EndpointProductLine line);
    static std::optional<Ip687DeviceIdentity> identityFromRead(EndpointProductLine line,
                                                               const BenchHttpRootReadResult &read, const QString &ip,
                                                               IpPoolSweepZone zone);
};

} // namespace kelzo::provisioning
