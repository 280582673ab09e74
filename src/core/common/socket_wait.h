#pragma once

// The program's one wait on a socket. A wait ends on the first of: the step
// it waits for, the socket's error, the socket left unconnected (an abort) or
// destroyed, and its time-out. The waiting coroutine resumes from the event
// loop, never inside a signal of the socket or of a timer, and the wait
// leaves nothing behind: its timer and its connections end with it.
//
// To end a wait in flight from elsewhere, abort (or delete) the socket: the
// wait ends at once as failed.
#include <QAbstractSocket>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>


namespace kelzo {

enum class SocketWaitEnd { reached, failed, timedOut };

// Waits for a connect begun by connectToHost. A connect that failed or ran
// out is given up: the socket is left unconnected, so nothing of it is still
// pending when the wait has ended. `givenUpIn`, when given, is told the state
// a connect that ran out was in (a look-up, or a handshake).
QCoro::Task<SocketWaitEnd> waitConnected(QAbstractSocket &socket, std::chrono::milliseconds timeout,
                                         QAbstractSocket::SocketState *givenUpIn = nullptr);

// Waits for a close begun by disconnectFromHost to leave the socket
// unconnected; reached at once for a socket that is unconnected or gone.
QCoro::Task<SocketWaitEnd> waitClosed(QAbstractSocket &socket, std::chrono::milliseconds timeout);

// Waits for the socket to hand the system some of the bytes it holds (its
// bytesWritten); reached at once when it holds none, failed when it is not
// connected or fails meanwhile.
QCoro::Task<SocketWaitEnd> waitBytesWritten(QAbstractSocket &socket, std::chrono::milliseconds timeout);

// Closes a socket, giving it at most `timeout` to finish; a connect still
// pending is given up at once, and a close that hangs or fails is abandoned
// (the socket is aborted). Returns false when it had to be abandoned.
QCoro::Task<bool> closeSocket(QAbstractSocket *socket,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

// Why a connect wait did not reach the peer: "Connection timed out" for one
// never answered, else the socket's own words ("Connection refused", ...).
QString connectFailureText(SocketWaitEnd end, const QAbstractSocket &socket);

// The clock and the single end of a wait, for a step the functions above do
// not cover (a TLS handshake, the first bytes): connect the step's signals to
// end(), start it, and await result(). The wait fails on the socket's error,
// when it is left unconnected and when it is destroyed; it lives in the
// waiting frame.
class SocketWait : public QObject
{
    Q_OBJECT
public:
    SocketWait(QAbstractSocket &socket, std::chrono::milliseconds timeout);

    // Only the first end counts.
    void end(SocketWaitEnd end);
    QCoro::Task<SocketWaitEnd> result();

Q_SIGNALS:
    void ended();

private:
    QTimer m_timer;
    bool m_ended = false;
    SocketWaitEnd m_end = SocketWaitEnd::timedOut;
};

} // namespace kelzo
