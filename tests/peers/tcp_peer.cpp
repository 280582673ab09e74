/*
 * Runs real loopback sockets in the test's own thread. TcpPeer works from Qt signals: a new
 * connection is counted, kept in a list and wired up, and what it sends goes into one shared
 * buffer, so the records only move while the event loop runs. FullAcceptQueue uses a plain POSIX
 * socket instead, because a QTcpServer would accept the connection and empty the queue.
 */
#include "peers/tcp_peer.h"

#include "support/wait_task.h"

#include <QFile>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelzo::test {

TcpPeer::TcpPeer(Behaviour behaviour, QByteArray greeting) : m_behaviour(behaviour), m_greeting(std::move(greeting))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray data = socket->readAll();
                m_received += data;
                if (m_behaviour == Echo || m_behaviour == GreetThenEcho)
                    socket->write(data);
            });
            // Comes after the signals are connected, so that a disconnect that happens right
            // inside disconnectFromHost() is still counted in m_closed.
            if (m_behaviour == CloseAtOnce)
                socket->disconnectFromHost();
            else if (m_behaviour == GreetThenEcho)
                socket->write(m_greeting);
        }
    });
}

TcpPeer::~TcpPeer()
{
    // The sockets are children of m_server; the list only borrows them. Cutting the signals first
    // keeps abort() from calling back into a peer that is being destroyed.
    for (QTcpSocket *socket : std::as_const(m_sockets)) {
        socket->disconnect(this);
        socket->abort();
    }
    m_server.close();
}

bool TcpPeer::listenOn(const QHostAddress &address, quint16 port)
{
    // A QTcpServer that already listens refuses another listen(), so the constructor's port is
    // given up first. If the new one fails, the peer listens nowhere and port() is 0.
    m_server.close();
    return m_server.listen(address, port);
}

// The port is taken below the range the system hands out to listeners on
// port 0 and to outgoing connections: a port freed from that range can be
// given, a moment later, to another test program's server (which answers and
// closes) or be the local end of the very connection that dials it.
quint16 TcpPeer::closedPort()
{
    // Used when the range cannot be read or parsed. The file holds two numbers; "32768 60999"
    // gives 32768.
    quint32 low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        bool ok = false;
        const quint32 read = bounds.value(0).toUInt(&ok);
        if (ok)
            low = read;
    }
    constexpr quint32 kLowest = 10000;
    for (int attempt = 0; low > kLowest + 1000 && attempt < 100; ++attempt) {
        // bounded() excludes its upper end: with low = 32768 the ports drawn are 10000 to 32767.
        // The probe's destructor frees the port on return.
        const auto port = quint16(kLowest + QRandomGenerator::global()->bounded(low - kLowest));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

FullAcceptQueue::FullAcceptQueue()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_fd, 0) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return;
    // Stays 0 when a step above failed; the filler then never connects and isFull() is false.
    m_port = ntohs(address.sin_port);
    m_filler.connectToHost(QHostAddress::LocalHost, m_port);
    // The kernel completes the handshake without an accept(), so the filler counts as connected
    // while it occupies the queue.
    m_filler.waitForConnected(kPeerWait_ms);
}

FullAcceptQueue::~FullAcceptQueue()
{
    m_filler.abort();
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace kelzo::test
