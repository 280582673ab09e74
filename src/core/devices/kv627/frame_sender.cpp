/*
 * Sends one payload to a unit over a fresh TCP connection and closes it again without reading an
 * answer. Bad input, a failed connection or an incomplete write throws KelzoException, so a normal
 * return means the bytes were handed to the system.
 */
#include "core/devices/kv627/frame_sender.h"

#include "core/common/tcp_sender.h"
#include "core/common/value_helpers.h"
#include "core/data/device_item.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTcpSocket>

namespace kelzo::kv627 {

QCoro::Task<> sendTCP627(QString ip, quint16 port, QByteArray payload, QString caller, std::chrono::milliseconds connectTimeout)
{
    if (ip == kDemoAddress || !checkIp(ip))
        throw KelzoException(QStringLiteral("sendTCP627: invalid ip ") + ip);
    if (payload.isEmpty())
        throw KelzoException(QStringLiteral("sendTCP627: empty payload"));

    const QString where = QStringLiteral("KV627: sendTCP627 %1 %2:%3").arg(caller, ip).arg(port);
    QTcpSocket socket;
    socket.connectToHost(ip, port);
    QString failure;
    if (!co_await qCoro(socket).waitForConnected(connectTimeout)) {
        // A socket back in the unconnected state was refused or failed and has its own error text;
        // otherwise the time ran out.
        failure = socket.state() == QAbstractSocket::UnconnectedState ? socket.errorString()
                                                                      : QStringLiteral("no connection within %1 ms").arg(connectTimeout.count());
    } else if (socket.write(payload) != payload.size()) {
        failure = socket.errorString();
    } else {
        // write() may only have buffered the bytes. Each wait lasts up to a second, and whatever
        // is left afterwards counts as a failure.
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
            if (!co_await qCoro(socket).waitForBytesWritten(std::chrono::milliseconds(1000)))
                break;
        if (socket.bytesToWrite() > 0)
            failure = QStringLiteral("the frame could not be written: ") + socket.errorString();
    }
    if (!failure.isEmpty()) {
        qInfo().noquote() << where + QStringLiteral(" failed: ") + failure;
        socket.abort();
        throw KelzoException(QStringLiteral("sendTCP627: ") + failure);
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(15));
    // A slow close is logged, not thrown, as the payload is already out.
    if (!co_await closeSocket(&socket))
        qInfo().noquote() << where + QStringLiteral(": the close did not finish within 1 s; socket aborted");
    qInfo().noquote() << where + QStringLiteral(" sent %1 bytes").arg(payload.size());
}

} // namespace kelzo::kv627
