#include "core/devices/ip694/ip694_udp_client.h"

#include "core/common/error_text.h"
#include "core/common/ipv4_text.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_polish.h"
#include "core/devices/ip694/ip694_scan_parser.h"
#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/ip694/zuze_codec.h"
#include "core/net/wake_on_lan.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPair>
#include <QProcess>
#include <QUdpSocket>
#include <memory>

namespace kelzo::ip694 {

using namespace std::chrono_literals;

namespace {

void logLine(const QString &line)
{
    qInfo().noquote() << line;
}

// A socket of one operation. Receiving sockets must bind the wildcard address
// on Linux (a socket bound to a unicast address gets no broadcast or multicast),
// so the chosen card is applied per datagram instead: every send leaves through
// its interface (which also gives it that card's source address), and the
// multicast joins and sends use it.
struct OperationSocket
{
    std::unique_ptr<QUdpSocket> socket = std::make_unique<QUdpSocket>();
    QNetworkInterface iface;

    OperationSocket() = default;
    OperationSocket(OperationSocket &&) = default;
    OperationSocket &operator=(OperationSocket &&) = default;

    bool bind(const std::optional<QString> &local, const LocalIpv4 &cards, quint16 port, bool reuseAddress)
    {
        const auto mode = reuseAddress ? QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint
                                       : QAbstractSocket::DontShareAddress;
        if (!socket->bind(QHostAddress::AnyIPv4, port, mode))
            return false;
        socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
        if (local) {
            iface = QNetworkInterface::interfaceFromName(cards.interfaceNameOf(*local));
            if (iface.isValid())
                socket->setMulticastInterface(iface);
        }
        return true;
    }

    void join(const QString &group)
    {
        const QHostAddress address(group);
        const bool joined = iface.isValid() ? socket->joinMulticastGroup(address, iface)
                                            : socket->joinMulticastGroup(address);
        if (!joined)
            logLine(QStringLiteral("Ip694UdpClient.joinMulticast %1: %2").arg(group, socket->errorString()));
    }

    qint64 send(const QByteArray &bytes, const QHostAddress &to, quint16 port)
    {
        QNetworkDatagram datagram(bytes, to, port);
        if (iface.isValid())
            datagram.setInterfaceIndex(uint(iface.index()));
        return socket->writeDatagram(datagram);
    }

    ~OperationSocket()
    {
        if (socket)
            socket->close();
    }
};

// Delivers every decoded frame that arrives on a socket.
template <typename Handler>
void onFrames(QUdpSocket *socket, Handler handler)
{
    QObject::connect(socket, &QUdpSocket::readyRead, socket, [socket, handler]() mutable {
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram d = socket->receiveDatagram();
            if (const auto frame = ZuzeCodec::tryDecode(d.data()))
                handler(*frame, d);
        }
    });
}

QString jsonString(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : toJsonText(*it);
}

QHostAddress ipv4Literal(const QString &host, const char *what)
{
    QHostAddress address;
    if (!address.setAddress(host) || address.protocol() != QAbstractSocket::IPv4Protocol)
        throw KelzoException(QStringLiteral("%1 \"%2\" is not an IPv4 address").arg(QLatin1String(what), host));
    return address;
}

} // namespace

Ip694UdpClient::Ip694UdpClient(std::optional<QString> bindLocalIp, QString factorySubnetPrefix,
                               const NetworkInfo *network)
    : m_bindLocalIp(std::move(bindLocalIp)), m_factorySubnetPrefix(std::move(factorySubnetPrefix)), m_network(network)
{
}

