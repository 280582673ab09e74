#include "core/remotes/tcl/tcl_lan_discovery.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>
#include <memory>

namespace kelzo::tcl {

namespace {

const QString kTclDiscoveryClientName = QStringLiteral("Kelzo Control");

int tclCurrentMicroseconds()
{
    return int(std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()
               % 1000);
}

} // namespace

QString TclLanDiscovery::makeRequestId()
{
    QString id;
    for (int i = 0; i < 8; ++i)
        id += QString::number(tclCurrentMicroseconds() + i, 16);
    return id;
}

QByteArray TclLanDiscovery::buildDiscoverPacket(const QString &requestId)
{
    const QString text = QStringLiteral("1:%1:%2:PHONE:1:%2:%3:0:0")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(kTclDiscoveryClientName, requestId);
    return text.toLatin1() + QByteArray(1, '\0');
}

std::optional<TclDiscoveredTv> TclLanDiscovery::parseReply(const QByteArray &bytes, const QString &senderAddress)
{
    QString text = QString::fromLatin1(bytes);
    text.remove(QChar(0));
    const QStringList fields = text.trimmed().split(QLatin1Char(':'));
    if (fields.size() < 4 || fields[3] != QLatin1String("TV"))
        return std::nullopt;
    TclDiscoveredTv tv;
    tv.address = senderAddress;
    if (fields.size() >= 6 && !fields[5].trimmed().isEmpty())
        tv.name = fields[5].trimmed();
    else if (!fields[2].trimmed().isEmpty())
        tv.name = fields[2].trimmed();
    if (fields.size() >= 9) {
        static const QRegularExpression escaped(QStringLiteral("&#058([0-9A-Fa-f]*)"));
        QString mac = fields[8];
        mac.replace(escaped, QStringLiteral(":\\1"));
        mac = mac.trimmed().toLower();
        if (!mac.isEmpty())
            tv.mac = mac;
    }
    return tv;
}

QCoro::Task<QList<TclDiscoveredTv>> TclLanDiscovery::discover()
{
    const QByteArray packet = buildDiscoverPacket(makeRequestId());
    QList<QString> order;
    QHash<QString, TclDiscoveredTv> found;

    const auto listen = [&](QUdpSocket *socket) -> QCoro::Task<bool> {
        QPointer<QUdpSocket> guard(socket);
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [&, socket] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket->receiveDatagram();
                QHostAddress from = datagram.senderAddress();
                bool ok = false;
                const QHostAddress v4(from.toIPv4Address(&ok));
                const QString address = ok ? v4.toString() : from.toString();
                const std::optional<TclDiscoveredTv> tv = parseReply(datagram.data(), address);
                if (!tv)
                    continue;
                if (!found.contains(address))
                    order.append(address);
                found.insert(address, *tv);
            }
        });
        bool failed = false;
        QObject::connect(socket, &QUdpSocket::errorOccurred, socket, [&failed](QAbstractSocket::SocketError error) {
            // A refused send (nobody listening) is not a failure of the search.
            if (error != QAbstractSocket::ConnectionRefusedError)
                failed = true;
        });
        socket->writeDatagram(packet, QHostAddress::Broadcast, kPort);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(kListen_ms);
        co_await qCoro(&timer, &QTimer::timeout);
        co_return guard && !failed;
    };

    auto socket = std::make_unique<QUdpSocket>();
    bool ok = socket->bind(QHostAddress::AnyIPv4, kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    if (ok) {
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
        ok = co_await listen(socket.get());
    }
    socket->close();
    if (!ok) {
        socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::AnyIPv4, 0))
            throw RemoteError(RemoteErrorKind::socket, QStringLiteral("TCL discovery: ") + socket->errorString());
        co_await listen(socket.get());
        socket->close();
    }
    QList<TclDiscoveredTv> result;
    for (const QString &address : order)
        result.append(found.value(address));
    co_return result;
}

QCoro::Task<bool> TclLanDiscovery::probeControlPort(QString host, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    SignalLatch settled;
    QObject::connect(socket.get(), &QTcpSocket::connected, &settled, [&settled] { settled.release(); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &settled, [&settled] { settled.release(); });
    socket->connectToHost(host, port);
    if (!settled.isReleased())
        co_await qCoro(&settled, &SignalLatch::released, std::chrono::milliseconds(kProbeTimeout_ms));
    const bool open = socket->state() == QAbstractSocket::ConnectedState;
    socket->abort();
    co_return open;
}

} // namespace kelzo::tcl
