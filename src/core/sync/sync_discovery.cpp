/*
 * Finds receive servers on the local network over UDP broadcast, from both sides.
 * DiscoveryResponder holds one bound socket and sends its current host and port to whoever
 * broadcasts a valid request. scanForRecipients opens short-lived sockets on the local addresses,
 * sends timed pulses to the targets of broadcastTargets, and gathers the parsed replies until its
 * time is up or the caller cancels. Both work from socket signals and timers, so they need a
 * running event loop.
 */
#include "core/sync/sync_discovery.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

namespace kelzo::sync {

namespace {

constexpr std::chrono::milliseconds kPulseInterval{300};
// Bounds the sockets of a scan on a machine with many addresses: one unbound to an interface plus
// at most four bound ones.
constexpr int kMaxBoundAddresses = 4;

QString ipv4Text(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

DiscoveryResponder::DiscoveryResponder() = default;

// Defined here, where QUdpSocket is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
DiscoveryResponder::~DiscoveryResponder() = default;

void DiscoveryResponder::answer()
{
    // Reads until the queue is empty: readyRead is not sent again for datagrams left unread.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!isDiscoveryRequest(datagram.data()) || m_host.isEmpty() || m_port <= 0)
            continue;
        // Goes to the sender's own port, which a scan lets the system pick, and not to the
        // discovery port.
        m_socket->writeDatagram(discoveryReplyDatagram(m_host, m_port), datagram.senderAddress(),
                                quint16(datagram.senderPort()));
        qInfo().noquote() << QStringLiteral("[sync] Discovery: replied to %1:%2 with %3:%4")
                                 .arg(ipv4Text(datagram.senderAddress()))
                                 .arg(datagram.senderPort())
                                 .arg(m_host)
                                 .arg(m_port);
    }
}

bool DiscoveryResponder::start(const QString &host, int port, quint16 listenPort)
{
    // Stored before the running check, so a second start changes the reply; its listenPort then
    // has no effect, as the bound socket is kept.
    m_host = host;
    m_port = port;
    if (m_socket) {
        qInfo().noquote() << QStringLiteral("[sync] Discovery responder already running; updated reply to %1:%2").arg(host).arg(port);
        return true;
    }
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, listenPort)) {
        qWarning().noquote() << "[sync] Discovery responder failed to start:" << socket->errorString();
        // m_socket was never set on this path, so isRunning stays false and start can be tried
        // again.
        m_host.clear();
        m_port = 0;
        return false;
    }
    // The socket is the connection's context and belongs to the responder, so the handler's `this`
    // cannot be used after either is gone.
    QObject::connect(socket.get(), &QUdpSocket::readyRead, socket.get(), [this] { answer(); });
    m_socket = std::move(socket);
    qInfo().noquote() << "[sync] Discovery responder listening on port" << listenPort;
    return true;
}

void DiscoveryResponder::stop()
{
    m_socket.reset();
    m_host.clear();
    m_port = 0;
    qInfo().noquote() << "[sync] Discovery responder stopped";
}

bool isVirtualInterfaceName(const QString &name)
{
    // The first words match anywhere in the name and in any case, so "vEthernet (Default Switch)"
    // is caught; the Linux names match whole or from their start.
    const QString n = name.toLower();
    for (const char *word : {"vethernet", "virtual", "vmware", "hyper-v"}) {
        if (n.contains(QLatin1String(word)))
            return true;
    }
    // Container and VM bridges of Linux hosts: a broadcast there reaches no LAN.
    return n == QLatin1String("docker0") || n.startsWith(QLatin1String("virbr")) || n.startsWith(QLatin1String("veth"));
}

QStringList localBroadcastIps()
{
    QStringList result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        // Both names are tested because on Windows the readable one differs from the system's
        // identifier.
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack) || isVirtualInterfaceName(iface.name())
            || isVirtualInterfaceName(iface.humanReadableName()))
            continue;
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
                continue;
            const QString text = ip.toString();
            if (text.isEmpty() || text == QLatin1String("0.0.0.0") || text.startsWith(QLatin1String("127."))
                || result.contains(text))
                continue;
            result.append(text);
        }
    }
    return result;
}

QStringList broadcastTargets(const QString &localAddress)
{
    QStringList targets{QStringLiteral("255.255.255.255")};
    const QStringList parts = localAddress.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return targets;
    const int a = parts[0].toInt();
    const int b = parts[1].toInt();
    const bool isPrivate = a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
    if (isPrivate)
        targets.append(parts[0] + '.' + parts[1] + '.' + parts[2] + QStringLiteral(".255"));
    return targets;
}

