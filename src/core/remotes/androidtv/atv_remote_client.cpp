/*
 * Speaks the Android TV remote protocol over two TLS connections: a short-lived one for pairing
 * and a lasting one for control. connect() pairs first if needed, opens the control socket and
 * waits until the TV's start message arrives; from then on incoming messages are answered by
 * signal while keys, links and text are sent directly. The client can be destroyed or disposed
 * during an await, so the coroutines hold a QPointer to it and check that before touching members.
 * Handlers compare their socket with m_control, so events from a replaced connection are ignored.
 */
#include "core/remotes/androidtv/atv_remote_client.h"

#include "core/common/signal_latch.h"
#include "core/crypto/digest.h"
#include "core/remotes/androidtv/atv_remote_proto.h"
#include "core/remotes/androidtv/atv_socket.h"
#include "core/remotes/remote_error.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QRegularExpression>
#include <chrono>
#include <utility>

namespace kelzo::androidtv {

namespace {

RemoteError atvStateError(const QString &message)
{
    return RemoteError(RemoteErrorKind::state, message);
}

} // namespace

AtvRemoteClient::AtvRemoteClient(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_paired(m_options.paired)
{
    m_keepAlive.setInterval(kKeepAlive_ms);
    // Runs from connect() until closeControl() stops it. A failed send closes the connection here,
    // because no caller is present to receive the exception.
    QObject::connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (m_disposed || !m_control)
            return;
        try {
            send(AtvRemoteProto::remotePingResponse(0));
        } catch (const std::exception &) {
            closeControl();
        }
    });
}

AtvRemoteClient::~AtvRemoteClient()
{
    closeUnfinished();
}

// Covers sockets that are still connecting or pairing. They are owned by suspended coroutines and
// not by m_control, so closeControl() does not reach them.
void AtvRemoteClient::closeUnfinished()
{
    if (m_opening)
        m_opening->close();
    if (m_pairing)
        m_pairing->close();
}

// The values are Android key event codes. The switch has no default branch; a key without a case
// falls through to nullopt, which sendKey() reports as unsupported.
std::optional<int> AtvRemoteClient::keyCode(RemoteKey key)
{
    switch (key) {
    case RemoteKey::up: return 19;
    case RemoteKey::down: return 20;
    case RemoteKey::left: return 21;
    case RemoteKey::right: return 22;
    case RemoteKey::select: return 23;
    case RemoteKey::back: return 4;
    case RemoteKey::home: return 3;
    case RemoteKey::playPause: return 85;
    case RemoteKey::rev: return 89;
    case RemoteKey::fwd: return 90;
    case RemoteKey::volUp: return 24;
    case RemoteKey::volDown: return 25;
    case RemoteKey::mute: return 164;
    case RemoteKey::powerOn: return 224;
    case RemoteKey::powerOff: return 223;
    case RemoteKey::info: return 165;
    case RemoteKey::instantReplay: return 273;
    }
    return std::nullopt;
}

bool AtvRemoteClient::isConnected() const
{
    return m_control && m_control->isOpen();
}

QCoro::Task<std::unique_ptr<AtvSocket>> AtvRemoteClient::openSocket(quint16 port)
{
    TlsPin pin;
    pin.pinned = m_options.pinnedCertFingerprint;
    pin.onCertFingerprintSeen = m_options.onCertFingerprintSeen;
    QPointer<AtvRemoteClient> self(this);
    // Publishes the socket while it is still being opened, so that dispose() or the destructor can
    // close it. The callback may run after the client is gone, hence its own check.
    const auto opening = [self](AtvSocket *socket) {
        if (self)
            self->m_opening = socket;
    };
    std::unique_ptr<AtvSocket> socket = co_await AtvSocket::open(m_options.host, port, m_options.certPem,
                                                                 m_options.keyPem, std::move(pin),
                                                                 m_options.connectTimeout_ms, opening);
    // The order matters: m_disposed is a member and may be read only once self has shown that the
    // client still exists. On a throw, the local unique_ptr destroys the new socket.
    if (!self || m_disposed)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    m_opening = nullptr;
    co_return socket;
}

