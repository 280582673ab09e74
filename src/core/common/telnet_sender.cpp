#include "core/common/telnet_sender.h"

#include "core/common/lan_socket.h"
#include "core/common/socket_wait.h"
#include "core/common/tcp_sender.h"
#include "core/common/demo_address.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace kelzo {

namespace {
constexpr auto kPollStep = std::chrono::milliseconds(50);
constexpr qint64 kNegotiationWindowMs = 2500;
} // namespace

QCoro::Task<bool> sendTelnetOneshot(QString host, quint16 port, QByteArray bytes, TelnetSendOptions options)
{
    const QString where = QStringLiteral("telnet sendTelnetOneshot%1 %2:%3")
                              .arg(options.label.isEmpty() ? QString() : QLatin1Char(' ') + options.label, host)
                              .arg(port);
    if (host == kDemoAddress) {
        qInfo().noquote() << where + QStringLiteral(": Skipping test IP");
        co_return false;
    }

    TelnetFilter filter(options.policy);
    QString received;
    QTcpSocket socket;
    reachDirectly(socket);

    qInfo().noquote() << where + QStringLiteral(": Connecting (timeout: %1ms)...").arg(options.connectTimeout.count());
    // A name is dialled at the first of its addresses that takes a
    // connection, within the one connect time-out.
    std::chrono::milliseconds connectLeft = options.connectTimeout;
    if (findsAddressFirst(socket, host)) {
        const LanAddress found = co_await findLanAddress(host, port, options.connectTimeout);
        if (!found.found()) {
            qInfo().noquote() << where + QStringLiteral(" error: ") + found.why;
            co_return false;
        }
        connectLeft = connectTimeLeft(options.connectTimeout, found.spent);
        socket.connectToHost(found.address, port);
    } else {
        socket.connectToHost(host, port);
    }
    const SocketWaitEnd connectEnd = co_await waitConnected(socket, connectLeft);
    if (connectEnd != SocketWaitEnd::reached) {
        qInfo().noquote() << where + QStringLiteral(" error: ") + connectFailureText(connectEnd, socket);
        co_return false;
    }
    qInfo().noquote() << where + QStringLiteral(": Connected");
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QObject listener;
    const auto onData = [&] {
        filter.processChunk(socket.readAll());
        const QByteArray replies = filter.takeReplies();
        if (!replies.isEmpty()) {
            socket.write(replies);
            socket.flush();
        }
        received += QString::fromLatin1(filter.takeData());
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &listener, onData);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &listener, [&](QAbstractSocket::SocketError) {
        qInfo().noquote() << where + QStringLiteral(" read error: ") + socket.errorString();
    });
    if (socket.bytesAvailable() > 0)
        onData();

    // The server has finished negotiating once it has said something without
    // an IAC, or its last IAC is a quiet period old.
    QElapsedTimer window;
    window.start();
    bool quiet = false;
    while (window.elapsed() < kNegotiationWindowMs) {
        co_await QCoro::sleepFor(kPollStep);
        if (!filter.receivedAny())
            continue;
        if (!filter.sawNegotiation() || filter.msSinceLastNegotiation() >= options.quietPeriod.count()) {
            quiet = true;
            break;
        }
    }
    if (quiet)
        qInfo().noquote() << where + QStringLiteral(": Handshake complete");

    if (options.readyPattern && !options.readyPattern->isEmpty()) {
        const QString pattern = options.readyPattern->toLower();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < options.readyTimeout.count()) {
            const QString text = options.stripAnsi ? stripAnsiEscapes(received) : received;
            if (text.toLower().contains(pattern)) {
                qInfo().noquote() << where + QStringLiteral(": Ready pattern seen");
                break;
            }
            co_await QCoro::sleepFor(kPollStep);
        }
    }

    bool sent = false;
    if (socket.state() == QAbstractSocket::ConnectedState) {
        qInfo().noquote() << where + QStringLiteral(": Sending %1 bytes...").arg(bytes.size());
        if (co_await writeAll(socket, bytes)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(oneshotTransmitWaitMs(bytes.size())));
            qInfo().noquote() << where + QStringLiteral(": Sent %1 bytes").arg(bytes.size());
            sent = true;
        } else {
            qInfo().noquote() << where + QStringLiteral(" error: ") + socket.errorString();
        }
    } else {
        qInfo().noquote() << where + QStringLiteral(" error: the connection closed before sending");
    }

    QObject::disconnect(&socket, nullptr, &listener, nullptr);
    if (co_await closeSocket(&socket))
        qInfo().noquote() << where + QStringLiteral(": Socket closed");
    else
        qInfo().noquote() << where + QStringLiteral(": Error closing socket: the close did not finish within 1 s");
    co_return sent;
}

} // namespace kelzo
