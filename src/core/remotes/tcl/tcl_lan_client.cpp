#include "core/remotes/tcl/tcl_lan_client.h"

#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/common/socket_wait.h"
#include "core/crypto/secure_random.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/tcl/tcl_key_maps.h"
#include "core/remotes/tcl/tcl_lan_crypto.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QStringList>
#include <chrono>
#include <utility>

namespace kelzo::tcl {

namespace {

RemoteError tclLanStateError(const QString &message)
{
    return RemoteError(RemoteErrorKind::state, message);
}

} // namespace

TclLanClient::TclLanClient(QString host, QString phoneId, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_phoneId(std::move(phoneId))
{
}

TclLanClient::~TclLanClient()
{
    // A handshake still waiting for the set ends now, not at its time-out.
    wake();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket.data();
    }
}

QString TclLanClient::randomPhoneId()
{
    return QString::fromLatin1(crypto::secureRandomBytes(8).toHex());
}

void TclLanClient::resetState()
{
    m_connected = false;
    m_algorithm = -1;
    m_buffer.clear();
    wake();
    if (QTcpSocket *socket = m_socket.data()) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QCoro::Task<> TclLanClient::dispose()
{
    resetState();
    co_return;
}

void TclLanClient::wake()
{
    if (m_waiter)
        m_waiter->release();
}

void TclLanClient::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    // Nothing reads what the set sends after the handshake; keep it bounded.
    if (m_buffer.size() > kMaxBuffered)
        m_buffer.clear();
    wake();
}

void TclLanClient::onEnded()
{
    m_connected = false;
    wake();
}

QCoro::Task<> TclLanClient::connect()
{
    resetState();
    QPointer<TclLanClient> self(this);
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    const QUrl where(QStringLiteral("tcp://%1:%2").arg(m_host).arg(m_port));
    // A set given by name is dialled at the first of its addresses that takes a connection.
    const std::chrono::milliseconds limit(m_connectTimeout_ms);
    const LanAddress found = co_await findLanAddress(m_host, m_port, limit);
    if (!self || m_socket != socket)
        throw tclLanStateError(QStringLiteral("TCL LAN client was disposed while connecting"));
    if (!found.found()) {
        resetState();
        throw remoteSocketError(found.socketError(), found.why, where);
    }
    socket->connectToHost(found.address, m_port);
    // Ends on the connection, the socket's error, the time-out, and the client
    // disposed (its socket aborted) or destroyed (its socket with it).
    QAbstractSocket::SocketState givenUpIn = QAbstractSocket::UnconnectedState;
    const SocketWaitEnd end = co_await waitConnected(*socket, connectTimeLeft(limit, found.spent), &givenUpIn);
    if (!self || m_socket != socket)
        throw tclLanStateError(QStringLiteral("TCL LAN client was disposed while connecting"));
    if (end != SocketWaitEnd::reached) {
        QAbstractSocket::SocketError error = socket->error();
        if (end == SocketWaitEnd::timedOut)
            error = givenUpIn == QAbstractSocket::HostLookupState ? QAbstractSocket::HostNotFoundError
                                                                   : QAbstractSocket::SocketTimeoutError;
        const QString text = end == SocketWaitEnd::timedOut ? QString() : socket->errorString();
        resetState();
        throw remoteSocketError(error, text, where);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(socket, &QTcpSocket::readyRead, this, &TclLanClient::onReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this, &TclLanClient::onEnded);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, &TclLanClient::onEnded);

    if (!sendMessage(QStringLiteral("159>>%1>>1>>%2>>1").arg(m_clientName, m_phoneId), true)) {
        resetState();
        throw tclLanStateError(QStringLiteral("TCL LAN handshake: failed to send identity"));
    }
    std::optional<QString> reply;
    try {
        reply = co_await receivePacket();
    } catch (...) {
        if (self)
            resetState();
        throw;
    }
    if (!self)
        throw tclLanStateError(QStringLiteral("TCL LAN client was disposed"));
    if (!reply) {
        resetState();
        throw tclLanStateError(QStringLiteral("TCL LAN handshake: no response from %1:%2").arg(m_host).arg(m_port));
    }
    const QStringList fields = reply->split(QStringLiteral(">>"));
    if (fields.value(0) != QLatin1String("159")) {
        resetState();
        throw tclLanStateError(QStringLiteral("TCL LAN handshake failed: unexpected response"));
    }
    if (fields.size() >= 7) {
        bool ok = false;
        const int algorithm = fields[6].trimmed().toInt(&ok);
        m_algorithm = ok ? algorithm : -1;
    }
    if (m_algorithm == 1 && !TclLanCrypto::initialisationVector()) {
        resetState();
        throw tclLanStateError(QStringLiteral("TCL LAN: this TV asks for an encrypted remote channel, which this app cannot "
                                        "speak. Use the TV's ADB or Android TV connection instead."));
    }
    if (!sendMessage(QStringLiteral("160>>%1>>%2").arg(m_phoneId, m_clientName), false)
        || !sendMessage(QStringLiteral("150>>"), false) || !m_socket) {
        resetState();
        throw tclLanStateError(QStringLiteral("TCL LAN handshake: post-auth send failed"));
    }
    m_connected = true;
}

bool TclLanClient::sendMessage(const QString &text, bool identity)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    try {
        QByteArray payload = text.toUtf8();
        if (m_algorithm == 1 && !identity) {
            const std::optional<QByteArray> iv = TclLanCrypto::initialisationVector();
            if (!iv)
                return false;
            payload = TclLanCrypto::encrypt(payload, *iv);
        }
        const QByteArray frame = TclLanCrypto::buildFrame(payload);
        if (m_socket->write(frame) != frame.size())
            return false;
        m_socket->flush();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<QByteArray> TclLanClient::tryTakeFrame()
{
    const std::optional<quint32> length = TclLanCrypto::parseFrameLength(m_buffer);
    if (!length)
        return std::nullopt;
    if (*length > TclLanCrypto::kMaxFrameBytes) {
        m_buffer.remove(0, 4);
        throw tclLanStateError(QStringLiteral("TCL LAN response too large: %1").arg(*length));
    }
    if (m_buffer.size() < 4 + qsizetype(*length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(4, *length);
    m_buffer.remove(0, 4 + qsizetype(*length));
    return payload;
}

QCoro::Task<std::optional<QString>> TclLanClient::receivePacket()
{
    QPointer<TclLanClient> self(this);
    const QDeadlineTimer deadline(kReplyTimeout_ms);
    while (self && !deadline.hasExpired() && m_socket) {
        if (std::optional<QByteArray> payload = tryTakeFrame()) {
            if (m_algorithm == 1 && !payload->isEmpty()) {
                const std::optional<QByteArray> iv = TclLanCrypto::initialisationVector();
                if (!iv)
                    co_return std::nullopt;
                *payload = TclLanCrypto::decrypt(*payload, *iv);
            }
            QString text = QString::fromUtf8(*payload);
            text.remove(QChar(0));
            co_return text;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            co_return std::nullopt;
        SignalLatch arrived;
        m_waiter = &arrived;
        co_await qCoro(&arrived, &SignalLatch::released, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime())));
        if (!self)
            co_return std::nullopt;
        m_waiter = nullptr;
        if (!m_socket)
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

QCoro::Task<> TclLanClient::sendKey(RemoteKey key)
{
    co_await sendKeyCode(TclLanKeyMap::requireCode(key));
}

QCoro::Task<> TclLanClient::sendKeyCode(int code)
{
    if (!m_connected || !m_socket)
        throw tclLanStateError(QStringLiteral("TCL LAN not connected"));
    if (!sendMessage(QStringLiteral("149>>%1").arg(code), false)) {
        m_connected = false;
        throw tclLanStateError(QStringLiteral("TCL LAN key send failed"));
    }
    co_return;
}

} // namespace kelzo::tcl
