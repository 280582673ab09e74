#pragma once

// What a unit on the bench says about itself: its reading, its role and
// whether it is of the job's product line.
#include "core/devices/kv627/provisioning/ip687_lanset_parser.h"
#include "core/tools/provisioning/bench/sweep_names.h"

#include <optional>

namespace kelzo::provisioning {

struct Ip687DeviceIdentity {
    kv627::Ip687LanSettings reading;
    DeviceRole role = DeviceRole::encoder;
    EndpointModel model = EndpointModel::kv604;
    bool isFactoryMac = false;
    bool isRecognized = false;

    static QString vendorPrefixFor(EndpointProductLine line);
    static Ip687DeviceIdentity fromNetworkReading(const QString &ip, const QString &mac, EndpointProductLine line,
                                                  std::optional<DeviceRole> role, const QString &mask,
                                                  IpPoolSweepZone zone);
    static Ip687DeviceIdentity unrecognizedHttp(EndpointProductLine line, const QString &ip, IpPoolSweepZone zone);

    bool operator==(const Ip687DeviceIdentity &) const = default;
};

} // namespace kelzo::provisioning
