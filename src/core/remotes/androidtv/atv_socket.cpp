/*
 * Opens the TLS connection and turns its byte stream into messages for one of two kinds of reader.
 * Incoming bytes go from onReadyRead() through the frame reader and then either into the queue,
 * where next() fetches them, or out as signals once deliverBySignal() was called. m_ended marks
 * the end for all methods: finish() sets it when the stream ends or fails and announces it,
 * close() sets it silently. A coroutine waiting in next() is woken through m_waiter in each of
 * these cases.
 */
#include "core/remotes/androidtv/atv_socket.h"

#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/common/socket_wait.h"
#include "core/remotes/remote_error.h"

#include <QCoro/QCoroSignal>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrl>
#include <chrono>

namespace kelzo::androidtv {

// The signals are cut first, since abort() can emit disconnected, whose handler would then run on
// an object being destroyed.
AtvSocket::~AtvSocket()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

// The arguments are taken by value because the coroutine outlives the call expression and
// references could dangle. The coroutine owns the new object until it returns it, so every throw
// below also destroys the socket.
QCoro::Task<std::unique_ptr<AtvSocket>> AtvSocket::open(QString host, quint16 port, QString certPem, QString keyPem,
                                                         TlsPin pin, int connectTimeout_ms,
                                                         std::function<void(AtvSocket *)> opening)
{
    std::unique_ptr<AtvSocket> self(new AtvSocket());
    auto *socket = new QSslSocket(self.get());
    self->m_socket = socket;
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certPem.toLatin1()));
    configuration.setPrivateKey(QSslKey(keyPem.toLatin1(), QSsl::Rsa));
    socket->setSslConfiguration(configuration);
    // Shared, because the callback moves away inside the pin and may be kept longer than this
    // coroutine runs.
    auto refusal = std::make_shared<QString>();
    pin.onRefused = [refusal](const QString &reason) { *refusal = reason; };
    installTofuTrust(socket, std::move(pin));
    if (opening)
        opening(self.get());

    // A set given by name is dialled at the first of its addresses that takes a connection.
    const std::chrono::milliseconds limit(connectTimeout_ms);
    const LanAddress found = co_await findLanAddress(host, port, limit);
    // close() may have run during the wait and scheduled the socket for deletion, so this check
    // comes before any further use of the raw pointer. The same holds after the second wait.
    if (!self->m_socket || self->m_ended)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Android TV connection closed while it was opening"));
    if (!found.found())
        throw remoteSocketError(found.socketError(), found.why, QUrl(QStringLiteral("tls://%1:%2").arg(host).arg(port)));
    // The state at the moment the wait ends tells below how far the connection got. The wait has
    // its own block, so that its connections, whose lambdas refer to locals, go away with it.
    QAbstractSocket::SocketState givenUpIn = QAbstractSocket::UnconnectedState;
    SocketWaitEnd end = SocketWaitEnd::failed;
    {
        // Ends on the handshake done, the socket's error, its close (close()
        // aborts it) and the time-out.
        SocketWait wait(*socket, connectTimeLeft(limit, found.spent));
        QObject::connect(socket, &QSslSocket::encrypted, &wait, [&wait] { wait.end(SocketWaitEnd::reached); });
        QObject::connect(&wait, &SocketWait::ended, socket, [&givenUpIn, socket] { givenUpIn = socket->state(); });
        // Dials the address found but passes the host as the peer name, so TLS still works with
        // the name the caller gave.
        socket->connectToHostEncrypted(found.address.toString(), port, host);
        end = co_await wait.result();
    }
    if (!self->m_socket || self->m_ended)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Android TV connection closed while it was opening"));
    // Connected but timed out means TCP was up and only the handshake stayed unanswered, which
    // gets a message of its own.
    if (end == SocketWaitEnd::timedOut && givenUpIn == QAbstractSocket::ConnectedState) {
        socket->abort();
        throw RemoteError(RemoteErrorKind::socket,
                          QStringLiteral("Android TV took the connection, but no reply came to the TLS handshake"));
    }
    if (end != SocketWaitEnd::reached || !socket->isEncrypted()) {
        QAbstractSocket::SocketError error = socket->error();
        // A time-out leaves no useful error on the socket, so one is chosen from the recorded
        // state: still looking up the host gives HostNotFoundError, still connecting gives
        // SocketTimeoutError.
        if (end == SocketWaitEnd::timedOut || error == QAbstractSocket::UnknownSocketError)
            error = givenUpIn == QAbstractSocket::HostLookupState ? QAbstractSocket::HostNotFoundError
                                                                   : QAbstractSocket::SocketTimeoutError;
        const QString text = end == SocketWaitEnd::timedOut ? QString() : socket->errorString();
        socket->abort();
        // A refused certificate also shows up as a failed handshake, so the recorded reason goes
        // before the general socket error.
        if (!refusal->isEmpty())
            throw RemoteError(RemoteErrorKind::handshake, *refusal);
        throw remoteSocketError(error, text, QUrl(QStringLiteral("tls://%1:%2").arg(host).arg(port)));
    }
    // The object stays at the same place when its unique_ptr moves to the caller, so the handlers
    // can hold a plain pointer. They are connected only now, which keeps failures during the
    // handshake out of finish().
    AtvSocket *raw = self.get();
    QObject::connect(socket, &QSslSocket::readyRead, raw, &AtvSocket::onReadyRead);
    QObject::connect(socket, &QSslSocket::disconnected, raw, [raw] {
        // Reads what is left first, so that the last messages come before the end. After that,
        // leftover bytes mean a frame was cut off, and the end counts as a failure.
        raw->onReadyRead();
        try {
            raw->m_reader.finish();
            raw->finish(QStringLiteral("Android TV closed the remote connection"), false);
        } catch (const AtvFormatError &e) {
            raw->finish(e.message(), true);
        }
    });
    QObject::connect(socket, &QSslSocket::errorOccurred, raw, [raw, socket](QAbstractSocket::SocketError error) {
        // A close by the set is left to the disconnected handler, which can tell a normal end from
        // a cut frame.
        if (error != QAbstractSocket::RemoteHostClosedError)
            raw->finish(socket->errorString(), true);
    });
    // Data that came along with the handshake may have raised readyRead before the handler was
    // connected.
    if (socket->bytesAvailable() > 0)
        raw->onReadyRead();
    co_return self;
}

