#include "core/common/udp_sender.h"

#include "core/common/error_text.h"
#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <algorithm>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif
#ifdef Q_OS_LINUX
#include <cstring>
#include <netinet/in.h>
#endif

namespace kelzo {

namespace {

// Qt switches SO_BROADCAST on for every UDP socket; only a real broadcast may have it.
void setBroadcast(QUdpSocket &socket, bool on)
{
#ifdef Q_OS_UNIX
    const int value = on ? 1 : 0;
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
#else
    Q_UNUSED(socket);
    Q_UNUSED(on);
#endif
}

// Sends from `source` on a socket bound to every address: the kernel then
// routes as for a socket bound to `source`, so a limited broadcast leaves
// that address's card. Where this cannot be asked for, a plain send.
qint64 writeFrom(QUdpSocket &socket, const QByteArray &payload, const QHostAddress &to, quint16 port, const QHostAddress &source)
{
#ifdef Q_OS_LINUX
    if (!source.isNull() && source.protocol() == QAbstractSocket::IPv4Protocol && to.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = htons(port);
        destination.sin_addr.s_addr = htonl(to.toIPv4Address());
        iovec part{const_cast<char *>(payload.constData()), size_t(payload.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = &destination;
        message.msg_namelen = sizeof destination;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = htonl(source.toIPv4Address());
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
        return ::sendmsg(int(socket.socketDescriptor()), &message, 0);
    }
#else
    Q_UNUSED(source);
#endif
    return socket.writeDatagram(payload, to, port);
}

constexpr std::chrono::milliseconds kLookupTimeout{5000};

QCoro::Task<QHostAddress> resolveFirst(QString host)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return literal;
    SignalLatch done;
    QHostAddress found;
    const int lookup = QHostInfo::lookupHost(host, &done, [&](const QHostInfo &info) {
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                found = address;
                break;
            }
        }
        done.release();
    });
    // A resolver that never answers does not hold the send.
    if (!done.isReleased())
        co_await qCoro(&done, &SignalLatch::released, kLookupTimeout);
    if (!done.isReleased()) {
        QHostInfo::abortHostLookup(lookup);
        throw KelzoException(QStringLiteral("UDP: the name \"%1\" could not be looked up within %2 s")
                                 .arg(host)
                                 .arg(kLookupTimeout.count() / 1000));
    }
    if (found.isNull())
        throw KelzoException(QStringLiteral("UDP: could not resolve host \"%1\"").arg(host));
    co_return found;
}

} // namespace

QCoro::Task<> sendUDP(quint16 port, QByteArray bytes, QString host, QString bindLocalIp)
{
    QUdpSocket socket;
    reachDirectly(socket);
    try {
        const QString local = bindLocalIp.trimmed();
        QHostAddress bindAddress(QHostAddress::AnyIPv4);
        if (!local.isEmpty() && !bindAddress.setAddress(local))
            throw KelzoException(QStringLiteral("UDP: \"%1\" is not an IP address").arg(local));
        if (!socket.bind(bindAddress, 0))
            throw KelzoException(QStringLiteral("UDP: bind failed: ") + socket.errorString());

        const bool broadcast = host.trimmed().isEmpty();
        setBroadcast(socket, broadcast);
        socket.setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
        QHostAddress destination(QHostAddress::Broadcast);
        if (!broadcast)
            destination = co_await resolveFirst(host.trimmed());

        const qint64 sent = socket.writeDatagram(bytes, destination, port);
        const QString target = QStringLiteral("%1:%2").arg(destination.toString()).arg(port);
        if (sent < 0)
            throw KelzoException(QStringLiteral("UDP: send to %1 failed: %2").arg(target, socket.errorString()));
        if (sent < bytes.size())
            throw KelzoException(
                QStringLiteral("UDP: short send (%1 of %2 bytes) to %3").arg(sent).arg(bytes.size()).arg(target));
        QString line = QStringLiteral("UDP sent %1 bytes to %2").arg(bytes.size()).arg(target);
        if (broadcast)
            line += QStringLiteral(" (broadcast)");
        if (!local.isEmpty())
            line += QStringLiteral(" via ") + local;
        qInfo().noquote() << line;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    } catch (...) {
        socket.close();
        throw;
    }
    socket.close();
}

