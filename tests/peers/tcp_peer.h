#pragma once

// A loopback TCP peer for the socket helpers: it greets, echoes, stays silent
// or hangs up, and records what each connection sent.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::test {

class TcpPeer : public QObject
{
    Q_OBJECT
public:
    enum Behaviour { Silent, CloseAtOnce, Echo, GreetThenEcho };

    explicit TcpPeer(Behaviour behaviour, QByteArray greeting = QByteArray("hello"));
    ~TcpPeer() override;

    quint16 port() const { return m_server.serverPort(); }
    // Listens on `address` and `port` instead of the free loopback port it took.
    bool listenOn(const QHostAddress &address, quint16 port);
    // Everything received, all connections together.
    QByteArray received() const { return m_received; }
    int connections() const { return m_connections; }
    int closedConnections() const { return m_closed; }
    // A loopback port on which nothing listens.
    static quint16 closedPort();

private:
    Behaviour m_behaviour;
    QByteArray m_greeting;
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
    QByteArray m_received;
    int m_connections = 0;
    int m_closed = 0;
};

// A loopback listener whose accept queue is full: it never accepts, and a
// connect to it is never answered, as for a device switched off behind a
// router. One connection of its own fills the queue of a backlog of 0.
class FullAcceptQueue
{
public:
    FullAcceptQueue();
    ~FullAcceptQueue();
    FullAcceptQueue(const FullAcceptQueue &) = delete;
    FullAcceptQueue &operator=(const FullAcceptQueue &) = delete;

    quint16 port() const { return m_port; }
    // The queue was filled: a further connect gets no answer.
    bool isFull() const { return m_filler.state() == QAbstractSocket::ConnectedState; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_filler;
};

} // namespace kelzo::test