QCoro::Task<> AtvRemoteClient::connect()
{
    if (m_disposed)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    // An existing control connection makes the call a no-op, so calling connect() again does not
    // pair or open a second time.
    if (m_control)
        co_return;
    QPointer<AtvRemoteClient> self(this);
    if (!m_paired) {
        co_await pair();
        if (!self || m_disposed)
            throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    }
    std::unique_ptr<AtvSocket> socket = co_await openSocket(m_options.controlPort);
    if (!self || m_disposed)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    // Another connect() may have set m_control during the awaits above. Its connection is closed
    // before this one takes over, and before the keep-alive timer starts, since closeControl()
    // stops that timer.
    closeControl();
    AtvSocket *raw = socket.get();
    m_control = std::move(socket);
    // The latch lives in this coroutine's frame and m_ready merely points at it, so the pointer
    // must be cleared before the function ends.
    SignalLatch ready;
    m_ready = &ready;
    m_readyError.clear();
    QObject::connect(raw, &AtvSocket::messageReceived, this,
                     [this, raw](const QByteArray &message) { onControlMessage(raw, message); });
    QObject::connect(raw, &AtvSocket::ended, this, [this, raw](const QString &reason) { onControlEnded(raw, reason); });
    m_keepAlive.start();
    // Delivery by signal begins only once both handlers are connected; started earlier, a message
    // could find no receiver. The latch may already be released when this returns, and waiting for
    // its signal then would run into the time-out, hence the check below.
    raw->deliverBySignal();
    if (!ready.isReleased())
        co_await qCoro(&ready, &SignalLatch::released, std::chrono::milliseconds(kReplyTimeout_ms));
    if (!self)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    m_ready = nullptr;
    // An unreleased latch means the wait ran out. A released one means either the start message or
    // the end of the connection; m_readyError tells these apart.
    if (!ready.isReleased()) {
        closeControl();
        throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("Android TV sent no start message"),
                          kReplyTimeout_ms);
    }
    if (!m_readyError.isEmpty()) {
        closeControl();
        throw RemoteError(RemoteErrorKind::socket, m_readyError);
    }
}

// Each top-level field holding bytes is one nested message, and its field number selects the
// reaction. Other fields and unknown numbers are skipped.
void AtvRemoteClient::onControlMessage(AtvSocket *socket, const QByteArray &message)
{
    if (m_control.get() != socket)
        return;
    try {
        const QList<AtvProtoField> fields = AtvRemoteProto::decode(message);
        for (const AtvProtoField &field : fields) {
            if (!field.bytes)
                continue;
            const QList<AtvProtoField> inner = AtvRemoteProto::decode(*field.bytes);
            switch (field.number) {
            case 1: {
                const AtvProtoField *bits = AtvRemoteProto::first(inner, 1);
                // Features are the bits both sides have: if the TV offered 5 and this client
                // supported 3, the result would be 1. When the TV names none, the client's full
                // set is used. The result is kept for the reply to message 2.
                const quint64 offered = bits && bits->varint ? *bits->varint : quint64(AtvRemoteProto::kDefaultFeatures);
                m_features = qint64(offered & quint64(AtvRemoteProto::kDefaultFeatures));
                send(AtvRemoteProto::remoteConfigure(m_features));
                break;
            }
            case 2:
                send(AtvRemoteProto::remoteSetActive(m_features));
                break;
            case 8:
                // The reply carries the number received in the ping. The mask clears the top bit,
                // so the conversion to a signed value cannot turn negative.
                send(AtvRemoteProto::remotePingResponse(qint64(AtvRemoteProto::firstVarint(inner, 1) & 0x7FFFFFFFFFFFFFFF)));
                break;
            case 21:
                // These counters are kept for sendText(), which sends the latest pair along with
                // the text.
                m_imeCounter = qint64(AtvRemoteProto::firstVarint(inner, 1) & 0x7FFFFFFFFFFFFFFF);
                m_fieldCounter = qint64(AtvRemoteProto::firstVarint(inner, 2) & 0x7FFFFFFFFFFFFFFF);
                break;
            case 40:
                // This is the start message connect() waits for. Later ones only update the power
                // state, because m_ready is null by then.
                m_powerOn = AtvRemoteProto::firstVarint(inner, 1) != 0;
                if (m_ready)
                    m_ready->release();
                break;
            default:
                break;
            }
            // Handling a field may have closed or replaced the connection; the remaining fields of
            // this message must then not be acted on.
            if (m_control.get() != socket)
                return;
        }
    } catch (const std::exception &e) {
        // A message that cannot be decoded and a reply that cannot be sent both end the
        // connection, so a waiting connect() fails with that reason instead of waiting for its
        // time-out.
        onControlEnded(socket, remoteErrorTextForm(e));
    }
}

