#include "core/remotes/samsung/samsung_tizen_client.h"

#include "core/common/json.h"
#include "core/common/signal_latch.h"
#include "core/remotes/insecure_web_socket.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/samsung/samsung_key_map.h"

#include <QCoro/QCoroSignal>
#include <QTimer>
#include <QWebSocket>
#include <exception>

namespace kelzo::samsung {

namespace {

// A JSON value as the text the user may read: a text as it is, an object as
// "{key: value, ...}", anything else as JSON.
QString describe(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QStringList entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries << QString::fromStdString(it.key()) + QStringLiteral(": ") + describe(it.value());
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return toJsonText(value);
}

QString tokenOf(const Json &data)
{
    if (!data.is_object())
        return QString();
    const auto it = data.find("token");
    if (it == data.end() || it->is_null())
        return QString();
    return describe(*it);
}

} // namespace

// The TV's answer to one connection: admitted, or the reason it was not.
struct SamsungTizenClient::Approval
{
    SignalLatch latch;
    std::optional<RemoteError> error;

    bool pending() const { return !latch.isReleased(); }
    void complete() { latch.release(); }
    void fail(const RemoteError &reason)
    {
        if (!pending())
            return;
        error = reason;
        latch.release();
    }
};

SamsungTizenClient::SamsungTizenClient(QString address, std::optional<QString> token,
                                       std::optional<QString> pinnedCertFingerprint,
                                       std::function<void(const QString &)> onCertFingerprintSeen, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_token(std::move(token)),
      m_pinned(std::move(pinnedCertFingerprint)), m_onCertSeen(std::move(onCertFingerprintSeen))
{
}

SamsungTizenClient::~SamsungTizenClient()
{
    m_closed = true;
    dropSocket();
}

QUrl SamsungTizenClient::buildUri() const
{
    QUrl uri;
    uri.setScheme(QStringLiteral("wss"));
    uri.setHost(m_address);
    uri.setPort(kPort);
    uri.setPath(kChannelPath);
    QByteArray query = "name=" + QUrl::toPercentEncoding(QString::fromLatin1(kAppName.toUtf8().toBase64()));
    const QString token = m_token.value_or(QString());
    if (!token.isEmpty())
        query += "&token=" + QUrl::toPercentEncoding(token);
    uri.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return uri;
}

QByteArray SamsungTizenClient::keyMessage(RemoteKey key)
{
    Json params = Json::object();
    params["Cmd"] = "Click";
    params["DataOfCmd"] = SamsungKeyMap::keyCode(key);
    params["Option"] = "false";
    params["TypeOfRemote"] = "SendRemoteKey";
    Json message = Json::object();
    message["method"] = "ms.remote.control";
    message["params"] = std::move(params);
    return toJsonBytes(message);
}

void SamsungTizenClient::setPhase(SamsungClientPhase phase)
{
    if (m_closed)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void SamsungTizenClient::fail(const QString &text)
{
    setPhase(SamsungClientPhase::failed);
    if (m_approval)
        m_approval->fail(RemoteError(RemoteErrorKind::state, text));
}

void SamsungTizenClient::onMessage(const QString &frame)
{
    // Called from the socket's signal: nothing may leave it.
    try {
        handleMessage(frame);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Bad Samsung message: ") + remoteErrorTextForm(e));
    }
}

void SamsungTizenClient::handleMessage(const QString &frame)
{
    const Json message = parseJson(frame.toUtf8());
    if (!message.is_object())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("the frame is not a JSON object"));
    const QString event = jsonText(message, "event");
    const auto data = message.find("data");
    if (event == QLatin1String("ms.channel.connect")) {
        const QString issued = data != message.end() ? tokenOf(*data) : QString();
        if (!issued.isEmpty() && issued != m_token.value_or(QString())) {
            m_token = issued;
            if (m_onToken)
                m_onToken(issued);
        }
        setPhase(SamsungClientPhase::ready);
        if (m_approval)
            m_approval->complete();
    } else if (event == QLatin1String("ms.channel.unauthorized")) {
        fail(QStringLiteral("unauthorized"));
    } else if (event == QLatin1String("ms.error")) {
        fail(data != message.end() && !data->is_null() ? describe(*data) : QStringLiteral("ms.error"));
    }
}

void SamsungTizenClient::dropSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    socket->deleteLater();
}

QCoro::Task<> SamsungTizenClient::connect()
{
    QPointer<SamsungTizenClient> self(this);
    co_await disconnect();
    if (!self || m_closed)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Samsung remote disposed"));
    setPhase(SamsungClientPhase::connecting);
    auto approval = std::make_shared<Approval>();
    m_approval = approval;

    std::exception_ptr failure;
    try {
        const QUrl uri = buildUri();
        QWebSocket *socket = InsecureWebSocket::createPermissiveClient(this, m_onCertSeen, m_pinned);
        m_socket = socket;
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &frame) {
            if (m_socket == socket)
                onMessage(frame);
        });
        co_await InsecureWebSocket::connect(socket, uri, kHandshakeTimeout_ms);
        if (!self)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("Samsung remote disposed"));
        if (m_socket != socket)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("disconnected"));
        // From here on the first error ends the channel.
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            if (m_socket != socket)
                return;
            if (m_phase == SamsungClientPhase::ready || m_phase == SamsungClientPhase::awaitingTvApproval
                || m_phase == SamsungClientPhase::connecting)
                fail(QStringLiteral("Samsung remote channel closed"));
        });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                         [this, socket](QAbstractSocket::SocketError error) {
                             if (m_socket == socket && m_phase != SamsungClientPhase::failed)
                                 fail(remoteErrorTextForm(remoteSocketError(error, socket->errorString())));
                         });
        if (m_token.value_or(QString()).isEmpty() && approval->pending())
            setPhase(SamsungClientPhase::awaitingTvApproval);
        if (approval->pending()) {
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &approval->latch, [approval] {
                approval->fail(RemoteError(RemoteErrorKind::timeout,
                                           QStringLiteral("waiting for the Samsung TV to allow the app"),
                                           kApprovalTimeout_ms));
            });
            timer.start(kApprovalTimeout_ms);
            co_await qCoro(&approval->latch, &SignalLatch::released);
        }
        if (approval->error)
            throw *approval->error;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            QString text;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &e) {
                text = remoteErrorTextForm(e);
            } catch (...) {
                text = QStringLiteral("Samsung connection failed");
            }
            fail(text);
            co_await disconnect();
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> SamsungTizenClient::disconnect()
{
    dropSocket();
    if (m_approval) {
        m_approval->fail(RemoteError(RemoteErrorKind::state, QStringLiteral("disconnected")));
        m_approval.reset();
    }
    if (m_phase != SamsungClientPhase::failed)
        setPhase(SamsungClientPhase::disconnected);
    co_return;
}

QCoro::Task<> SamsungTizenClient::dispose()
{
    co_await disconnect();
    m_closed = true;
}

QCoro::Task<> SamsungTizenClient::sendKey(RemoteKey key)
{
    const QByteArray message = keyMessage(key);
    QPointer<SamsungTizenClient> self(this);
    const RemoteSendQueue::Action sending = [self, message]() -> QCoro::Task<> {
        if (!self || !self->m_socket || self->m_phase != SamsungClientPhase::ready)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("Samsung remote is not ready"));
        self->m_socket->sendTextMessage(QString::fromUtf8(message));
        co_return;
    };
    co_await m_queue.run(sending);
}

} // namespace kelzo::samsung
