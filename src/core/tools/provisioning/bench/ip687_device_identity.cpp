#include "core/tools/provisioning/bench/ip687_device_identity.h"

#include "core/tools/provisioning/default_identities.h"

namespace kelzo::provisioning {

using kv627::Ip687LansetParser;

QString Ip687DeviceIdentity::vendorPrefixFor(EndpointProductLine line)
{
    return line == EndpointProductLine::kv681 ? QStringLiteral("51:57:42") : QStringLiteral("00:0b:78");
}

Ip687DeviceIdentity Ip687DeviceIdentity::fromNetworkReading(const QString &ip, const QString &mac,
                                                            EndpointProductLine line, std::optional<DeviceRole> role,
                                                            const QString &mask, IpPoolSweepZone zone)
{
    const QString m = Ip687LansetParser::normalizeMac(mac);
    const bool recognized = m.startsWith(vendorPrefixFor(line) + QLatin1Char(':'));
    DeviceRole r = role.value_or(roleForZone(zone));
    bool factoryMac = false;
    if (recognized && line == EndpointProductLine::kv687) {
        const auto normalized = [](const std::optional<QString> &f) {
            return f ? std::optional<QString>(Ip687LansetParser::normalizeMac(*f)) : std::nullopt;
        };
        const auto encoderMac = normalized(DefaultIdentities::forModel(EndpointModel::kv604, DeviceRole::encoder).factoryMac);
        const auto decoderMac = normalized(DefaultIdentities::forModel(EndpointModel::kv605, DeviceRole::decoder).factoryMac);
        if (encoderMac && m == *encoderMac) {
            r = DeviceRole::encoder;
            factoryMac = true;
        } else if (decoderMac && m == *decoderMac) {
            r = DeviceRole::decoder;
            factoryMac = true;
        }
    }
    return {.reading = {.ip = ip, .mask = mask, .mac = m},
            .role = r,
            .model = EndpointProductLineExt::modelFor(line, r),
            .isFactoryMac = factoryMac,
            .isRecognized = recognized};
}

Ip687DeviceIdentity Ip687DeviceIdentity::unrecognizedHttp(EndpointProductLine line, const QString &ip,
                                                          IpPoolSweepZone zone)
{
    const DeviceRole r = roleForZone(zone);
    return {.reading = {.ip = ip, .mask = QStringLiteral("255.255.255.0"), .mac = QStringLiteral("00:00:00:00:00:00")},
            .role = r,
            .model = EndpointProductLineExt::modelFor(line, r),
            .isFactoryMac = false,
            .isRecognized = false};
}

} // namespace kelzo::provisioning
