#include "core/layout/exec/transports/wake_on_lan.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUdpSocket>

namespace kelzo::layout {

namespace {

std::optional<quint32> dottedIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const int octet = part.toInt(&ok, 10);
        if (!ok || part.isEmpty() || octet < 0 || octet > 255)
            return std::nullopt;
        value = (value << 8) | quint32(octet);
    }
    return value;
}

} // namespace

std::optional<QByteArray> parseWakeOnLanMac(const QString &text)
{
    QString digits = text.trimmed().toLower();
    digits.remove(QRegularExpression(QStringLiteral("[^0-9a-f]")));
    if (digits.size() != 12)
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

QByteArray wakeOnLanPacket(const QByteArray &mac)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet += mac;
    return packet;
}

QStringList wakeOnLanDestinations(const QString &target, std::optional<qint64> prefixLength)
{
    QStringList hosts{QStringLiteral("255.255.255.255")};
    const QString trimmed = target.trimmed();
    const auto address = dottedIpv4(trimmed);
    if (!address)
        return hosts;
    const QString canonical = QHostAddress(*address).toString();
    if (!hosts.contains(canonical))
        hosts << canonical;
    const qint64 prefix = prefixLength.value_or(24);
    if (prefix >= 0 && prefix <= 32) {
        const quint32 hostBits = prefix == 0 ? 0xFFFFFFFFu : (prefix == 32 ? 0u : (0xFFFFFFFFu >> prefix));
        const QString broadcast = QHostAddress(*address | hostBits).toString();
        if (!hosts.contains(broadcast))
            hosts << broadcast;
    }
    return hosts;
}

QString WakeOnLanResult::summaryLine() const
{
    QString line = (sent ? QStringLiteral("WoL sent to ") : QStringLiteral("WoL failed for ")) + macAddress;
    if (port != 9)
        line += QStringLiteral(" :%1").arg(port);
    if (!bindAddress.trimmed().isEmpty())
        line += QStringLiteral(" via ") + bindAddress.trimmed();
    if (sent && !hosts.isEmpty())
        line += QStringLiteral(" → ") + hosts.join(QStringLiteral(", "));
    if (!sent && error)
        line += QStringLiteral(": ") + *error;
    return line;
}

QCoro::Task<WakeOnLanResult> wakeOnLan(QString macAddress, QString targetIp, int port, QString bindAddress,
                                       std::optional<qint64> subnetPrefixLength)
{
    WakeOnLanResult result;
    result.macAddress = macAddress;
    result.bindAddress = bindAddress;
    result.port = port;
    const auto mac = parseWakeOnLanMac(macAddress);
    if (!mac) {
        result.error = QStringLiteral("invalid MAC");
        co_return result;
    }
    const QByteArray packet = wakeOnLanPacket(*mac);

    QUdpSocket socket;
    QHostAddress local(QHostAddress::AnyIPv4);
    if (!bindAddress.trimmed().isEmpty() && !local.setAddress(bindAddress.trimmed())) {
        result.error = QStringLiteral("\"%1\" is not an IP address").arg(bindAddress.trimmed());
        co_return result;
    }
    if (!socket.bind(local, 0)) {
        result.error = QStringLiteral("bind failed: ") + socket.errorString();
        co_return result;
    }
    socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 255);

    QList<int> ports{port};
    if (port != 7)
        ports << 7;
    int delivered = 0;
    QString lastError;
    const QStringList hosts = wakeOnLanDestinations(targetIp, subnetPrefixLength);
    for (const QString &host : hosts) {
        for (const int p : std::as_const(ports)) {
            const qint64 written = socket.writeDatagram(packet, QHostAddress(host), quint16(p));
            if (written == packet.size()) {
                ++delivered;
            } else {
                lastError = QStringLiteral("send to %1:%2 failed: %3").arg(host).arg(p).arg(socket.errorString());
                qInfo().noquote() << QStringLiteral("WoL ") + lastError;
            }
        }
    }
    socket.close();
    if (delivered == 0) {
        result.error = lastError;
        co_return result;
    }
    result.sent = true;
    result.hosts = hosts;
    co_return result;
}

} // namespace kelzo::layout
