#pragma once

// Loopback for tests that start servers of their own or point commands at
// the fake peers.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo::test {

// The address the fake peers listen on.
inline const QString kLoopbackIp = QStringLiteral("127.0.0.1");

// A TCP port on loopback that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A loopback TCP port that refuses connections for as long as this lives:
// bound without listening and without sharing, so no other program can take
// it between the lookup and the connect, as it could a port found free and
// let go.
class RefusingPort
{
public:
    RefusingPort() { m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    quint16 port() const { return m_socket.localPort(); }
    bool isHeld() const { return m_socket.state() == QAbstractSocket::BoundState; }

private:
    QTcpSocket m_socket;
};

} // namespace kelzo::test
