/*
 * Puts a QTcpServer behind the LineListener interface: calls are forwarded to it, and its signals
 * come out as the listener's own.
 */
#include "core/devices/framework/tcp_line_listener.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo {

// The server is a child of this object and is deleted with it.
TcpLineListener::TcpLineListener(QObject *parent) : LineListener(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LineListener::newConnection);
    connect(m_server, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError) { Q_EMIT acceptError(m_server->errorString()); });
}

TcpLineListener::~TcpLineListener() = default;

bool TcpLineListener::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

void TcpLineListener::close()
{
    m_server->close();
}

bool TcpLineListener::isListening() const
{
    return m_server->isListening();
}

QHostAddress TcpLineListener::serverAddress() const
{
    return m_server->serverAddress();
}

quint16 TcpLineListener::serverPort() const
{
    return m_server->serverPort();
}

QString TcpLineListener::errorString() const
{
    return m_server->errorString();
}

// Null when no connection waits. The socket is the server's child, so it goes with the listener
// unless it is given another parent.
QTcpSocket *TcpLineListener::nextPendingConnection()
{
    return m_server->nextPendingConnection();
}

} // namespace kelzo
