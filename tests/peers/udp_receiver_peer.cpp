/*
 * Binds one UDP socket and appends each datagram's payload to a public list while the event loop
 * runs.
 */
#include "peers/udp_receiver_peer.h"

#include <QNetworkDatagram>

namespace kelzo::test {

UdpReceiverPeer::UdpReceiverPeer(QHostAddress address, quint16 port)
{
    m_socket.bind(address, port);
    connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
        // Reads until empty, because readyRead is not emitted again while a datagram is left
        // unread.
        while (m_socket.hasPendingDatagrams())
            received.append(m_socket.receiveDatagram().data());
    });
}

} // namespace kelzo::test