QCoro::Task<QList<SyncRecipient>> scanForRecipients(std::chrono::milliseconds duration, int pulseCount,
                                                   quint16 targetPort, QPointer<HttpCancelToken> stop)
{
    // A token cancelled before the call has already sent its signal, so the connection made
    // further down would miss it and the scan would run its full time.
    if (stop && stop->isCancelled())
        co_return {};
    pulseCount = qMax(pulseCount, 1);
    // Three pulses leave at 0, 300 and 600 ms, so a duration of 500 is raised to 900 and the last
    // pulse still has 300 ms for its answers.
    const std::chrono::milliseconds wait = duration > kPulseInterval * pulseCount ? duration : kPulseInterval * pulseCount;

    const QStringList locals = localBroadcastIps();
    QSet<QString> own{QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")};
    for (const QString &ip : locals)
        own.insert(ip);

    // Everything the scan opens hangs off this object and goes with it.
    auto scope = std::make_unique<QObject>();
    // Shared with the reply handlers, which are destroyed with their sockets; the list outlives
    // them and is read at the end.
    auto found = std::make_shared<QList<SyncRecipient>>();
    auto seen = std::make_shared<QSet<QString>>();
    QList<QPair<QUdpSocket *, QStringList>> sockets;

    auto bindSocket = [&](const QHostAddress &address, const QString &label, const QStringList &targets) {
        auto *socket = new QUdpSocket(scope.get());
        // Port 0 lets the system pick a free port. An address that cannot be bound is left out and
        // the scan goes on with the others.
        if (!socket->bind(address, 0)) {
            qWarning().noquote() << QStringLiteral("[sync] Discovery scan: bind %1 failed: %2").arg(label, socket->errorString());
            delete socket;
            return;
        }
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [socket, own, found, seen] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket->receiveDatagram();
                const auto reply = parseDiscoveryReply(datagram.data());
                if (!reply)
                    continue;
                // The address the answer came from is the one that reaches the
                // receiver; the host written inside the answer is not trusted.
                const QString source = ipv4Text(datagram.senderAddress());
                // Drops this machine's own responder, whether it is recognised by the sending
                // address or by the host it announces.
                if (own.contains(source) || own.contains(reply->host))
                    continue;
                if (reply->host != source)
                    qInfo().noquote() << QStringLiteral("[sync] Discovery: reply from %1 announces %2; using %1").arg(source, reply->host);
                const SyncRecipient recipient{source, reply->port};
                // One receiver can answer several pulses on several sockets; only its first answer
                // is listed.
                if (seen->contains(recipient.toString()))
                    continue;
                seen->insert(recipient.toString());
                found->append(recipient);
                qInfo().noquote() << QStringLiteral("[sync] Discovery: recipient %1 (reply received via local %2)")
                                         .arg(recipient.toString(), ipv4Text(socket->localAddress()));
            }
        });
        sockets.append({socket, targets});
    };

    // With this socket the system picks the way out; the ones bound to an address below make the
    // broadcast leave from that address too.
    bindSocket(QHostAddress::AnyIPv4, QStringLiteral("any"), {QStringLiteral("255.255.255.255")});
    for (const QString &ip : locals.mid(0, kMaxBoundAddresses))
        bindSocket(QHostAddress(ip), ip, broadcastTargets(ip));
    if (sockets.isEmpty())
        co_return {};

    const QByteArray request = discoveryRequestDatagram();
    for (int i = 0; i < pulseCount; ++i) {
        // The timers have the scope as context, so pulses still pending when the scan is stopped
        // never run and never touch a deleted socket.
        QTimer::singleShot(kPulseInterval * i, scope.get(), [sockets, request, targetPort] {
            for (const auto &[socket, targets] : sockets) {
                for (const QString &target : targets) {
                    if (socket->writeDatagram(request, QHostAddress(target), targetPort) < 0)
                        qWarning().noquote() << "[sync] Discovery scan: pulse send failed:" << socket->errorString();
                }
            }
        });
    }
    // Ends after the wait, or at once when the caller stops the scan.
    // Not a child of scope: the scan goes on from inside its signal.
    auto *done = new HttpCancelToken;
    QTimer::singleShot(wait, done, [done] { done->cancel(); });
    if (stop)
        QObject::connect(stop.data(), &HttpCancelToken::cancelled, done, [done] { done->cancel(); });
    // Nothing is awaited between making `done` and this line, so neither the timer nor a cancel
    // can fire before the wait begins.
    co_await qCoro(done, &HttpCancelToken::cancelled);
    // The coroutine resumes inside a signal of `done`, so it must not be deleted directly here.
    done->deleteLater();
    scope.reset();
    co_return *found;
}

} // namespace kelzo::sync