void AtvRemoteClient::onControlEnded(AtvSocket *socket, const QString &reason)
{
    // After closeControl() the pointer no longer matches, so a second report about the same socket
    // does nothing.
    if (m_control.get() != socket)
        return;
    qInfo().noquote() << QStringLiteral("AtvRemoteClient: control connection ended: ") + reason;
    if (m_ready) {
        // Stored before the latch is released, so that connect() finds the reason when it resumes.
        m_readyError = reason;
        m_ready->release();
    }
    closeControl();
}

void AtvRemoteClient::closeControl()
{
    m_keepAlive.stop();
    if (!m_control)
        return;
    // The socket may be the sender of the signal being handled.
    AtvSocket *socket = m_control.release();
    // Disconnected before close(), so that closing cannot call back into this client's handlers.
    // m_control is already null here, and deletion waits for the event loop.
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void AtvRemoteClient::send(const QByteArray &message)
{
    if (!m_control || !m_control->isOpen())
        throw atvStateError(QStringLiteral("ATV remote is not connected"));
    m_control->send(message);
}

QCoro::Task<> AtvRemoteClient::sendKey(RemoteKey key)
{
    const std::optional<int> code = keyCode(key);
    if (!code)
        throw RemoteError(RemoteErrorKind::unsupported,
                          QStringLiteral("ATV has no mapping for RemoteKey.") + remoteKeyName(key));
    // Nothing is awaited: finishing means the message was handed to the socket, not that the TV
    // acted on it. The same holds for the other send methods; without an open connection send()
    // throws.
    send(AtvRemoteProto::remoteKeyInject(*code));
    co_return;
}

QCoro::Task<> AtvRemoteClient::sendKeyCode(int code)
{
    send(AtvRemoteProto::remoteKeyInject(code));
    co_return;
}

QCoro::Task<> AtvRemoteClient::launchApp(const QString &link)
{
    send(AtvRemoteProto::remoteAppLink(link));
    co_return;
}

QCoro::Task<> AtvRemoteClient::sendText(const QString &text)
{
    if (!m_control)
        throw atvStateError(QStringLiteral("ATV remote is not connected"));
    send(AtvRemoteProto::remoteText(text, m_fieldCounter, m_imeCounter));
    co_return;
}

QCoro::Task<> AtvRemoteClient::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the sockets are closed, so that a coroutine woken by the closing sees the flag
    // and throws instead of carrying on. A second call returns early.
    m_disposed = true;
    closeUnfinished();
    closeControl();
}

// Checks one pairing reply in two steps: field 2 must be the status 200, then the field with the
// expected number must be present. A reply without a status fails as "status null".
QCoro::Task<> AtvRemoteClient::expectPairing(AtvSocket *socket, int number)
{
    const std::optional<QByteArray> message = co_await socket->next(kReplyTimeout_ms);
    if (!message)
        throw RemoteError(RemoteErrorKind::socket, QStringLiteral("Android TV closed the pairing connection"));
    const QList<AtvProtoField> fields = AtvRemoteProto::decode(*message);
    const AtvProtoField *status = AtvRemoteProto::first(fields, 2);
    if (!status || !status->varint || *status->varint != 200) {
        const QString shown = status && status->varint ? QString::number(*status->varint) : QStringLiteral("null");
        throw atvStateError(QStringLiteral("Android TV pairing failed (status %1)").arg(shown));
    }
    if (!AtvRemoteProto::first(fields, number))
        throw AtvFormatError(QStringLiteral("Expected pairing field %1 from Android TV").arg(number));
}

