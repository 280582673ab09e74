#include "core/tools/network_scanner/ip_range.h"

#include "core/common/ipv4_text.h"

#include <QRegularExpression>

namespace kelzo::scanner {

namespace {

QString fromInt32(qint64 value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xff)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

} // namespace

std::optional<std::array<int, 4>> IpRange::parseOctets(const QString &text)
{
    const std::optional<quint32> address = parseIpv4(text);
    if (!address)
        return std::nullopt;
    return std::array<int, 4>{int(*address >> 24), int((*address >> 16) & 0xff), int((*address >> 8) & 0xff),
                              int(*address & 0xff)};
}

qint64 IpRange::toInt32(const std::array<int, 4> &octets)
{
    return (qint64(octets[0]) << 24) | (qint64(octets[1]) << 16) | (qint64(octets[2]) << 8) | qint64(octets[3]);
}

std::optional<QStringList> IpRange::enumerate(const QString &start, const QString &end)
{
    const auto s = parseOctets(start);
    const auto e = parseOctets(end);
    if (!s || !e)
        return std::nullopt;
    const qint64 first = toInt32(*s);
    const qint64 last = toInt32(*e);
    if (last < first || last - first > kMaxAddresses - 1)
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(last - first + 1));
    for (qint64 v = first; v <= last; ++v)
        out.append(fromInt32(v));
    return out;
}

std::optional<qint64> IpRange::span(const QString &start, const QString &end)
{
    const auto s = parseOctets(start);
    const auto e = parseOctets(end);
    if (!s || !e)
        return std::nullopt;
    return toInt32(*e) - toInt32(*s) + 1;
}

std::optional<IpRange> IpRange::localSubnetFromHost(const QString &host)
{
    const auto octets = parseOctets(host);
    if (!octets)
        return std::nullopt;
    const QString prefix = QStringLiteral("%1.%2.%3.").arg((*octets)[0]).arg((*octets)[1]).arg((*octets)[2]);
    return IpRange{prefix + QStringLiteral("1"), prefix + QStringLiteral("254")};
}

bool IpRange::addressLess(const QString &a, const QString &b)
{
    const auto oa = parseOctets(a);
    const auto ob = parseOctets(b);
    if (oa && ob)
        return toInt32(*oa) < toInt32(*ob);
    return a < b;
}

} // namespace kelzo::scanner
