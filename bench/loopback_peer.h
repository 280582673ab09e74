#pragma once

// A loopback TCP peer for the benchmarks: echoes what it reads and counts the
// bytes; and a wait that turns the event loop until a condition holds.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::bench {

class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray data = socket->readAll();
                    received += data.size();
                    socket->write(data);
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    qint64 received = 0;

private:
    QTcpServer m_server;
};

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace kelzo::bench
