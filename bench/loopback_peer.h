#pragma once

// Loopback peers for the benchmarks (a TCP peer that echoes what it reads, a
// UDP peer; both count the bytes), waits that turn the event loop until a
// condition holds, and the plain-socket round trip the command paths are
// measured against.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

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

class UdpPeer
{
public:
    UdpPeer()
    {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] {
            while (m_socket.hasPendingDatagrams())
                received += m_socket.receiveDatagram().data().size();
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    qint64 received = 0;

private:
    QUdpSocket m_socket;
};

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The same without ever sleeping in the loop: the thread stays awake and its
// caches warm, as in a program busy with other work.
template <typename Done>
void busyUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The loop idles for `ms`, as it does between two presses.
inline void idleFor(int ms)
{
    bool done = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&done] { done = true; });
    spinUntil([&] { return done; });
}

// One byte to an echo peer and back by a plain socket: back to back, or
// after the loop has idled as long as the queue pauses after a persistent
// send (150 ms). A thread woken from such a wait pays for the wake-up and for
// caches gone cold, as a press does.
inline double loopbackRoundTripUs(benchmark::State &state, int idleMs)
{
    LoopbackPeer peer;
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; });
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    qint64 echoed = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { echoed += client.readAll().size(); });
    QElapsedTimer total;
    qint64 nanos = 0;
    for (auto _ : state) {
        if (idleMs > 0) {
            state.PauseTiming();
            idleFor(idleMs);
            state.ResumeTiming();
        }
        const qint64 want = echoed + 1;
        total.start();
        client.write("x");
        client.flush();
        spinUntil([&] { return echoed >= want; });
        nanos += total.nsecsElapsed();
    }
    return double(nanos) / 1000.0 / double(state.iterations());
}

} // namespace kelzo::bench
