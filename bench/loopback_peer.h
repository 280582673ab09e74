#pragma once

// Loopback peers for the benchmarks (a TCP peer that echoes what it reads, a
// UDP peer; both count the bytes and note when they read them), a host that
// runs a peer on a thread of its own, waits that turn the event loop until a
// condition holds, and the plain-socket round trip the command paths are
// measured against.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace kelzo::bench {

inline qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a peer has read, and when it last read, from any thread.
struct PeerCounters
{
    std::atomic<qint64> received{0};
    std::atomic<qint64> lastReadNs{0};

    void count(qsizetype bytes)
    {
        lastReadNs = steadyNowNs();
        received += bytes;
        // A peer on its own thread wakes the program's loop, which may be
        // waiting for these bytes.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    }
};

class LoopbackPeer
{
public:
    LoopbackPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray data = socket->readAll();
                    socket->write(data);
                    counters.count(data.size());
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    PeerCounters counters;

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
                counters.count(m_socket.receiveDatagram().data().size());
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    PeerCounters counters;

private:
    QUdpSocket m_socket;
};

// A peer on a thread of its own, as a device is a machine of its own: bytes
// arrive when that thread reads them, whatever the program's thread does
// meanwhile (such as repainting the button it was clicked on).
template <typename Peer>
class PeerOnOwnThread
{
public:
    PeerOnOwnThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] { m_peer = std::make_unique<Peer>(); },
                                  Qt::BlockingQueuedConnection);
    }
    ~PeerOnOwnThread()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_spin.reset();
                m_peer.reset();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_peer->port(); }
    const PeerCounters &counters() const { return m_peer->counters; }

    // While on, the peer's thread never sleeps in its loop (a zero-time timer
    // turns it over and over), as a device busy with other work stays awake:
    // set beside a round trip back to back, where neither side has slept.
    void keepAwake(bool on)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, on] {
                if (!on) {
                    m_spin.reset();
                } else if (!m_spin) {
                    m_spin = std::make_unique<QTimer>();
                    m_spin->setInterval(0);
                    m_spin->start();
                }
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<Peer> m_peer;
    std::unique_ptr<QTimer> m_spin;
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

// The average time from `press()` until the peer has read `bytes` more, in
// µs. Between two presses, untimed, the loop waits until `settled()` holds
// (the queue's pause after a send): asleep, as a user's press comes to a
// thread woken from a wait, or `awake`, which leaves the press's own cost.
template <typename Press, typename Settled>
double timePresses(benchmark::State &state, bool awake, const PeerCounters &peer, qint64 bytes, Press press,
                   Settled settled)
{
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = peer.received + bytes;
        const qint64 pressedNs = steadyNowNs();
        press();
        spinUntil([&] { return peer.received >= want; });
        nanos += peer.lastReadNs - pressedNs;
        state.PauseTiming();
        if (awake)
            busyUntil(settled);
        else
            spinUntil(settled);
        state.ResumeTiming();
    }
    return double(nanos) / 1000.0 / double(state.iterations());
}

// The loop idles for `ms`, as it does between two presses.
inline void idleFor(int ms)
{
    bool done = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&done] { done = true; });
    spinUntil([&] { return done; });
}

// A socket connected to the peer's port, without delay on small writes.
inline void connectClient(QTcpSocket &client, quint16 port)
{
    client.connectToHost(QStringLiteral("127.0.0.1"), port);
    spinUntil([&] { return client.state() == QAbstractSocket::ConnectedState; });
    client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

// One byte to an echo peer on its own thread and back by a plain socket:
// back to back, or after the loop has idled as long as the queue pauses
// after a persistent send (150 ms). A thread woken from such a wait pays for
// the wake-up and for caches gone cold, as a press does.
inline double loopbackRoundTripUs(benchmark::State &state, int idleMs)
{
    PeerOnOwnThread<LoopbackPeer> peer;
    QTcpSocket client;
    connectClient(client, peer.port());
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
