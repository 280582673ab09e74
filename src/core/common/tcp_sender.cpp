#include "core/common/tcp_sender.h"

#include "core/common/ipv4_text.h"
#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/common/socket_wait.h"
#include "core/common/value_helpers.h"
#include "core/common/demo_address.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo {

namespace {

QString bytesText(const QByteArray &bytes)
{
    QStringList parts;
    parts.reserve(bytes.size());
    for (const char c : bytes)
        parts.append(QString::number(quint8(c)));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QList<int> TcpReply::toList() const
{
    if (status != Reply)
        return QList<int>(4, int(status));
    QList<int> list;
    list.reserve(data.size());
    for (const char c : data)
        list.append(quint8(c));
    return list;
}

QCoro::Task<bool> flushSocket(QAbstractSocket &socket)
{
    while (socket.bytesToWrite() > 0) {
        const SocketWaitEnd written = co_await waitBytesWritten(socket, std::chrono::milliseconds(5000));
        if (written != SocketWaitEnd::reached || socket.state() != QAbstractSocket::ConnectedState)
            // A socket that failed drops what it still held; one the peer
            // closed after taking everything does not count as failed.
            co_return socket.bytesToWrite() == 0
                && (socket.state() == QAbstractSocket::ConnectedState
                    || socket.error() == QAbstractSocket::RemoteHostClosedError);
    }
    co_return true;
}

QCoro::Task<bool> writeAll(QAbstractSocket &socket, const QByteArray &bytes)
{
    if (socket.write(bytes) != bytes.size())
        co_return false;
    co_return co_await flushSocket(socket);
}

int oneshotTransmitWaitMs(qsizetype byteCount)
{
    const qsizetype ms = (byteCount + 99) / 100;
    return int(std::clamp<qsizetype>(ms, 50, 200));
}

QCoro::Task<TcpReply> sendTCP(QString ip, quint16 port, QByteArray bytes)
{
    if (ip == kDemoAddress)
        co_return TcpReply{TcpReply::Demo, {}};
    if (!isDeviceIpv4(ip))
        co_return TcpReply{TcpReply::InvalidAddress, {}};
    QTcpSocket socket;
    reachDirectly(socket);
    co_return co_await sendTCPOn(socket, std::move(ip), port, std::move(bytes));
}

QCoro::Task<TcpReply> sendTCPOn(QTcpSocket &socket, QString ip, quint16 port, QByteArray bytes)
{
    const QString where = QStringLiteral("tcp sendTCP %1:%2").arg(ip).arg(port);
    SignalLatch done;
    TcpReply result;
    const auto finish = [&](TcpReply reply) {
        if (done.isReleased())
            return;
        result = std::move(reply);
        done.release();
    };

    // A name is dialled at the first of its addresses that takes a
    // connection, within the one connect limit.
    constexpr std::chrono::milliseconds kConnect{1000};
    std::chrono::milliseconds connectLeft = kConnect;
    if (findsAddressFirst(socket, ip)) {
        const LanAddress found = co_await findLanAddress(ip, port, kConnect);
        if (!found.found()) {
            qInfo().noquote() << where + QStringLiteral(" error: ") + found.why;
            co_return TcpReply{TcpReply::Failed, {}};
        }
        connectLeft = connectTimeLeft(kConnect, found.spent);
        socket.connectToHost(found.address, port);
    } else {
        socket.connectToHost(ip, port);
    }
    const SocketWaitEnd connectEnd = co_await waitConnected(socket, connectLeft);
    if (connectEnd == SocketWaitEnd::reached) {
        // Only the first event counts; a greeting sent on connect is the reply.
        const auto onData = [&] {
            const QByteArray chunk = socket.readAll();
            if (!chunk.isEmpty()) {
                qInfo().noquote() << where + QStringLiteral(" event: ") + bytesText(chunk);
                finish({TcpReply::Reply, chunk});
            }
        };
        QObject::connect(&socket, &QTcpSocket::readyRead, &done, onData);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &done, [&](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError) {
                qInfo().noquote() << where + QStringLiteral(" done");
                finish({TcpReply::Closed, {}});
                return;
            }
            qInfo().noquote() << where + QStringLiteral(" error: ") + socket.errorString();
            finish({TcpReply::Failed, {}});
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &done, [&] {
            qInfo().noquote() << where + QStringLiteral(" done");
            finish({TcpReply::Closed, {}});
        });
        if (socket.bytesAvailable() > 0)
            onData();

        // Bytes that never left are no delivery, whatever the socket said
        // meanwhile: a hang-up before the write is a failure, not a close.
        if (!co_await writeAll(socket, bytes) && (!done.isReleased() || result.status == TcpReply::Closed)) {
            qInfo().noquote() << where + QStringLiteral(" error: the bytes could not be written: ") + socket.errorString();
            result = {TcpReply::Failed, {}};
            done.release();
        }

        QTimer noAnswer;
        noAnswer.setSingleShot(true);
        QObject::connect(&noAnswer, &QTimer::timeout, &done, [&] {
            qInfo().noquote() << where + QStringLiteral(" timeout");
            finish({TcpReply::NoAnswer, {}});
        });
        noAnswer.start(1000);
        if (!done.isReleased())
            co_await qCoro(&done, &SignalLatch::released);
        noAnswer.stop();
        QObject::disconnect(&socket, nullptr, &done, nullptr);
    } else {
        qInfo().noquote() << where + QStringLiteral(" error: ") + connectFailureText(connectEnd, socket);
        result = {TcpReply::Failed, {}};
    }

    if (!co_await closeSocket(&socket))
        qInfo().noquote() << QStringLiteral("Error during socket close or timeout: the close did not finish within 1 s");
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return result;
}

QCoro::Task<bool> sendTCPOneshot(QString ip, quint16 port, QByteArray bytes, QString label)
{
    co_return co_await sendTCPOneshot(std::move(ip), port, std::move(bytes), std::move(label), OneshotOptions{});
}

QCoro::Task<bool> sendTCPOneshot(QString ip, quint16 port, QByteArray bytes, QString label, OneshotOptions options)
{
    const QString where = QStringLiteral("tcp sendTCPOneshot%1 %2:%3")
                              .arg(label.isEmpty() ? QString() : QLatin1Char(' ') + label, ip)
                              .arg(port);
    if (ip == kDemoAddress) {
        qInfo().noquote() << where + QStringLiteral(": Skipping test IP");
        co_return false;
    }
    if (!isDeviceIpv4(ip)) {
        qInfo().noquote() << where + QStringLiteral(": Invalid IP address");
        co_return false;
    }
    qInfo().noquote() << where + QStringLiteral(": Attempting connection (timeout: %1ms)...").arg(options.connectTimeout.count());
    qInfo().noquote() << where + QStringLiteral(": Data to send: %1 bytes").arg(bytes.size());

    bool sent = false;
    QTcpSocket socket;
    reachDirectly(socket);
    socket.connectToHost(ip, port);
    const SocketWaitEnd connectEnd = co_await waitConnected(socket, options.connectTimeout);
    if (connectEnd != SocketWaitEnd::reached) {
        qInfo().noquote() << where + QStringLiteral(" error: ") + connectFailureText(connectEnd, socket);
    } else {
        qInfo().noquote() << where + QStringLiteral(": ✓ Connected successfully");
        if (options.noDelay)
            socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        qInfo().noquote() << where + QStringLiteral(": Sending %1 bytes...").arg(bytes.size());
        if (!co_await writeAll(socket, bytes)) {
            qInfo().noquote() << where + QStringLiteral(" error: ") + socket.errorString();
        } else {
            qInfo().noquote() << where + QStringLiteral(": ✓ Data flushed to socket buffer");
            const int waitMs = oneshotTransmitWaitMs(bytes.size());
            qInfo().noquote() << where + QStringLiteral(": Waiting %1ms for transmission...").arg(waitMs);
            co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
            qInfo().noquote() << where + QStringLiteral(": ✓ Sent %1 bytes successfully").arg(bytes.size());
            sent = true;
        }
    }
    if (!co_await closeSocket(&socket))
        qInfo().noquote() << where + QStringLiteral(": close did not finish within 1 s; socket aborted");
    co_return sent;
}

QCoro::Task<> sendTCPReported(QString ip, quint16 port, QByteArray bytes, std::chrono::milliseconds connectTimeout,
                              QString label)
{
    QTcpSocket socket;
    reachDirectly(socket);
    co_await sendTCPReportedOn(socket, std::move(ip), port, std::move(bytes), connectTimeout, std::move(label));
}

QCoro::Task<> sendTCPReportedOn(QTcpSocket &socket, QString ip, quint16 port, QByteArray bytes,
                                std::chrono::milliseconds connectTimeout, QString label)
{
    if (ip == kDemoAddress || !isDeviceIpv4(ip))
        throw KelzoException(label + QStringLiteral(": invalid ip ") + ip);
    if (bytes.isEmpty())
        throw KelzoException(label + QStringLiteral(": empty payload"));

    const QString where = QStringLiteral("%1 %2:%3").arg(label, ip).arg(port);
    socket.connectToHost(ip, port);
    QString failure;
    const SocketWaitEnd connectEnd = co_await waitConnected(socket, connectTimeout);
    if (connectEnd == SocketWaitEnd::timedOut) {
        failure = QStringLiteral("no connection within %1 ms").arg(connectTimeout.count());
    } else if (connectEnd != SocketWaitEnd::reached) {
        failure = connectFailureText(connectEnd, socket);
    } else if (socket.write(bytes) != bytes.size()) {
        failure = socket.errorString();
    } else {
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState) {
            const SocketWaitEnd written = co_await waitBytesWritten(socket, std::chrono::milliseconds(1000));
            if (written != SocketWaitEnd::reached)
                break;
        }
        if (socket.bytesToWrite() > 0)
            failure = QStringLiteral("the bytes could not be written: ") + socket.errorString();
    }
    if (!failure.isEmpty()) {
        qInfo().noquote() << where + QStringLiteral(" failed: ") + failure;
        socket.abort();
        throw KelzoException(label + QStringLiteral(": ") + failure);
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(15));
    if (!co_await closeSocket(&socket))
        qInfo().noquote() << where + QStringLiteral(": the close did not finish within 1 s; socket aborted");
    qInfo().noquote() << where + QStringLiteral(" sent %1 bytes").arg(bytes.size());
}

} // namespace kelzo
