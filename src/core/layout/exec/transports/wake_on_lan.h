#pragma once

// Wake-on-LAN magic packets: 6 bytes 0xFF and the MAC 16 times, sent from a
// broadcast-enabled UDP socket to the limited broadcast address, then to the
// target and its subnet broadcast, each on the given port and on port 7.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::layout {

// Any characters that are not hexadecimal digits are dropped; exactly 12 must remain.
std::optional<QByteArray> parseWakeOnLanMac(const QString &text);
QByteArray wakeOnLanPacket(const QByteArray &mac);
// Limited broadcast first, then the dotted IPv4 target and its subnet
// broadcast for the prefix (24 by default; none outside 0..32), each once.
QStringList wakeOnLanDestinations(const QString &target, std::optional<qint64> prefixLength);

struct WakeOnLanResult
{
    bool sent = false;
    QString macAddress;
    QStringList hosts;
    QString bindAddress;
    int port = 9;
    std::optional<QString> error;

    QString summaryLine() const;
};

// Never throws: a failure is in the result.
QCoro::Task<WakeOnLanResult> wakeOnLan(QString macAddress, QString targetIp, int port = 9,
                                       QString bindAddress = QString(),
                                       std::optional<qint64> subnetPrefixLength = std::nullopt);

} // namespace kelzo::layout
