/*
 * Sends SSDP search requests over UDP and gathers the answers while it sleeps between them. The
 * search coroutine builds each request, and a readyRead handler parses what arrives, checks the
 * sender and asks the caller's filter. Handler and coroutine share two containers in the
 * coroutine's frame, so the handler must be disconnected before that frame ends. Parsing has no
 * state and can be used alone.
 */
#include "core/remotes/discovery/remote_ssdp_client.h"

#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QUdpSocket>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <memory>

namespace kelzo::discovery {

namespace {

QString senderText(const QHostAddress &sender)
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : sender.toString();
}

} // namespace

QByteArray RemoteSsdpClient::buildRequest(const QString &searchTarget)
{
    const QString text = QStringLiteral("M-SEARCH * HTTP/1.1\r\n"
                                        "HOST: %1:%2\r\n"
                                        "MAN: \"ssdp:discover\"\r\n"
                                        "ST: %3\r\n"
                                        "MX: %4\r\n"
                                        "\r\n")
                             .arg(kGroup)
                             .arg(kPort)
                             .arg(searchTarget)
                             .arg(kMx);
    return text.toUtf8();
}

std::optional<QString> RemoteSsdpClient::headerValue(const QString &text, const QString &name)
{
    const QString prefix = name.toLower() + QLatin1Char(':');
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype start = 0;
        while (start < line.size() && line.at(start).isSpace())
            ++start;
        const QString rest = line.mid(start);
        if (rest.toLower().startsWith(prefix))
            return rest.mid(prefix.size()).trimmed();
    }
    return std::nullopt;
}

std::optional<SsdpReply> RemoteSsdpClient::parseReply(const QString &text, int defaultPort)
{
    const std::optional<QString> location = headerValue(text, QStringLiteral("LOCATION"));
    if (!location || location->isEmpty())
        return std::nullopt;
    const QUrl url(location->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    SsdpReply reply;
    reply.host = url.host();
    reply.port = url.port(defaultPort);
    reply.location = location->trimmed();
    reply.server = headerValue(text, QStringLiteral("SERVER"));
    reply.usn = headerValue(text, QStringLiteral("USN"));
    reply.st = headerValue(text, QStringLiteral("ST"));
    return reply;
}

QCoro::Task<QList<SsdpReply>> RemoteSsdpClient::search(Accept accept, int defaultPort, QStringList searchTargets,
                                                       QNetworkInterface sendInterface) const
{
    // A copy, so the gaps can still be read after a suspension even if the client object is gone
    // by then.
    const RemoteSsdpClient self = *this;
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, 0))
        throw KelzoException(QStringLiteral("Cannot search the network: %1. Check that this computer is connected "
                                            "to the network, or enter the address by hand.")
                                 .arg(socket->errorString()));
    // A failure to set the hop limit leaves the system's default.
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, kHopLimit);
    if (sendInterface.isValid())
        socket->setMulticastInterface(sendInterface);

    QList<QString> order;
    QHash<QString, SsdpReply> kept;
    QUdpSocket *raw = socket.get();
    QObject::connect(raw, &QUdpSocket::readyRead, raw, [raw, &order, &kept, &accept, defaultPort] {
        while (raw->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = raw->receiveDatagram();
            if (!datagram.isValid())
                continue;
            const QString text = QString::fromUtf8(datagram.data());
            const std::optional<SsdpReply> reply = parseReply(text, defaultPort);
            // A reply names the device that sent it; one that points elsewhere
            // would make the search probe and store another host.
            if (!reply || reply->host != senderText(datagram.senderAddress()))
                continue;
            // Only accepted replies are recorded, so a host whose first reply was refused can
            // still get in with a later one.
            if (kept.contains(reply->host))
                continue;
            bool accepted = false;
            try {
                // An empty filter accepts nothing, and one that throws counts as a refusal, which
                // keeps the exception from leaving the signal handler.
                accepted = accept && accept(*reply);
            } catch (...) {
                accepted = false;
            }
            if (!accepted)
                continue;
            order << reply->host;
            kept.insert(reply->host, *reply);
        }
    });

    const QHostAddress group(kGroup);
    for (const QString &target : std::as_const(searchTargets)) {
        const QByteArray request = buildRequest(target);
        for (int copy = 0; copy < 2; ++copy) {
            QNetworkDatagram datagram(request, group, kPort);
            if (sendInterface.isValid())
                datagram.setInterfaceIndex(uint(sendInterface.index()));
            if (raw->writeDatagram(datagram) != request.size()) {
                // Read before close(), while the socket still holds the error of the failed write.
                const QString why = raw->errorString();
                QObject::disconnect(raw, nullptr, nullptr, nullptr);
                raw->close();
                throw KelzoException(QStringLiteral("Cannot search the network: %1. Check that this computer is "
                                                    "connected to the network, or enter the address by hand.")
                                         .arg(why));
            }
            // With the default gaps, two targets are sent at about 0, 250, 400 and 650 ms. The
            // event loop runs during the sleeps, so early answers are read between requests.
            const std::chrono::milliseconds gap = copy == 0 ? self.repeatGap : self.targetGap;
            co_await QCoro::sleepFor(gap);
        }
    }
    co_await QCoro::sleepFor(self.listenAfterLast);
    QObject::disconnect(raw, nullptr, nullptr, nullptr);
    raw->close();

    QList<SsdpReply> replies;
    for (const QString &host : std::as_const(order))
        replies << kept.value(host);
    std::stable_sort(replies.begin(), replies.end(),
                     [](const SsdpReply &a, const SsdpReply &b) { return a.host < b.host; });
    co_return replies;
}

} // namespace kelzo::discovery
