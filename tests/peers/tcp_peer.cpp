#include "peers/tcp_peer.h"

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
            if (m_behaviour == CloseAtOnce)
                socket->disconnectFromHost();
            else if (m_behaviour == GreetThenEcho)
                socket->write(m_greeting);
        }
    });
}

TcpPeer::~TcpPeer()
{
    for (QTcpSocket *socket : std::as_const(m_sockets)) {
        socket->disconnect(this);
        socket->abort();
    }
    m_server.close();
}

bool TcpPeer::listenOn(const QHostAddress &address, quint16 port)
{
    m_server.close();
    return m_server.listen(address, port);
}

quint16 TcpPeer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace kelzo::test
