#include "core/common/socket_wait.h"

#include <QAbstractSocket>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <algorithm>

namespace kelzo {

SocketWait::SocketWait(QAbstractSocket &socket, std::chrono::milliseconds timeout)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(SocketWaitEnd::timedOut); });
    connect(&socket, &QObject::destroyed, this, [this] { end(SocketWaitEnd::failed); });
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { end(SocketWaitEnd::failed); });
    connect(&socket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState now) {
        if (now == QAbstractSocket::UnconnectedState)
            end(SocketWaitEnd::failed);
    });
    m_timer.start(std::max(std::chrono::milliseconds(0), timeout));
}

void SocketWait::end(SocketWaitEnd end)
{
    if (m_ended)
        return;
    m_ended = true;
    m_end = end;
    m_timer.stop();
    Q_EMIT ended();
}

QCoro::Task<SocketWaitEnd> SocketWait::result()
{
    // Awaiting the signal of this object, which lives in the waiting frame:
    // the resume is queued to it, and goes with it if the frame ends first.
    if (!m_ended)
        co_await qCoro(this, &SocketWait::ended);
    co_return m_end;
}

QCoro::Task<SocketWaitEnd> waitConnected(QAbstractSocket &socket, std::chrono::milliseconds timeout,
                                         QAbstractSocket::SocketState *givenUpIn)
{
    const QPointer<QAbstractSocket> guard(&socket);
    const QAbstractSocket::SocketState state = socket.state();
    if (state == QAbstractSocket::ConnectedState)
        co_return SocketWaitEnd::reached;
    if (state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState)
        co_return SocketWaitEnd::failed;

    SocketWait wait(socket, timeout);
    QObject::connect(&socket, &QAbstractSocket::connected, &wait, [&wait] { wait.end(SocketWaitEnd::reached); });
    const SocketWaitEnd end = co_await wait.result();
    const bool pending = guard && guard->state() != QAbstractSocket::ConnectedState
                         && guard->state() != QAbstractSocket::UnconnectedState;
    if (end == SocketWaitEnd::timedOut && pending && givenUpIn)
        *givenUpIn = guard->state();
    if (end != SocketWaitEnd::reached && pending)
        guard->abort();
    co_return end;
}

QCoro::Task<SocketWaitEnd> waitClosed(QAbstractSocket &socket, std::chrono::milliseconds timeout)
{
    const QPointer<QAbstractSocket> guard(&socket);
    if (socket.state() == QAbstractSocket::UnconnectedState)
        co_return SocketWaitEnd::reached;

    // The wait ends when the socket is left unconnected (or fails, or goes):
    // unconnected or gone is the close reached.
    SocketWait wait(socket, timeout);
    const SocketWaitEnd end = co_await wait.result();
    const bool gone = !guard || guard->state() == QAbstractSocket::UnconnectedState;
    co_return gone ? SocketWaitEnd::reached : end;
}

QCoro::Task<SocketWaitEnd> waitBytesWritten(QAbstractSocket &socket, std::chrono::milliseconds timeout)
{
    if (socket.bytesToWrite() == 0)
        co_return SocketWaitEnd::reached;
    const QAbstractSocket::SocketState state = socket.state();
    // A socket that is closing still writes out what it holds.
    if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ClosingState)
        co_return SocketWaitEnd::failed;

    SocketWait wait(socket, timeout);
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &wait, [&wait] { wait.end(SocketWaitEnd::reached); });
    co_return co_await wait.result();
}

QCoro::Task<bool> closeSocket(QAbstractSocket *socket, std::chrono::milliseconds timeout)
{
    const QPointer<QAbstractSocket> guard(socket);
    const QAbstractSocket::SocketState state = socket->state();
    if (state == QAbstractSocket::UnconnectedState)
        co_return true;
    // A connect still pending has nothing to finish: it is given up at once.
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) {
        socket->abort();
        co_return true;
    }
    socket->disconnectFromHost();
    const SocketWaitEnd end = co_await waitClosed(*socket, timeout);
    if (end == SocketWaitEnd::reached)
        co_return true;
    if (guard)
        guard->abort();
    co_return false;
}

QString connectFailureText(SocketWaitEnd end, const QAbstractSocket &socket)
{
    if (end == SocketWaitEnd::timedOut)
        return QStringLiteral("Connection timed out");
    // No error of its own: the connect was given up (the socket aborted or gone).
    if (socket.error() == QAbstractSocket::UnknownSocketError || socket.errorString().isEmpty())
        return QStringLiteral("Connection given up before it was made");
    return socket.errorString();
}

} // namespace kelzo
