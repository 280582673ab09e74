#include "core/tools/provisioning/ip_pool_config.h"

#include "core/common/ipv4_text.h"
#include "core/tools/provisioning/provisioning_record.h"

#include <QStringList>

namespace kelzo::provisioning {

namespace {

// Start after end, compared octet by octet from the first.
bool startAfterEnd(const QString &start, const QString &end)
{
    const auto s = IpPoolConfig::_parseIp(start);
    const auto e = IpPoolConfig::_parseIp(end);
    for (size_t i = 0; i < 4; ++i)
        if (s[i] != e[i])
            return s[i] > e[i];
    return false;
}

std::optional<QString> outsideOneSubnet(const QString &role, const QString &start, const QString &end)
{
    const auto s = IpPoolConfig::_parseIp(start);
    const auto e = IpPoolConfig::_parseIp(end);
    const bool sameSubnet = s[0] == e[0] && s[1] == e[1] && s[2] == e[2];
    if (sameSubnet && s[3] >= 1 && e[3] <= 254)
        return std::nullopt;
    const QString prefix = QStringLiteral("%1.%2.%3.").arg(s[0]).arg(s[1]).arg(s[2]);
    return QStringLiteral("%1 pool must stay inside one /24 (%2%3–%2%4)").arg(role, prefix, QStringLiteral("1"),
                                                                            QStringLiteral("254"));
}

} // namespace

Json IpPoolConfig::toJson() const
{
    Json out = Json::object();
    out["encoderStart"] = encoderStart;
    out["encoderEnd"] = encoderEnd;
    out["decoderStart"] = decoderStart;
    out["decoderEnd"] = decoderEnd;
    return out;
}

IpPoolConfig IpPoolConfig::fromJson(const Json *map)
{
    IpPoolConfig pools;
    if (!map || map->is_null())
        return pools;
    kProvisioningRecord.requireObject(*map, "ipPools");
    pools.encoderStart = kProvisioningRecord.optText(*map, "encoderStart").value_or(pools.encoderStart);
    pools.encoderEnd = kProvisioningRecord.optText(*map, "encoderEnd").value_or(pools.encoderEnd);
    pools.decoderStart = kProvisioningRecord.optText(*map, "decoderStart").value_or(pools.decoderStart);
    pools.decoderEnd = kProvisioningRecord.optText(*map, "decoderEnd").value_or(pools.decoderEnd);
    return pools;
}

IpPoolConfig IpPoolConfig::of(const std::array<QString, 4> &pools)
{
    return IpPoolConfig{pools[0], pools[1], pools[2], pools[3]};
}

IpPoolConfig IpPoolConfig::copyWith(std::optional<QString> es, std::optional<QString> ee, std::optional<QString> ds,
                                    std::optional<QString> de) const
{
    IpPoolConfig copy = *this;
    if (es)
        copy.encoderStart = *es;
    if (ee)
        copy.encoderEnd = *ee;
    if (ds)
        copy.decoderStart = *ds;
    if (de)
        copy.decoderEnd = *de;
    return copy;
}

std::array<int, 4> IpPoolConfig::_parseIp(const QString &text)
{
    std::array<int, 4> out{};
    const QStringList parts = text.trimmed().split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        out[size_t(i)] = parts.at(i).toInt();
    return out;
}

std::optional<QString> IpPoolConfig::validate() const
{
    if (!isIpv4(encoderStart, Ipv4Form::typed()) || !isIpv4(encoderEnd, Ipv4Form::typed()))
        return QStringLiteral("Encoder range must use valid IPv4 addresses.");
    if (!isIpv4(decoderStart, Ipv4Form::typed()) || !isIpv4(decoderEnd, Ipv4Form::typed()))
        return QStringLiteral("Decoder range must use valid IPv4 addresses.");
    if (startAfterEnd(encoderStart, encoderEnd))
        return QStringLiteral("Encoder start must be ≤ encoder end.");
    if (startAfterEnd(decoderStart, decoderEnd))
        return QStringLiteral("Decoder start must be ≤ decoder end.");
    if (auto problem = outsideOneSubnet(QStringLiteral("Encoder"), encoderStart, encoderEnd))
        return problem;
    if (auto problem = outsideOneSubnet(QStringLiteral("Decoder"), decoderStart, decoderEnd))
        return problem;
    return std::nullopt;
}

} // namespace kelzo::provisioning
