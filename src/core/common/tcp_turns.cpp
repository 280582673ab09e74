#include "core/common/tcp_turns.h"

#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/common/socket_wait.h"
#include "core/common/tcp_sender.h"

#include <QTimer>

namespace kelzo {

TcpTurns::TcpTurns() : TcpTurns(std::make_unique<QTcpSocket>()) {}

TcpTurns::TcpTurns(std::unique_ptr<QTcpSocket> socket) : m_owned(std::move(socket)), m_socket(*m_owned) {}

TcpTurns::~TcpTurns()
{
    m_socket.abort();
}

QCoro::Task<std::optional<QString>> TcpTurns::connectTo(QString host, quint16 port, std::chrono::milliseconds timeout)
{
    // A name is dialled at the first of its addresses that takes a
    // connection, within the one time-out.
    QHostAddress dialled;
    std::chrono::milliseconds left = timeout;
    if (findsAddressFirst(m_socket, host)) {
        const LanAddress found = co_await findLanAddress(host, port, timeout);
        if (!found.found())
            co_return found.why;
        dialled = found.address;
        left = connectTimeLeft(timeout, found.spent);
    }
    // Ends at the connect, a refusal or another error, or the time-out: a
    // refused connect must not wait out the whole time.
    SignalLatch done;
    bool failed = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &done, [&] { done.release(); });
    QObject::connect(&m_socket, &QTcpSocket::connected, &done, [&] { done.release(); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &done, [&](QAbstractSocket::SocketError) {
        failed = true;
        done.release();
    });
    limit.start(left);
    if (dialled.isNull())
        m_socket.connectToHost(host, port);
    else
        m_socket.connectToHost(dialled, port);
    if (m_socket.state() != QAbstractSocket::ConnectedState && !done.isReleased())
        co_await qCoro(&done, &SignalLatch::released);
    QObject::disconnect(&m_socket, nullptr, &done, nullptr);
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        co_return std::nullopt;
    const QString why = failed && !m_socket.errorString().isEmpty() ? m_socket.errorString()
                                                                     : QStringLiteral("no connection within %1 ms").arg(timeout.count());
    m_socket.abort();
    co_return why;
}

bool TcpTurns::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<TcpTurns::Turn> TcpTurns::exchange(QByteArray bytes, Rule rule)
{
    Turn turn;
    if (!isConnected()) {
        turn.end = End::closed;
        co_return turn;
    }
    if (rule.dropEarlier)
        m_socket.readAll();
    if (!bytes.isEmpty() && m_socket.write(bytes) != bytes.size()) {
        turn.end = End::failed;
        turn.error = m_socket.errorString();
        co_return turn;
    }
    m_socket.flush();

    SignalLatch done;
    const auto finish = [&](End end) {
        if (done.isReleased())
            return;
        turn.end = end;
        done.release();
    };
    QTimer planned;
    planned.setSingleShot(true);
    QTimer silence;
    silence.setSingleShot(true);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&planned, &QTimer::timeout, &done, [&] { finish(End::ended); });
    QObject::connect(&silence, &QTimer::timeout, &done, [&] {
        if (!turn.sawData())
            finish(End::silent);
    });
    QObject::connect(&limit, &QTimer::timeout, &done, [&] { finish(End::outOfTime); });

    const auto onData = [&] {
        const QByteArray chunk = m_socket.readAll();
        if (chunk.isEmpty() || done.isReleased())
            return;
        turn.received += chunk;
        silence.stop();
        const std::optional<std::chrono::milliseconds> plan = rule.onRead ? rule.onRead(chunk, turn.received) : std::nullopt;
        if (!plan)
            return;
        if (plan->count() <= 0) {
            finish(End::ended);
            return;
        }
        if (rule.latestPlanWins || !planned.isActive() || planned.remainingTime() > plan->count())
            planned.start(*plan);
    };
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &done, onData);
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &done, [&] {
        onData();
        finish(End::closed);
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &done, [&](QAbstractSocket::SocketError error) {
        onData();
        if (error == QAbstractSocket::RemoteHostClosedError) {
            finish(End::closed);
            return;
        }
        turn.error = m_socket.errorString();
        finish(End::failed);
    });
    silence.start(rule.firstReply);
    limit.start(rule.limit);
    if (m_socket.bytesAvailable() > 0)
        onData();
    if (!done.isReleased())
        co_await qCoro(&done, &SignalLatch::released);
    QObject::disconnect(&m_socket, nullptr, &done, nullptr);
    co_return turn;
}

QCoro::Task<bool> TcpTurns::close()
{
    co_return co_await closeSocket(&m_socket);
}

void TcpTurns::abort()
{
    m_socket.abort();
}

} // namespace kelzo
