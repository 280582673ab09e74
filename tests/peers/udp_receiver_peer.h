#pragma once

// Records every datagram that reaches its port, with the port it came to.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace kelzo::test {

class UdpReceiverPeer : public QObject
{
public:
    // Port 0 picks a free one.
    explicit UdpReceiverPeer(QHostAddress address = QHostAddress::LocalHost, quint16 port = 0);
    bool isBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    quint16 port() const { return m_socket.localPort(); }
    QList<QByteArray> received;

private:
    QUdpSocket m_socket;
};

} // namespace kelzo::test