// The chosen card when it is still there, moved to a card on the unit's own
// subnet when it is not on it; else a card on the unit's subnet, else one on
// the factory subnet; none means the wildcard address.
std::optional<QString> Ip694UdpClient::resolveBindAddress(const QString &remoteHost) const
{
    const LocalIpv4 cards = localIpv4();
    const auto prefix = LocalIpv4::bindPrefixForRemoteHost(remoteHost);
    const QString chosen = m_bindLocalIp.value_or(QString()).trimmed();
    if (!chosen.isEmpty()) {
        if (cards.isLocalIpv4Present(chosen)) {
            if (prefix && !chosen.startsWith(*prefix))
                if (const auto onPrefix = cards.localIpv4OnPrefix(*prefix))
                    return onPrefix;
            return chosen;
        }
        logLine(QStringLiteral("Ip694UdpClient: stale bind %1 — resolving Auto").arg(chosen));
    }
    if (prefix)
        if (const auto onPrefix = cards.localIpv4OnPrefix(*prefix))
            return onPrefix;
    return cards.localIpv4OnPrefix(m_factorySubnetPrefix);
}

QCoro::Task<QList<Ip694ScanCandidate>> Ip694UdpClient::scan(std::chrono::milliseconds listenFor) const
{
    const Ip694UdpClient self = *this;
    QList<Ip694ScanCandidate> found;
    try {
        const auto local = self.resolveBindAddress();
        const LocalIpv4 cards = self.localIpv4();
        OperationSocket main;
        if (!main.bind(local, cards, 0, false))
            throw KelzoException(main.socket->errorString());
        main.socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 4);
        main.socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
        main.join(kCommandGroup);

        OperationSocket presence;
        if (presence.bind(local, cards, ports::presence, true)) {
            presence.join(kPresenceGroup);
        } else {
            logLine(QStringLiteral("Ip694UdpClient.presence bind: ") + presence.socket->errorString());
            presence = OperationSocket();
            if (presence.bind(local, cards, 0, false))
                presence.join(kPresenceGroup);
        }

        const auto collect = [&found](const Json &frame, const QNetworkDatagram &d) {
            found += Ip694ScanParser::parsePayload(frame, d.senderAddress().toString());
        };
        onFrames(main.socket.get(), collect);
        onFrames(presence.socket.get(), collect);

        const QByteArray request = ZuzeCodec::encode(Ip694Allocate::buildScanCommand());
        for (const QString &host : {kCommandGroup, kFactoryAddress, QStringLiteral("255.255.255.255")})
            for (const quint16 port : {ports::command, ports::scanAlt, ports::scanLegacy})
                main.send(request, QHostAddress(host), port); // a destination that fails is skipped
        co_await QCoro::sleepFor(listenFor);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Ip694UdpClient.scan: ") + errorText(e));
    }
    co_return Ip694ScanParser::merge(found);
}

QCoro::Task<Ip694SendResult> Ip694UdpClient::sendEncoded(bool listen, bool multicast, QByteArray bytes, Json command,
                                                         QString host, quint16 dport,
                                                         std::optional<quint16> sport) const
{
    const Ip694UdpClient self = *this;
    const quint16 localPort = sport.value_or(multicast ? ports::multicastSend : ports::registration);
    const QString destinationText = multicast ? kCommandGroup : (host.trimmed().isEmpty() ? kFactoryAddress : host.trimmed());
    const QHostAddress destination = ipv4Literal(destinationText, "Destination");
    const auto local = self.resolveBindAddress(multicast ? QString() : destinationText);

    OperationSocket op;
    if (!op.bind(local, self.localIpv4(), localPort, true))
        throw KelzoException(QStringLiteral("Ip694UdpClient: bind :%1 failed (%2)").arg(localPort).arg(op.socket->errorString()));
    op.socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 4);
    if (multicast)
        op.join(kCommandGroup);

    auto result = std::make_shared<Ip694SendResult>();
    if (listen) {
        const std::optional<QHostAddress> unicast = multicast ? std::nullopt : std::optional(destination);
        onFrames(op.socket.get(), [result, command, unicast](const Json &frame, const QNetworkDatagram &d) {
            if (isAnswer(frame, d.senderAddress(), command, unicast))
                result->echo = true;
        });
    }
    const qint64 taken = op.send(bytes, destination, dport);
    if (taken < 0)
        throw KelzoException(QStringLiteral("IP694 send to %1:%2 failed: %3").arg(destinationText).arg(dport).arg(op.socket->errorString()));
    if (taken < bytes.size())
        throw KelzoException(QStringLiteral("IP694 short send (%1 of %2) to %3:%4")
                                 .arg(taken).arg(bytes.size()).arg(destinationText).arg(dport));
    co_await QCoro::sleepFor(listen ? 400ms : 30ms);
    co_return *result;
}

