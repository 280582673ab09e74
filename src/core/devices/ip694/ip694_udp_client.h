#pragma once

// The endpoints' UDP client: scan, one command (unicast or to the command
// group), address allocation with its echo, answers to the units'
// registrations, the SCHD factory reset and a ping. It keeps no socket between
// operations: each binds what it needs and closes it before it returns.
#include "core/common/json.h"
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/devices/ip694/local_ipv4.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::ip694 {

namespace ports {
inline constexpr quint16 command = 13003;
inline constexpr quint16 scanAlt = 13002;
inline constexpr quint16 scanLegacy = 8002;
inline constexpr quint16 cloudIpc = 13000;
inline constexpr quint16 sub = 13001;
inline constexpr quint16 presence = 11006;
inline constexpr quint16 registration = 13010;
inline constexpr quint16 postAllocate = 13011;
inline constexpr quint16 multicastSend = 13013;
inline constexpr quint16 schdLocal = 8002;
inline constexpr quint16 schdReset = 1180;
inline constexpr quint16 wallBackground = 11003;
} // namespace ports

inline const QString kFactoryAddress = QStringLiteral("192.168.0.200");
inline const QString kCommandGroup = QStringLiteral("230.0.0.15");
inline const QString kPresenceGroup = QStringLiteral("230.0.0.10");

struct Ip694SendResult
{
    // An answer to the command arrived while the socket listened.
    bool echo = false;
};

class Ip694UdpClient
{
public:
    // network may be null: then no card is known and sockets use the wildcard address.
    Ip694UdpClient(std::optional<QString> bindLocalIp, QString factorySubnetPrefix, const NetworkInfo *network);

    const std::optional<QString> &bindLocalIp() const { return m_bindLocalIp; }
    const QString &factorySubnetPrefix() const { return m_factorySubnetPrefix; }
    LocalIpv4 localIpv4() const { return LocalIpv4(m_network); }

    // Never throws; what arrived within the window, one entry per channel.
    QCoro::Task<QList<Ip694ScanCandidate>> scan(std::chrono::milliseconds listenFor = std::chrono::seconds(3)) const;
    // Sends once; throws KelzoException on a socket error or a short send.
    // Unicast to host (the factory address when empty) from sport (13010 by
    // default), or to the command group from sport (13013 by default).
    QCoro::Task<Ip694SendResult> sendZuze(Json command, quint16 dport = ports::command, bool multicast = false,
                                          QString host = QString(), std::optional<quint16> sport = std::nullopt) const;
    // The allocation command, listening 400 ms for the unit's answer.
    QCoro::Task<Ip694SendResult> sendAllocate(QString channelId, QString ip, bool multicast,
                                              QString sessionIp = QString()) const;
    // Answers the "registe" frames of the unit at host for the window; a unit
    // and port is answered at most once a second. The number of distinct
    // (MAC, port) pairs answered. Never throws.
    QCoro::Task<int> ackRegistes(QString host, std::chrono::milliseconds window) const;
    // The factory reset pair to UDP 1180, 500 ms apart. Throws on a missing
    // session address, a socket error or a short send.
    QCoro::Task<void> sendSchdReset(QString channelId, QString sessionIp) const;
    // One ICMP echo through the system's ping. Never throws.
    QCoro::Task<bool> pingReachable(QString host, std::chrono::milliseconds timeout = std::chrono::seconds(2)) const;

    // The arguments of the ping command: one request, whole seconds of the
    // time-out clamped to 1..5, TTL 255, numeric output.
    static QStringList pingArguments(const QString &host, std::chrono::milliseconds timeout);
    static bool pingExeLooksReachable(const QString &text);
    // Whether a frame from sender answers the command: the same or an "ok"
    // form of its "cmd", for its channel; from the unicast destination, or from
    // any unit that names the channel when the command went to the group.
    static bool isAnswer(const Json &frame, const QHostAddress &sender, const Json &command,
                         const std::optional<QHostAddress> &unicastDestination);
    // The local address of an operation with a unit: see the .cpp.
    std::optional<QString> resolveBindAddress(const QString &remoteHost = QString()) const;

private:
    QCoro::Task<Ip694SendResult> sendEncoded(bool listen, bool multicast, QByteArray bytes, Json command, QString host,
                                             quint16 dport, std::optional<quint16> sport) const;

    std::optional<QString> m_bindLocalIp;
    QString m_factorySubnetPrefix;
    const NetworkInfo *m_network;
};

} // namespace kelzo::ip694
