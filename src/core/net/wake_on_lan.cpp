/*
 * Builds Wake-on-LAN packets and sends them over a UDP socket, noting the outcome in a result that
 * callers can show as one line. The MAC is parsed first, since the packet consists of its bytes;
 * then come the destination list, the socket bind and the sends. Each stage that fails ends the
 * coroutine with an error text in the result, and one complete datagram is enough to count as
 * sent.
 */
#include "core/net/wake_on_lan.h"

#include "core/common/ipv4_text.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUdpSocket>

namespace kelzo {

std::optional<QByteArray> WakeOnLanMac::parseMac(const QString &text)
{
    QString digits = text.trimmed().toLower();
    static const QRegularExpression notHex(QStringLiteral("[^0-9a-f]"));
    digits.remove(notHex);
    // The exact count guards the packet size: 12 digits decode to 6 bytes, so the packet is 6 + 16
    // × 6 = 102 bytes long. "AA-BB-CC-DD-EE-FF" passes; with its last digit missing, 11 remain and
    // nothing is returned.
    if (digits.size() != 12)
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

bool WakeOnLanMac::isValidMacFormat(const QString &text)
{
    // Each alternative repeats its own separator, so a mix such as "aa:bb-cc:dd-ee:ff" matches
    // none, although parseMac would take it. The text is trimmed and lowered before matching,
    // hence only a-f in the classes.
    static const QRegularExpression forms(QStringLiteral("^(?:([0-9a-f]{2}:){5}[0-9a-f]{2}"
                                                         "|([0-9a-f]{2}-){5}[0-9a-f]{2}"
                                                         "|[0-9a-f]{4}\\.[0-9a-f]{4}\\.[0-9a-f]{4}"
                                                         "|[0-9a-f]{12})$"));
    return forms.match(text.trimmed().toLower()).hasMatch();
}

QByteArray WakeOnLanMac::buildMagicPacket(const QByteArray &mac)
{
    QByteArray packet(6, char(0xFF));
    for (int i = 0; i < 16; ++i)
        packet += mac;
    return packet;
}

std::optional<QString> WakeOnLanMac::subnetBroadcastAddress(const QString &ip, qint64 prefixLength)
{
    const auto address = parseIpv4(ip, Ipv4Form::typed());
    if (!address || prefixLength < 0 || prefixLength > 32)
        return std::nullopt;
    const quint32 mask = prefixLength == 0 ? 0u : (0xFFFFFFFFu << (32 - prefixLength));
    return QHostAddress((*address & mask) | ~mask).toString();
}

QStringList WakeOnLanMac::destinationHosts(std::optional<qint64> subnetPrefixLength, const QString &targetIp)
{
    QStringList hosts{QStringLiteral("255.255.255.255")};
    const auto address = parseIpv4(targetIp, Ipv4Form::typed());
    if (!address)
        return hosts;
    const QString canonical = QHostAddress(*address).toString();
    if (!hosts.contains(canonical))
        hosts << canonical;
    const auto broadcast = subnetBroadcastAddress(targetIp, subnetPrefixLength.value_or(24));
    if (broadcast && !hosts.contains(*broadcast))
        hosts << *broadcast;
    return hosts;
}

QString WakeOnLanResult::summaryLine() const
{
    QString line = (sent ? QStringLiteral("WoL sent to ") : QStringLiteral("WoL failed for ")) + macAddress;
    if (port != 9)
        line += QStringLiteral(" :%1").arg(port);
    if (!bindAddress.trimmed().isEmpty())
        line += QStringLiteral(" via ") + bindAddress.trimmed();
    if (sent && !destinations.isEmpty())
        line += QStringLiteral(" → ") + destinations.join(QStringLiteral(", "));
    if (!sent && error)
        line += QStringLiteral(": ") + *error;
    return line;
}

QCoro::Task<WakeOnLanResult> WakeOnLan::wakeDetailed(QString macAddress, QString targetIp, int port,
                                                     QString bindAddress, std::optional<qint64> subnetPrefixLength)
{
    // The inputs are copied in before any check, so a result returned early still names the MAC,
    // port and local address it was about.
    WakeOnLanResult result;
    result.macAddress = macAddress;
    result.bindAddress = bindAddress;
    result.port = port;
    const auto mac = WakeOnLanMac::parseMac(macAddress);
    if (!mac) {
        result.error = QStringLiteral("invalid MAC");
        co_return result;
    }
    const QByteArray packet = WakeOnLanMac::buildMagicPacket(*mac);
    const QStringList hosts = WakeOnLanMac::destinationHosts(subnetPrefixLength, targetIp);
    // A failure from here on still says where the packets were meant to go.
    result.destinations = hosts;

    QUdpSocket socket;
    QHostAddress local(QHostAddress::AnyIPv4);
    // A blank local address keeps AnyIPv4. Port 0 in the bind below lets the system choose the
    // source port.
    if (!bindAddress.trimmed().isEmpty() && !local.setAddress(bindAddress.trimmed())) {
        result.error = QStringLiteral("\"%1\" is not an IP address").arg(bindAddress.trimmed());
        co_return result;
    }
    if (!socket.bind(local, 0)) {
        result.error = QStringLiteral("bind failed: ") + socket.errorString();
        co_return result;
    }
    // Qt enables SO_BROADCAST on every UDP socket it binds.

    QList<int> ports{port};
    // Port 7 is added unless it is the requested one. With port 9 and three hosts, six datagrams
    // go out; with port 7, three.
    if (port != 7)
        ports << 7;
    int delivered = 0;
    QString lastError;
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
    // Neither list is empty, so zero deliveries means that at least one send failed and lastError
    // holds the latest failure. When some sends succeed, the failures appear only in the log.
    if (delivered == 0) {
        result.error = lastError;
        co_return result;
    }
    result.sent = true;
    result.bindAddress = bindAddress.trimmed();
    co_return result;
}

QCoro::Task<bool> WakeOnLan::wake(QString macAddress, QString targetIp)
{
    const WakeOnLanResult result = co_await wakeDetailed(std::move(macAddress), std::move(targetIp));
    co_return result.sent;
}

} // namespace kelzo