bool Ip694UdpClient::isAnswer(const Json &frame, const QHostAddress &sender, const Json &command,
                              const std::optional<QHostAddress> &unicastDestination)
{
    const QString sent = jsonString(command, "cmd");
    const QString got = jsonString(frame, "cmd");
    if (!ZuzeCodec::echoes(got, sent))
        return false;
    const QString channel = jsonString(command, "mac");
    const QString answered = jsonString(frame, "mac");
    if (unicastDestination) {
        if (!sender.isEqual(*unicastDestination, QHostAddress::TolerantConversion))
            return false;
        return answered.isEmpty() || channel.isEmpty() || Ip694Allocate::sameChannelId(answered, channel);
    }
    return !answered.isEmpty() && Ip694Allocate::sameChannelId(answered, channel);
}

QCoro::Task<Ip694SendResult> Ip694UdpClient::sendZuze(Json command, quint16 dport, bool multicast, QString host,
                                                      std::optional<quint16> sport) const
{
    const QByteArray bytes = ZuzeCodec::encode(command);
    const Ip694SendResult result = co_await sendEncoded(false, multicast, bytes, std::move(command), std::move(host), dport, sport);
    co_return result;
}

QCoro::Task<Ip694SendResult> Ip694UdpClient::sendAllocate(QString channelId, QString ip, bool multicast,
                                                          QString sessionIp) const
{
    Json command = Ip694Allocate::buildAllocateConfig(channelId, ip);
    const QByteArray bytes = ZuzeCodec::encode(command);
    const Ip694SendResult result = co_await sendEncoded(true, multicast, bytes, std::move(command), std::move(sessionIp),
                                                        ports::command, std::nullopt);
    co_return result;
}

QCoro::Task<int> Ip694UdpClient::ackRegistes(QString host, std::chrono::milliseconds window) const
{
    host = host.trimmed();
    if (host.isEmpty())
        co_return 0;
    const Ip694UdpClient self = *this;
    struct Answered
    {
        QHash<QPair<QString, quint16>, qint64> lastAt_ms;
    };
    auto answered = std::make_shared<Answered>();
    try {
        OperationSocket op;
        if (!op.bind(self.resolveBindAddress(host), self.localIpv4(), ports::registration, true))
            throw KelzoException(op.socket->errorString());
        QUdpSocket *socket = op.socket.get();
        const QNetworkInterface iface = op.iface;
        onFrames(socket, [answered, host, socket, iface](const Json &frame, const QNetworkDatagram &d) {
            if (d.senderAddress().toString() != host || jsonString(frame, "cmd") != QLatin1String("registe"))
                return;
            const QString mac = jsonString(frame, "mac");
            if (mac.isEmpty())
                return;
            const auto key = qMakePair(mac, quint16(d.senderPort()));
            const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
            const auto last = answered->lastAt_ms.constFind(key);
            if (last != answered->lastAt_ms.constEnd() && now_ms - *last < 1000)
                return;
            const QByteArray bytes = ZuzeCodec::encode(Ip694Polish::buildRegisteOk(mac, now_ms % 90000 + 10000));
            QNetworkDatagram out(bytes, d.senderAddress(), quint16(d.senderPort()));
            if (iface.isValid())
                out.setInterfaceIndex(uint(iface.index()));
            if (socket->writeDatagram(out) != bytes.size()) {
                logLine(QStringLiteral("Ip694 ackRegistes send: ") + socket->errorString());
                return;
            }
            answered->lastAt_ms.insert(key, now_ms);
            logLine(QStringLiteral("Ip694 ackRegistes: ok mac=%1 -> %2").arg(mac).arg(d.senderPort()));
        });
        co_await QCoro::sleepFor(window);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Ip694 ackRegistes: ") + errorText(e));
    }
    co_return int(answered->lastAt_ms.size());
}

