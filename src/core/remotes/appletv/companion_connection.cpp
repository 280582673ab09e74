/*
 * Opens one TCP socket, cuts what it reads into frames for the frame signal, and writes frames
 * out, sealed once keys are set. m_socket names the socket in use: every coroutine that waits
 * compares it or a guard afterwards, because a close or a deletion can happen during the wait.
 * Stream trouble goes through report(), which falls silent once the connection is closed or
 * disposed, while failures in connect() and send() are thrown to the caller. Encryption is
 * switched on between frames and then covers both directions.
 */
#include "core/remotes/appletv/companion_connection.h"

#include "core/common/lan_socket.h"
#include "core/common/socket_wait.h"
#include "core/remotes/remote_error.h"

#include <QUrl>
#include <chrono>
#include <utility>

namespace kelzo::appletv {

CompanionConnection::CompanionConnection(QString host, quint16 port, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_port(port)
{
}

CompanionConnection::~CompanionConnection()
{
    // The signals are cut before abort(), which could otherwise call onDisconnected() on an object
    // that is already being destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

bool CompanionConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<> CompanionConnection::connect()
{
    // A second call returns at once even while the first is still connecting, so returning does
    // not prove that the socket is open; isOpen() does.
    if (m_socket)
        co_return;
    m_closed = false;
    QPointer<CompanionConnection> self(this);
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    const QPointer<QTcpSocket> guard(socket);
    const QUrl where(QStringLiteral("tcp://%1:%2").arg(m_host).arg(m_port));
    // A TV given by name is dialled at the first of its addresses that takes
    // a connection; a name never found is told as such, by the status and by
    // every key alike.
    const std::chrono::milliseconds limit(kConnectTimeout_ms);
    const LanAddress found = co_await findLanAddress(m_host, m_port, limit);
    // Three things can change during the wait: this object is deleted, the socket is deleted, or
    // close() clears m_socket. self is tested first because reading m_socket needs a living
    // object.
    if (!self || !guard || m_socket != socket)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Companion connection closed while connecting"));
    if (!found.found()) {
        m_socket = nullptr;
        socket->deleteLater();
        throw remoteSocketError(found.socketError(), found.why, where);
    }
    socket->connectToHost(found.address, m_port);
    // A close meanwhile aborts the socket, which ends this wait at once.
    const SocketWaitEnd connectEnd = co_await waitConnected(*socket, connectTimeLeft(limit, found.spent));
    if (!self || !guard || m_socket != socket)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Companion connection closed while connecting"));
    if (connectEnd != SocketWaitEnd::reached || socket->state() != QAbstractSocket::ConnectedState) {
        // A wait that timed out, or a socket that names no particular error, is reported as a
        // time-out; otherwise the socket's own error, such as a refused connection, is kept.
        const QAbstractSocket::SocketError error =
            connectEnd == SocketWaitEnd::timedOut || socket->error() == QAbstractSocket::UnknownSocketError
                ? QAbstractSocket::SocketTimeoutError
                : socket->error();
        const QString text = connectFailureText(connectEnd, *socket);
        m_socket = nullptr;
        socket->abort();
        socket->deleteLater();
        throw remoteSocketError(error, text, where);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The slots are attached only now, so a failed attempt reaches the caller as one exception and
    // not also as a streamError.
    QObject::connect(socket, &QTcpSocket::readyRead, this, &CompanionConnection::onReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this, &CompanionConnection::onDisconnected);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        // The end of the stream is reported once, by onDisconnected.
        if (error != QAbstractSocket::RemoteHostClosedError && m_socket == socket)
            report(socket->errorString());
    });
    // Bytes that came with the connection.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

void CompanionConnection::send(CompanionFrameType type, const QByteArray &body)
{
    if (!isOpen())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Companion socket not connected"));
    // Taking the nonce, sealing and writing happen in one step, so frames
    // reach the wire in nonce order.
    m_socket->write(companionEncodeFrame(type, body, m_cipher.get()));
    m_socket->flush();
}

// Takes effect with the next send() and the next read. Bytes of an unfinished frame already in the
// reader will be opened with these keys once the frame is complete, so call it only when the peer
// has switched too.
void CompanionConnection::enableEncryption(const QByteArray &sendKey, const QByteArray &receiveKey)
{
    m_cipher = std::make_unique<Chacha20Layer>(sendKey, receiveKey);
}

void CompanionConnection::onReadyRead()
{
    if (m_closed || !m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    // The whole batch is decoded before the first frame is emitted. A slot that calls
    // enableEncryption() therefore changes only how later reads are decoded, not the items left in
    // this list.
    const QList<CompanionFrameReader::Item> items = m_reader.feed(bytes, m_cipher.get());
    QPointer<CompanionConnection> self(this);
    for (const CompanionFrameReader::Item &item : items) {
        if (!self || m_closed)
            return;
        if (item.frame) {
            Q_EMIT frameReceived(*item.frame);
            continue;
        }
        report(item.error);
        // Dropping the socket also cuts its signals, so a fatal error is not followed by
        // "Companion socket closed". self is tested again because a slot of streamError may have
        // deleted this object.
        if (item.fatal && self)
            dropSocket();
    }
}

void CompanionConnection::onDisconnected()
{
    if (!m_socket)
        return;
    // The socket is let go before the report, so a slot that asks isOpen() already gets false.
    dropSocket();
    if (!m_closed)
        report(QStringLiteral("Companion socket closed"));
}

void CompanionConnection::report(const QString &message)
{
    if (!m_closed && !m_disposed)
        Q_EMIT streamError(message);
}

void CompanionConnection::dropSocket()
{
    QTcpSocket *socket = m_socket.data();
    m_socket = nullptr;
    if (!socket)
        return;
    // This can run inside one of the socket's own signals, so the socket is deleted later and not
    // here.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

QCoro::Task<> CompanionConnection::close()
{
    // The flag and m_socket are set before the first wait: a connect() still waiting then finds
    // another m_socket and throws, and no further frame of a batch is emitted.
    m_closed = true;
    m_reader.clear();
    m_cipher.reset();
    QTcpSocket *socket = m_socket.data();
    m_socket = nullptr;
    if (!socket)
        co_return;
    socket->disconnect(this);
    QPointer<QTcpSocket> guard(socket);
    // A connect still pending ends at once; an open socket gets the close wait.
    co_await closeSocket(socket, std::chrono::milliseconds(kCloseTimeout_ms));
    // Past the wait only the guard is used, not a member, so the connection may be gone by then,
    // and its child socket with it.
    if (guard) {
        guard->abort();
        guard->deleteLater();
    }
}

QCoro::Task<> CompanionConnection::dispose()
{
    // connect() clears m_closed but not this flag, so report() stays silent for good.
    m_disposed = true;
    co_await close();
}

} // namespace kelzo::appletv
