#pragma once

// UDP datagrams from a short-lived socket: send one and close, or send and
// gather every datagram that comes back for a while.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

namespace kelzo {

// Sends one datagram from an ephemeral port, to 255.255.255.255 when the
// host is blank. Throws KelzoException for a bad bind address, a host that
// does not resolve, a short send or a socket error.
QCoro::Task<> sendUDP(quint16 port, QByteArray bytes, QString host, QString bindLocalIp = QString());

struct UdpListenOptions
{
    QString host;
    bool broadcast = true;
    // Builds the payload from the socket's bound local port (replaces `bytes`).
    std::function<QByteArray(quint16 localPort)> buildSendData;
    int sendRepeats = 1;
    std::chrono::milliseconds sendRepeatGap{100};
    int multicastHops = 2;
    // Further destinations (same port) that each send also goes to, such as
    // the directed broadcast of one card: a socket bound to every address
    // sends 255.255.255.255 out of the default route's card only.
    QStringList alsoSendTo;
    // The local address the datagrams leave from, where the socket is bound
    // to every address (so it also receives broadcast answers): a limited
    // broadcast then leaves that address's card, not the default route's.
    QString sourceAddress;
};

// Sends and then collects the payloads that reach the same socket within
// `listenFor`, in arrival order. Never throws; failures are logged.
QCoro::Task<QList<QByteArray>> sendAndListenUDP(quint16 port, QByteArray bytes, QString localIp,
                                                std::chrono::milliseconds listenFor, UdpListenOptions options = {});

// One datagram that came back, with who sent it.
struct UdpReply
{
    QByteArray data;
    QString sender;
    quint16 senderPort = 0;
};

// As sendAndListenUDP, with each reply's sender, so a caller can take only
// the answers of the host it asked.
QCoro::Task<QList<UdpReply>> sendAndListenUDPFrom(quint16 port, QByteArray bytes, QString localIp,
                                                  std::chrono::milliseconds listenFor, UdpListenOptions options = {});

} // namespace kelzo