bool AtvSocket::isOpen() const
{
    return !m_ended && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void AtvSocket::send(const QByteArray &message)
{
    if (!isOpen())
        throw RemoteError(RemoteErrorKind::socket, QStringLiteral("Android TV connection is closed"));
    m_socket->write(AtvRemoteProto::frame(message));
    m_socket->flush();
}

// Empty after close(), so a caller that needs the certificate has to fetch it before.
QByteArray AtvSocket::peerCertificateDer() const
{
    return m_socket ? m_socket->peerCertificate().toDer() : QByteArray();
}

void AtvSocket::deliverBySignal()
{
    m_bySignal = true;
    // A receiver may delete this object while handling a message, hence the guarded pointer.
    // Messages queued so far go out in their order of arrival.
    QPointer<AtvSocket> self(this);
    while (self && !m_queue.isEmpty())
        Q_EMIT messageReceived(m_queue.dequeue());
}

void AtvSocket::onReadyRead()
{
    if (!m_socket || m_ended)
        return;
    QList<QByteArray> messages;
    try {
        messages = m_reader.feed(m_socket->readAll());
    } catch (const AtvFormatError &e) {
        finish(e.message(), true);
        return;
    }
    QPointer<AtvSocket> self(this);
    for (const QByteArray &message : messages) {
        // A receiver of the previous message may have deleted or closed this object; the remaining
        // messages are then dropped.
        if (!self || m_ended)
            return;
        if (m_bySignal)
            Q_EMIT messageReceived(message);
        else
            m_queue.enqueue(message);
    }
    if (self && m_waiter)
        m_waiter->release();
}

// The first call wins, so an error followed by a disconnect is reported once, with the error's
// text. m_error stays empty after a normal end, which is how next() tells the two apart.
void AtvSocket::finish(const QString &reason, bool failed)
{
    if (m_ended)
        return;
    m_ended = true;
    if (failed)
        m_error = reason;
    if (m_waiter)
        m_waiter->release();
    Q_EMIT ended(reason);
}

// Meant for one caller at a time, as there is a single m_waiter and a second wait would replace
// it.
QCoro::Task<std::optional<QByteArray>> AtvSocket::next(int timeout_ms)
{
    QPointer<AtvSocket> self(this);
    if (m_queue.isEmpty() && !m_ended) {
        SignalLatch arrived;
        m_waiter = &arrived;
        co_await qCoro(&arrived, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
        // The object may have been deleted during the wait, so no member may be touched before
        // this check.
        if (!self)
            co_return std::nullopt;
        m_waiter = nullptr;
        if (!arrived.isReleased())
            throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("no reply from Android TV"), timeout_ms);
    }
    // The queue goes before the error: messages that arrived ahead of a failure are still handed
    // out, and the error is thrown once they are used up.
    if (!m_queue.isEmpty())
        co_return m_queue.dequeue();
    if (!m_error.isEmpty())
        throw RemoteError(RemoteErrorKind::socket, m_error);
    co_return std::nullopt;
}

void AtvSocket::close()
{
    m_ended = true;
    if (m_waiter)
        m_waiter->release();
    if (QSslSocket *socket = m_socket.data()) {
        // Cleared first, so that a nested call finds no socket to close again. The signals are cut
        // before the disconnect, so closing emits no ended. Deletion is deferred because close()
        // may be called from one of the socket's own signals.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->disconnectFromHost();
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace kelzo::androidtv
