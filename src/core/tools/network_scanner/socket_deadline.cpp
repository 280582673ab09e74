#include "core/tools/network_scanner/socket_deadline.h"

#include "core/common/socket_wait.h"
#include "core/tools/network_scanner/scan_abort.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace kelzo::scanner {

namespace {

// An abort that fires ends the step as a time-out.
void endOnAbort(SocketWait &wait, const ScanAbort *abort)
{
    if (!abort)
        return;
    if (abort->fired())
        wait.end(SocketWaitEnd::timedOut);
    else
        QObject::connect(abort, &ScanAbort::aborted, &wait, [&wait] { wait.end(SocketWaitEnd::timedOut); });
}

} // namespace

QCoro::Task<bool> SocketDeadline::connect(QTcpSocket &socket, QString host, quint16 port, int timeout_ms,
                                          const ScanAbort *abort)
{
    if (abort && abort->fired())
        co_return false;
    // An abort gives the connect up, which ends the wait at once.
    QObject whileWaiting;
    if (abort)
        QObject::connect(abort, &ScanAbort::aborted, &whileWaiting, [&socket] { socket.abort(); });
    socket.connectToHost(host, port);
    const SocketWaitEnd end = co_await waitConnected(socket, std::chrono::milliseconds(timeout_ms));
    co_return end == SocketWaitEnd::reached && socket.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<bool> SocketDeadline::connectEncrypted(QSslSocket &socket, QString host, quint16 port, int timeout_ms,
                                                   const ScanAbort *abort)
{
    if (abort && abort->fired())
        co_return false;
    SocketWait wait(socket, std::chrono::milliseconds(timeout_ms));
    endOnAbort(wait, abort);
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    QObject::connect(&socket, &QSslSocket::encrypted, &wait, [&wait] { wait.end(SocketWaitEnd::reached); });
    socket.connectToHostEncrypted(host, port);
    const SocketWaitEnd end = co_await wait.result();
    co_return end == SocketWaitEnd::reached;
}

QCoro::Task<bool> SocketDeadline::readable(QAbstractSocket &socket, int timeout_ms, const ScanAbort *abort)
{
    if (socket.bytesAvailable() > 0)
        co_return true;
    SocketWait wait(socket, std::chrono::milliseconds(timeout_ms));
    endOnAbort(wait, abort);
    QObject::connect(&socket, &QAbstractSocket::readyRead, &wait, [&wait] { wait.end(SocketWaitEnd::reached); });
    co_await wait.result();
    co_return socket.bytesAvailable() > 0;
}

} // namespace kelzo::scanner