QCoro::Task<void> Ip694UdpClient::sendSchdReset(QString channelId, QString sessionIp) const
{
    sessionIp = sessionIp.trimmed();
    if (sessionIp.isEmpty())
        throw KelzoException(QStringLiteral("sessionIp required for SCHD RESET"));
    const Ip694UdpClient self = *this;
    const QHostAddress destination = ipv4Literal(sessionIp, "Session address");
    const auto local = self.resolveBindAddress(sessionIp);
    const QList<QByteArray> pair = Ip694Schd::buildResetPair(channelId);
    OperationSocket op;
    if (!op.bind(local, self.localIpv4(), ports::schdLocal, true))
        throw KelzoException(QStringLiteral("Ip694UdpClient: bind :%1 failed (%2)").arg(ports::schdLocal).arg(op.socket->errorString()));
    for (const QByteArray &frame : pair) {
        const qint64 taken = op.send(frame, destination, ports::schdReset);
        if (taken < 0)
            throw KelzoException(QStringLiteral("SCHD send to %1:%2 failed: %3").arg(sessionIp).arg(ports::schdReset).arg(op.socket->errorString()));
        if (taken < frame.size())
            throw KelzoException(QStringLiteral("SCHD short send (%1 of %2) to %3:%4")
                                     .arg(taken).arg(frame.size()).arg(sessionIp).arg(ports::schdReset));
        logLine(QStringLiteral("Ip694 SCHD opcode=0x%1 -> %2:%3 via %4")
                    .arg(quint8(frame.at(20)), 0, 16).arg(sessionIp).arg(ports::schdReset).arg(local.value_or(QStringLiteral("any"))));
        co_await QCoro::sleepFor(500ms);
    }
}

QStringList Ip694UdpClient::pingArguments(const QString &host, std::chrono::milliseconds timeout)
{
    const qint64 seconds = std::clamp<qint64>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count(), 1, 5);
    return {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
            QString::number(seconds), QStringLiteral("-t"), QStringLiteral("255"), host};
}

bool Ip694UdpClient::pingExeLooksReachable(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *failure : {"unreachable", "timed out", "general failure", "could not find host"})
        if (lower.contains(QLatin1String(failure)))
            return false;
    return text.contains(QLatin1String("TTL=")) || text.contains(QLatin1String("ttl="));
}

QCoro::Task<bool> Ip694UdpClient::pingReachable(QString host, std::chrono::milliseconds timeout) const
{
    host = host.trimmed();
    if (!isIpv4(host, Ipv4Form::typed()))
        co_return false;
    // An argument list, never a shell; the process is killed a second after the time-out.
    auto process = std::make_unique<QProcess>();
    const auto stop = [&process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    };
    try {
        const bool started = co_await qCoro(process.get()).start(QStringLiteral("ping"), pingArguments(host, timeout));
        Q_UNUSED(started);
        if (process->state() == QProcess::NotRunning) {
            logLine(QStringLiteral("Ip694UdpClient: ping could not start: ") + process->errorString());
            co_return false;
        }
        const bool finished = co_await qCoro(process.get()).waitForFinished(timeout + 1s);
        if (!finished) {
            stop();
            co_await qCoro(process.get()).waitForFinished(1s);
            co_return false;
        }
        const QString text = QString::fromLocal8Bit(process->readAllStandardOutput()) + QLatin1Char('\n')
                             + QString::fromLocal8Bit(process->readAllStandardError());
        co_return pingExeLooksReachable(text);
    } catch (const std::exception &e) {
        stop();
        logLine(QStringLiteral("Ip694UdpClient: ping failed: ") + errorText(e));
    }
    co_return false;
}

} // namespace kelzo::ip694
