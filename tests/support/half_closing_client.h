#pragma once

// Clients that leave a connection the ways scripts and agents do: one that
// sends a whole request and then shuts its sending side (as
// `printf … | nc -N` does) and keeps what comes back until the server
// closes, and a reset in place of a close.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <sys/socket.h>

namespace kelzo::test {

class HalfClosingClient
{
public:
    // From `from` when given: a loopback address of its own (127.0.0.x).
    HalfClosingClient(quint16 port, QByteArray request, const QHostAddress &from = QHostAddress())
    {
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [this, request] {
            socket.write(request);
            endWhenSent();
        });
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [this] { endWhenSent(); });
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Status lines received: the server answers in HTTP/1.1 whatever was asked.
    int responses() const { return int(received.count("HTTP/1.1 ")); }

    QTcpSocket socket;
    QByteArray received;
    // The whole request went to the system and the sending side is shut.
    bool ended = false;
    bool closed = false;

private:
    void endWhenSent()
    {
        if (ended || socket.bytesToWrite() > 0)
            return;
        ended = true;
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    }
};

// Drops the connection with a reset, as a client that is killed, or that
// closes with input it did not read, does.
inline void resetConnection(QTcpSocket &socket)
{
    const linger reset{1, 0};
    ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket.abort();
}

} // namespace kelzo::test
