#include "core/tools/network_scanner/socket_deadline.h"

#include "core/tools/network_scanner/scan_abort.h"

#include <QCoro/QCoroSignal>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace kelzo::scanner {

namespace {

// Settles once, with the first outcome: the step's own signal, a socket error
// or the deadline.
class Outcome : public QObject
{
    Q_OBJECT
public:
    Outcome(int timeout_ms, const ScanAbort *abort)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { settle(false); });
        m_timer.start(std::max(0, timeout_ms));
        if (abort) {
            if (abort->fired())
                settle(false);
            else
                QObject::connect(abort, &ScanAbort::aborted, this, [this] { settle(false); });
        }
    }

    void settle(bool ok)
    {
        if (m_done)
            return;
        m_done = true;
        m_ok = ok;
        m_timer.stop();
        Q_EMIT settled();
    }

    bool done() const { return m_done; }

    QCoro::Task<bool> result()
    {
        if (!m_done)
            co_await qCoro(this, &Outcome::settled);
        co_return m_ok;
    }

Q_SIGNALS:
    void settled();

private:
    QTimer m_timer;
    bool m_done = false;
    bool m_ok = false;
};

} // namespace

QCoro::Task<bool> SocketDeadline::connect(QTcpSocket &socket, QString host, quint16 port, int timeout_ms,
                                          const ScanAbort *abort)
{
    Outcome outcome(timeout_ms, abort);
    if (outcome.done())
        co_return false;
    QObject::connect(&socket, &QTcpSocket::connected, &outcome, [&outcome] { outcome.settle(true); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &outcome, [&outcome] { outcome.settle(false); });
    socket.connectToHost(host, port);
    const bool ok = co_await outcome.result();
    co_return ok && socket.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<bool> SocketDeadline::connectEncrypted(QSslSocket &socket, QString host, quint16 port, int timeout_ms,
                                                   const ScanAbort *abort)
{
    Outcome outcome(timeout_ms, abort);
    if (outcome.done())
        co_return false;
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    QObject::connect(&socket, &QSslSocket::encrypted, &outcome, [&outcome] { outcome.settle(true); });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &outcome, [&outcome] { outcome.settle(false); });
    socket.connectToHostEncrypted(host, port);
    co_return co_await outcome.result();
}

QCoro::Task<bool> SocketDeadline::readable(QAbstractSocket &socket, int timeout_ms, const ScanAbort *abort)
{
    if (socket.bytesAvailable() > 0)
        co_return true;
    Outcome outcome(timeout_ms, abort);
    QObject::connect(&socket, &QAbstractSocket::readyRead, &outcome, [&outcome] { outcome.settle(true); });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &outcome, [&outcome] { outcome.settle(false); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &outcome, [&outcome] { outcome.settle(false); });
    co_await outcome.result();
    co_return socket.bytesAvailable() > 0;
}

} // namespace kelzo::scanner

#include "socket_deadline.moc"