QCoro::Task<QList<QByteArray>> sendAndListenUDP(quint16 port, QByteArray bytes, QString localIp,
                                                std::chrono::milliseconds listenFor, UdpListenOptions options)
{
    const QList<UdpReply> replies =
        co_await sendAndListenUDPFrom(port, std::move(bytes), std::move(localIp), listenFor, std::move(options));
    QList<QByteArray> payloads;
    payloads.reserve(replies.size());
    for (const UdpReply &reply : replies)
        payloads.append(reply.data);
    co_return payloads;
}

QCoro::Task<QList<UdpReply>> sendAndListenUDPFrom(quint16 port, QByteArray bytes, QString localIp,
                                                  std::chrono::milliseconds listenFor, UdpListenOptions options)
{
    QList<UdpReply> replies;
    QUdpSocket socket;
    reachDirectly(socket);
    QTimer listenTimer;
    listenTimer.setSingleShot(true);
    SignalLatch closed;
    try {
        const QString local = localIp.trimmed();
        QHostAddress bindAddress(QHostAddress::AnyIPv4);
        bool bound = false;
        if (!local.isEmpty()) {
            if (bindAddress.setAddress(local))
                bound = socket.bind(bindAddress, 0);
            if (!bound) {
                const QString why = bindAddress.isNull() || bindAddress.toString() != local
                                        ? QStringLiteral("not an IP address")
                                        : socket.errorString();
                qInfo().noquote() << QStringLiteral("UDP bind %1 failed (%2); falling back to anyIPv4").arg(local, why);
                socket.close();
            }
        }
        if (!bound && !socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            throw KelzoException(QStringLiteral("UDP: bind failed: ") + socket.errorString());

        const bool broadcast = options.broadcast || options.host.trimmed().isEmpty();
        setBroadcast(socket, broadcast);
        socket.setSocketOption(QAbstractSocket::MulticastTtlOption, options.multicastHops);
        QHostAddress destination(QHostAddress::Broadcast);
        if (!broadcast)
            destination = co_await resolveFirst(options.host.trimmed());
        const QByteArray payload = options.buildSendData ? options.buildSendData(socket.localPort()) : bytes;
        const QString target = QStringLiteral("%1:%2").arg(destination.toString()).arg(port);

        const QHostAddress source(options.sourceAddress.trimmed());
        const auto write = [&](const QHostAddress &to) { return writeFrom(socket, payload, to, port, source); };
        const int repeats = std::max(1, options.sendRepeats);
        for (int i = 0; i < repeats; ++i) {
            if (i > 0)
                co_await QCoro::sleepFor(options.sendRepeatGap);
            const qint64 sent = write(destination);
            if (sent < payload.size())
                qInfo().noquote() << QStringLiteral("UDP short send (%1 of %2) to %3")
                                         .arg(std::max<qint64>(sent, 0))
                                         .arg(payload.size())
                                         .arg(target);
            for (const QString &extra : std::as_const(options.alsoSendTo)) {
                const QHostAddress address(extra.trimmed());
                if (address.isNull()) {
                    qInfo().noquote() << QStringLiteral("UDP: \"%1\" is not an IP address; not sent there").arg(extra);
                    continue;
                }
                const qint64 extraSent = write(address);
                if (extraSent < payload.size())
                    qInfo().noquote() << QStringLiteral("UDP short send (%1 of %2) to %3:%4")
                                             .arg(std::max<qint64>(extraSent, 0))
                                             .arg(payload.size())
                                             .arg(address.toString())
                                             .arg(port);
            }
        }

        if (listenFor.count() > 0) {
            const auto readAll = [&] {
                while (socket.hasPendingDatagrams()) {
                    const QNetworkDatagram datagram = socket.receiveDatagram();
                    if (datagram.isValid()) {
                        QHostAddress sender = datagram.senderAddress();
                        // An IPv4 peer seen through a dual-stack socket.
                        bool mapped = false;
                        const quint32 v4 = sender.toIPv4Address(&mapped);
                        if (mapped)
                            sender = QHostAddress(v4);
                        replies.append(UdpReply{datagram.data(), sender.toString(), quint16(std::max(datagram.senderPort(), 0))});
                    }
                }
            };
            QObject::connect(&socket, &QUdpSocket::readyRead, &closed, readAll);
            // Replies to the earlier repeats are already waiting.
            readAll();
            QObject::connect(&listenTimer, &QTimer::timeout, &closed, [&] { closed.release(); });
            listenTimer.start(listenFor);
            co_await qCoro(&closed, &SignalLatch::released);
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Error: ") + errorText(e);
    }
    listenTimer.stop();
    QObject::disconnect(&socket, nullptr, &closed, nullptr);
    socket.close();
    co_return replies;
}

} // namespace kelzo
