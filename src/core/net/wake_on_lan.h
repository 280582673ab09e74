#pragma once

// Wake-on-LAN magic packets: 6 bytes 0xFF and the MAC 16 times, sent from a
// broadcast-enabled UDP socket to the limited broadcast address, then to the
// target and its subnet broadcast, each on the given port and on port 7.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo {

struct WakeOnLanResult
{
    bool sent = false;
    // As the caller gave it.
    QString macAddress;
    // In sending order; empty when the MAC was invalid.
    QStringList destinations;
    QString bindAddress;
    int port = 9;
    std::optional<QString> error;

    QString summaryLine() const;
};

// The pure part: MAC and address forms, the packet, where it goes.
class WakeOnLanMac
{
public:
    // Any characters that are not hexadecimal digits are dropped; exactly 12 must remain.
    static std::optional<QByteArray> parseMac(const QString &text);
    // The stricter forms editors accept: aa:bb:cc:dd:ee:ff, aa-bb-cc-dd-ee-ff,
    // aabb.ccdd.eeff or aabbccddeeff (any case, one kind of separator).
    static bool isValidMacFormat(const QString &text);
    static QByteArray buildMagicPacket(const QByteArray &mac);
    // Limited broadcast first, then the IPv4 target and its subnet broadcast
    // for the prefix (24 by default; none outside 0..32), each once.
    static QStringList destinationHosts(std::optional<qint64> subnetPrefixLength, const QString &targetIp);
    // Empty when the address is not an IPv4 literal or the prefix is outside 0..32.
    static std::optional<QString> subnetBroadcastAddress(const QString &ip, qint64 prefixLength);
};

class WakeOnLan
{
public:
    // Never throws: a failure is in the result.
    static QCoro::Task<WakeOnLanResult> wakeDetailed(QString macAddress, QString targetIp = QString(), int port = 9,
                                                     QString bindAddress = QString(),
                                                     std::optional<qint64> subnetPrefixLength = std::nullopt);
    // Port 9, any local address; whether the packets went out.
    static QCoro::Task<bool> wake(QString macAddress, QString targetIp = QString());
};

} // namespace kelzo
