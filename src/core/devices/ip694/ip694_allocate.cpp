#include "core/devices/ip694/ip694_allocate.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::ip694 {

bool Ip694ScanCandidate::isDecoderChannel() const
{
    return Ip694Allocate::normalizeChannelId(channelId).endsWith(QLatin1String("-00-00")) || deviceType == 24;
}

bool Ip694ScanCandidate::isEncoderChannel() const
{
    return Ip694Allocate::normalizeChannelId(channelId).endsWith(QLatin1String("-00-01"));
}

namespace {

QString joinPairs(const QString &digits)
{
    QStringList pairs;
    for (int i = 0; i + 1 < digits.size(); i += 2)
        pairs << digits.mid(i, 2);
    return pairs.join(QLatin1Char('-'));
}

} // namespace

QString Ip694Allocate::normalizeChannelId(const QString &text)
{
    const QString lower = text.toLower();
    QString digits;
    for (const QChar c : lower)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            digits.append(c);
    if (digits.size() == 12)
        return joinPairs(digits) + QStringLiteral("-00-00");
    if (digits.size() == 16)
        return joinPairs(digits);
    static const QRegularExpression dashed(QStringLiteral("^[0-9a-fA-F\\-]{23}$"));
    if (text.contains(QLatin1Char('-')) && dashed.match(text).hasMatch())
        return lower;
    return lower.trimmed();
}

bool Ip694Allocate::sameChannelId(const QString &a, const QString &b)
{
    return normalizeChannelId(a) == normalizeChannelId(b);
}

Json Ip694Allocate::buildScanCommand()
{
    return Json{{"cmd", "scan"}};
}

Json Ip694Allocate::buildAllocateConfig(const QString &channelId, const QString &ip)
{
    Json params = Json::array();
    params.push_back(Json{{"additional param/dhcp", 0}});
    params.push_back(Json{{"additional param/ip", QStringLiteral("[%1]:0|112").arg(ip)}});
    params.push_back(Json{{"additional param/gw", gatewayFor(ip)}});
    params.push_back(Json{{"additional param/dhcp2", 0}});
    params.push_back(Json{{"additional param/ip2", "[192.168.5.100]:0|120"}});
    params.push_back(Json{{"additional param/gw2", "192.168.5.1"}});
    Json command = Json::object();
    command["cmd"] = "config";
    command["mac"] = normalizeChannelId(channelId);
    command["params"] = std::move(params);
    return command;
}

QString Ip694Allocate::gatewayFor(const QString &ip)
{
    if (ip.startsWith(QLatin1String("169.254.20.")))
        return QStringLiteral("169.254.8.1");
    const QStringList parts = ip.split(QLatin1Char('.'));
    if (parts.size() == 4)
        return parts.mid(0, 3).join(QLatin1Char('.')) + QStringLiteral(".1");
    return QStringLiteral("169.254.8.1");
}

std::optional<Ip694ScanCandidate> Ip694Allocate::nextUnusedDecoderCandidate(const QList<Ip694ScanCandidate> &candidates,
                                                                             const QSet<QString> &usedIds)
{
    for (const Ip694ScanCandidate &c : candidates) {
        if (usedIds.contains(normalizeChannelId(c.channelId)) || !c.isDecoderChannel())
            continue;
        if (!c.address || c.address->isEmpty() || c.address->startsWith(QLatin1String("192.168.0.")))
            return c;
    }
    return std::nullopt;
}

} // namespace kelzo::ip694
