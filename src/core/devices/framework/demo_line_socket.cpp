/*
 * Replaces the network side of a socket with direct calls to the demo endpoint, while the socket
 * state decides what may still happen. An outgoing socket asks lineOpened() whether it may
 * connect, then passes writes to lineReceived() and queues the answers through deliver(). An
 * incoming one starts out connected without an endpoint and holds its bytes until
 * takenBySession(). Queued steps check the state again when they run, because the session may have
 * closed or destroyed the socket in between.
 */
#include "core/devices/framework/demo_line_socket.h"

#include <QHostAddress>
#include <QPointer>
#include <utility>

namespace kelzo {

DemoLineSocket::DemoLineSocket(std::weak_ptr<DemoEndpoint> demo, QObject *parent)
    : QTcpSocket(parent), m_demo(std::move(demo))
{
}

DemoLineSocket::~DemoLineSocket()
{
    // The base's own teardown would look for a network connection there is none of.
    setSocketState(UnconnectedState);
}

void DemoLineSocket::connectToHost(const QString &host, quint16 port, OpenMode mode, NetworkLayerProtocol)
{
    if (state() != UnconnectedState)
        return;
    m_line = {host, port};
    m_incoming.clear();
    setPeerName(host);
    setPeerPort(port);
    setSocketState(ConnectingState);
    Q_EMIT stateChanged(ConnectingState);
    // As a network socket, the outcome comes from the event loop.
    QPointer<DemoLineSocket> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self, mode] {
            // A disconnectFromHost() before this turn has already left the connecting state, so
            // the pending attempt ends here without asking the demo.
            if (!self || state() != ConnectingState)
                return;
            const std::shared_ptr<DemoEndpoint> demo = m_demo.lock();
            // No greeting means refusal, also when the demo is gone; an empty greeting still means
            // the line was accepted.
            const std::optional<QByteArray> greeting = demo ? demo->lineOpened(m_line) : std::nullopt;
            if (!greeting) {
                refuse();
                return;
            }
            becomeConnected(mode);
            Q_EMIT connected();
            // A slot on connected() may have deleted the socket, so it is checked before the
            // greeting is queued.
            if (self && !greeting->isEmpty())
                deliver(*greeting);
        },
        Qt::QueuedConnection);
}

DemoLineSocket *DemoLineSocket::incoming(const QString &from, const QByteArray &bytes, QObject *parent)
{
    auto *socket = new DemoLineSocket(std::weak_ptr<DemoEndpoint>(), parent);
    socket->m_accepted = true;
    socket->m_line = {from, 0};
    socket->setPeerName(from);
    socket->setPeerAddress(QHostAddress(from));
    socket->becomeConnected(ReadWrite);
    socket->m_unsent = bytes;
    return socket;
}

// Queues the bytes first and the close second. Qt runs them in that order, and the reverse would
// lose the bytes, since deliver() drops what arrives on a socket no longer connected.
void DemoLineSocket::takenBySession()
{
    if (!m_accepted)
        return;
    if (!m_unsent.isEmpty())
        deliver(std::exchange(m_unsent, QByteArray()));
    QPointer<DemoLineSocket> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self] {
            if (self)
                peerClosed();
        },
        Qt::QueuedConnection);
}

void DemoLineSocket::peerClosed()
{
    if (state() != ConnectedState)
        return;
    // What came before the close stays to be read, as on a network socket.
    setSocketState(UnconnectedState);
    Q_EMIT stateChanged(UnconnectedState);
    Q_EMIT readChannelFinished();
    Q_EMIT disconnected();
}

void DemoLineSocket::becomeConnected(OpenMode mode)
{
    // Unbuffered keeps QIODevice from reading ahead into its own buffer, so received bytes wait in
    // m_incoming until readData() takes them.
    QIODevice::open(mode | QIODevice::Unbuffered);
    setSocketState(ConnectedState);
    Q_EMIT stateChanged(ConnectedState);
}

void DemoLineSocket::refuse()
{
    // State and error are set before the signals, so that a slot asking the socket for them sees
    // the refusal.
    setSocketState(UnconnectedState);
    setSocketError(ConnectionRefusedError);
    setErrorString(QStringLiteral("The demo device has no command line at %1:%2").arg(m_line.host).arg(m_line.port));
    Q_EMIT stateChanged(UnconnectedState);
    Q_EMIT errorOccurred(ConnectionRefusedError);
}

void DemoLineSocket::disconnectFromHost()
{
    if (state() == UnconnectedState)
        return;
    // Noted before the state is overwritten: giving up an unfinished attempt emits stateChanged()
    // but not disconnected().
    const bool wasConnected = state() == ConnectedState;
    setSocketState(UnconnectedState);
    // Unlike peerClosed(), closing from this side discards unread bytes.
    m_incoming.clear();
    if (isOpen())
        QIODevice::close();
    Q_EMIT stateChanged(UnconnectedState);
    if (wasConnected)
        Q_EMIT disconnected();
}

qint64 DemoLineSocket::bytesAvailable() const
{
    return m_incoming.size() + QIODevice::bytesAvailable();
}

qint64 DemoLineSocket::readData(char *data, qint64 maxSize)
{
    // With 10 bytes waiting and room for 4, this copies 4 and keeps 6; with none waiting it
    // returns 0.
    const qint64 count = std::min<qint64>(maxSize, m_incoming.size());
    std::copy_n(m_incoming.constData(), count, data);
    m_incoming.remove(0, count);
    return count;
}

qint64 DemoLineSocket::writeData(const char *data, qint64 size)
{
    if (state() != ConnectedState)
        return -1;
    const std::shared_ptr<DemoEndpoint> demo = m_demo.lock();
    // An incoming socket has no endpoint, so its writes count as done and are dropped; on an
    // outgoing one a vanished demo is a write error.
    if (!demo)
        return m_accepted ? size : -1;
    const QByteArray answer = demo->lineReceived(m_line, QByteArray(data, size));
    QPointer<DemoLineSocket> self(this);
    // Queued ahead of the answer, so the session hears that its write went out before it hears of
    // the reply.
    QMetaObject::invokeMethod(
        this,
        [this, self, size] {
            if (self && state() == ConnectedState)
                Q_EMIT bytesWritten(size);
        },
        Qt::QueuedConnection);
    if (!answer.isEmpty())
        deliver(answer);
    return size;
}

void DemoLineSocket::deliver(const QByteArray &bytes)
{
    // Read on a later turn of the loop, never inside the write that caused it.
    QPointer<DemoLineSocket> self(this);
    QMetaObject::invokeMethod(
        this,
        [this, self, bytes] {
            if (!self || state() != ConnectedState)
                return;
            m_incoming += bytes;
            Q_EMIT readyRead();
        },
        Qt::QueuedConnection);
}

} // namespace kelzo