// The exchange is strictly in turn: request, options, configuration and secret are each sent only
// after the previous reply has been accepted, with fields 11, 20, 31 and 41 expected in that
// order. Any exception leaves m_paired false until the last reply has arrived.
QCoro::Task<> AtvRemoteClient::pair()
{
    QPointer<AtvRemoteClient> self(this);
    std::unique_ptr<AtvSocket> socket = co_await openSocket(m_options.pairingPort);
    if (!self)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    // The pairing connection is never kept, whatever happens.
    struct Closer
    {
        // The closer is declared after the unique_ptr and is therefore destroyed first, while the
        // socket still exists.
        AtvSocket *socket;
        ~Closer() { socket->close(); }
    } closer{socket.get()};
    m_pairing = socket.get();
    socket->send(AtvRemoteProto::pairingRequest());
    co_await expectPairing(socket.get(), 11);
    socket->send(AtvRemoteProto::pairingOptions());
    co_await expectPairing(socket.get(), 20);
    socket->send(AtvRemoteProto::pairingConfiguration());
    co_await expectPairing(socket.get(), 31);
    if (!m_options.requestPin)
        throw atvStateError(QStringLiteral("Android TV pairing needs the code shown on the TV"));
    // Trimmed and put in upper case because pairingSecret() accepts only 0-9 and A-F. The wait
    // lasts as long as the user takes, so the client is checked again afterwards.
    const QString code = (co_await m_options.requestPin()).trimmed().toUpper();
    if (!self || m_disposed)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    const QByteArray secret = pairingSecret(code, m_options.certPem, socket->peerCertificateDer());
    socket->send(AtvRemoteProto::pairingSecret(secret));
    co_await expectPairing(socket.get(), 41);
    if (!self)
        throw atvStateError(QStringLiteral("ATV remote client has been disposed"));
    // Set before the callback, so that a later connect() skips pairing even if onPaired throws.
    m_paired = true;
    if (m_options.onPaired)
        co_await m_options.onPaired();
}

// The code has two parts. For "A1B2C3" the last four digits give the nonce bytes B2 C3, which go
// into the hash, and the first two, A1, must equal the first byte of the digest. A mismatch throws
// here, before any secret is sent to the TV.
QByteArray AtvRemoteClient::pairingSecret(const QString &code, const QString &clientCertPem, const QByteArray &serverDer)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-F]{6}$"));
    if (!shape.match(code).hasMatch())
        throw AtvFormatError(QStringLiteral("Android TV pairing PIN must be six hexadecimal characters"));
    if (serverDer.isEmpty())
        throw atvStateError(QStringLiteral("Pairing socket did not expose its peer certificate"));
    const AtvRsaNumbers client = AtvRemoteCert::rsaPublicNumbers(clientCertPem);
    const AtvRsaNumbers server = AtvRemoteCert::rsaPublicNumbers(AtvRemoteCert::derToPem(serverDer));
    const QByteArray nonce = QByteArray::fromHex(code.right(4).toLatin1());
    // The order of the parts is fixed by the protocol, since the TV computes the same hash: client
    // modulus and exponent, server modulus and exponent, then the nonce.
    const QByteArray digest =
        crypto::sha256(client.modulus + client.exponent + server.modulus + server.exponent + nonce);
    if (quint8(digest.at(0)) != quint8(QByteArray::fromHex(code.left(2).toLatin1()).at(0)))
        throw AtvFormatError(QStringLiteral("Android TV pairing PIN is incorrect"));
    return digest;
}

} // namespace kelzo::androidtv
