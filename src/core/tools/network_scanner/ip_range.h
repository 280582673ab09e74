#pragma once

// An inclusive IPv4 range of two dotted-quad texts, and the pure address
// functions the scanner, the provisioning sweeps and the agent's scan tools share.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kelzo::scanner {

struct IpRange {
    QString start;
    QString end;

    // The largest range enumerate accepts, in addresses.
    static constexpr qint64 kMaxAddresses = 1025;

    // Four octets of a dotted quad (leading zeros allowed, no blanks), or none.
    static std::optional<std::array<int, 4>> parseOctets(const QString &text);
    static qint64 toInt32(const std::array<int, 4> &octets);
    // Every address of the inclusive range, ascending; none for an invalid end,
    // an end below the start, or more than kMaxAddresses addresses.
    static std::optional<QStringList> enumerate(const QString &start, const QString &end);
    // How many addresses run from start to end, both counted; none when either
    // is not an address, 0 or less when the end lies below the start.
    static std::optional<qint64> span(const QString &start, const QString &end);
    // The .1 to .254 range of the /24 around the address, or none.
    static std::optional<IpRange> localSubnetFromHost(const QString &host);
    // Addresses by their 32-bit value; texts that are not addresses as text.
    static bool addressLess(const QString &a, const QString &b);

    bool operator==(const IpRange &) const = default;
};

} // namespace kelzo::scanner
