#include "core/remotes/lg/lg_web_os_client.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/remotes/insecure_web_socket.h"
#include "core/remotes/lg/lg_app_table.h"
#include "core/remotes/lg/lg_key_map.h"
#include "core/remotes/lg/lg_ssap_messages.h"
#include "core/remotes/remote_error.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>
#include <QWebSocket>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <exception>

namespace kelzo::lg {

namespace {

const QString kPowerStateUri = QStringLiteral("ssap://com.webos.service.tvpower/power/getPowerState");
const QString kMuteStateUri = QStringLiteral("ssap://audio/getMute");
const QString kPointerSocketUri = QStringLiteral("ssap://com.webos.service.networkinput/getPointerInputSocket");
const QString kLaunchUri = QStringLiteral("ssap://system.launcher/launch");
const QString kInputPickerUri = QStringLiteral("ssap://com.webos.surfacemanager/showInputPicker");

RemoteError stateError(const QString &message)
{
    return RemoteError(RemoteErrorKind::state, message);
}

RemoteError notReady()
{
    return stateError(QStringLiteral("LG remote is not ready"));
}

RemoteError pointerUnavailable()
{
    return stateError(QStringLiteral("LG pointer socket unavailable"));
}

QString textForm(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A member as text; nothing when it is missing or null.
std::optional<QString> memberText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return LgSsapMessages::valueText(*it);
}

QString hostOf(QString host)
{
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host.toLower();
}

void dropSocket(QWebSocket *socket, QObject *listener)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, listener, nullptr);
    socket->close();
    socket->deleteLater();
}

} // namespace

// A result that arrives once: a reply, or an error. Waiters wake on the next
// turn of the event loop, so settling one never runs a waiter's code inside
// the step that settled it.
struct LgWebOsClient::Outcome
{
    bool settled = false;
    std::optional<Json> reply;
    std::optional<RemoteError> error;
    SignalLatch latch;

    static void settle(const std::shared_ptr<Outcome> &outcome, std::optional<Json> reply,
                       std::optional<RemoteError> error)
    {
        if (!outcome || outcome->settled)
            return;
        outcome->settled = true;
        outcome->reply = std::move(reply);
        outcome->error = std::move(error);
        QMetaObject::invokeMethod(
            &outcome->latch, [outcome] { outcome->latch.release(); }, Qt::QueuedConnection);
    }
    // Whether it settled within the time (no time-out when negative).
    static QCoro::Task<bool> wait(std::shared_ptr<Outcome> outcome, int timeout_ms)
    {
        if (!outcome->settled) {
            if (timeout_ms < 0)
                co_await qCoro(&outcome->latch, &SignalLatch::released);
            else
                co_await qCoro(&outcome->latch, &SignalLatch::released, std::chrono::milliseconds(timeout_ms));
        }
        co_return outcome->settled;
    }
};

LgWebOsClient::LgWebOsClient(QString clientKey, QString address, LgClientOptions options, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_clientKey(std::move(clientKey)),
      m_options(std::move(options))
{
}

LgWebOsClient::~LgWebOsClient()
{
    // What still waits for the TV ends with the client (on the next turn of
    // the loop), rather than holding its frame until its time-out.
    endWaits(QStringLiteral("disconnected"));
    dropSocket(m_pointer, this);
    dropSocket(m_main, this);
}

void LgWebOsClient::endWaits(const QString &why)
{
    std::map<QString, std::shared_ptr<Outcome>> pending;
    pending.swap(m_pending);
    for (auto &[id, outcome] : pending)
        Outcome::settle(outcome, std::nullopt, stateError(why));
    Outcome::settle(m_approval, std::nullopt, stateError(why));
    Outcome::settle(m_pointerOpening, std::nullopt, stateError(why));
}

bool LgWebOsClient::hasPointerSocket() const
{
    return !m_pointer.isNull();
}

void LgWebOsClient::setPinnedCertFingerprint(std::optional<QString> fingerprint)
{
    m_options.pinnedCertFingerprint = std::move(fingerprint);
}

void LgWebOsClient::setOnCertFingerprintSeen(std::function<void(const QString &)> callback)
{
    m_options.onCertFingerprintSeen = std::move(callback);
}

void LgWebOsClient::fingerprintSeen(const QString &fingerprint)
{
    // Later sockets of this client, the pointer socket among them, must show the same certificate.
    if (!m_options.pinnedCertFingerprint || m_options.pinnedCertFingerprint->isEmpty())
        m_options.pinnedCertFingerprint = fingerprint;
    if (m_options.onCertFingerprintSeen)
        m_options.onCertFingerprintSeen(fingerprint);
}

QWebSocket *LgWebOsClient::makeSocket()
{
    QPointer<LgWebOsClient> self(this);
    return InsecureWebSocket::createPermissiveClient(
        this,
        [self](const QString &fingerprint) {
            if (self)
                self->fingerprintSeen(fingerprint);
        },
        m_options.pinnedCertFingerprint);
}

QString LgWebOsClient::nextId()
{
    ++m_counter;
    return QStringLiteral("req_") + QString::number(m_counter);
}

void LgWebOsClient::setPhase(LgClientPhase phase)
{
    m_phase = phase;
    if (m_disposed)
        return;
    QPointer<LgWebOsClient> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, phase] {
            if (self && !self->m_disposed)
                Q_EMIT self->phaseChanged(phase);
        },
        Qt::QueuedConnection);
}

void LgWebOsClient::fail(const QString &text)
{
    setPhase(LgClientPhase::failed);
    Outcome::settle(m_approval, std::nullopt, stateError(text));
}

void LgWebOsClient::requireReady() const
{
    if (m_phase != LgClientPhase::ready)
        throw notReady();
}

QCoro::Task<> LgWebOsClient::connect()
{
    QPointer<LgWebOsClient> self(this);
    co_await disconnect();
    if (!self)
        throw stateError(QStringLiteral("disconnected"));
    m_lastMute.reset();
    setPhase(LgClientPhase::connecting);
    const auto approval = std::make_shared<Outcome>();
    m_approval = approval;

    std::exception_ptr failure;
    try {
        QWebSocket *socket = makeSocket();
        m_main = socket;
        QUrl url;
        url.setScheme(QStringLiteral("wss"));
        url.setHost(m_address);
        url.setPort(m_options.port);
        co_await InsecureWebSocket::connect(socket, url, m_options.timeouts.handshake_ms);
        if (!self || m_main != socket || m_approval != approval)
            throw stateError(QStringLiteral("disconnected"));

        QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                         [this](const QString &text) { onMessage(text); });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                         [this, socket](QAbstractSocket::SocketError) {
                             QObject::disconnect(socket, nullptr, this, nullptr);
                             fail(socket->errorString());
                         });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            QObject::disconnect(socket, nullptr, this, nullptr);
            if (m_phase == LgClientPhase::ready || m_phase == LgClientPhase::awaitingTvApproval
                || m_phase == LgClientPhase::connecting)
                fail(QStringLiteral("LG webOS channel closed"));
            // Nothing sent on the closed channel can be answered any more.
            endWaits(QStringLiteral("LG webOS channel closed"));
        });

        if (m_clientKey.isEmpty())
            setPhase(LgClientPhase::awaitingTvApproval);
        // The registration's own reply is not waited for: the approval is.
        const QString id = nextId();
        m_pending[id] = std::make_shared<Outcome>();
        socket->sendTextMessage(QString::fromUtf8(LgSsapMessages::registrationMessage(id, m_clientKey)));

        const bool settled = co_await Outcome::wait(approval, m_options.timeouts.approval_ms);
        if (!self)
            throw stateError(QStringLiteral("disconnected"));
        if (!settled)
            throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("waiting for the LG TV to accept the pairing"),
                              m_options.timeouts.approval_ms);
        if (approval->error)
            throw *approval->error;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            fail(textForm(failure));
            co_await disconnect();
        }
        std::rethrow_exception(failure);
    }
    detach(openPointerInBackground(self), QStringLiteral("LgWebOsClient: opening the pointer socket"));
}

QCoro::Task<> LgWebOsClient::openPointerInBackground(QPointer<LgWebOsClient> self)
{
    if (!self)
        co_return;
    try {
        co_await self->ensurePointerSocket();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("LgWebOsClient: pointer socket unavailable: ") + remoteErrorTextForm(e);
    }
}

void LgWebOsClient::onMessage(const QString &text)
{
    Json frame;
    try {
        frame = parseJson(text.toUtf8());
        if (!frame.is_object())
            throw KelzoException(QStringLiteral("not a JSON object"));
    } catch (const std::exception &e) {
        fail(QStringLiteral("Bad LG message: ") + remoteErrorTextForm(e));
        return;
    }
    try {
        handleFrame(frame);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Bad LG message: ") + remoteErrorTextForm(e));
    }
}

void LgWebOsClient::handleFrame(const Json &frame)
{
    const std::optional<QString> type = memberText(frame, "type");
    const std::optional<QString> id = memberText(frame, "id");
    const auto payloadIt = frame.find("payload");
    const Json *payload = payloadIt != frame.end() && payloadIt->is_object() ? &*payloadIt : nullptr;
    const bool carriesKey = payload && payload->contains("client-key") && !(*payload)["client-key"].is_null();

    if (type == QLatin1String("registered") || (type == QLatin1String("response") && carriesKey)) {
        if (carriesKey) {
            const QString key = LgSsapMessages::valueText((*payload)["client-key"]);
            if (!key.isEmpty() && key != m_clientKey) {
                m_clientKey = key;
                if (onClientKey)
                    onClientKey(key);
            }
        }
        setPhase(LgClientPhase::ready);
        Outcome::settle(m_approval, std::nullopt, std::nullopt);
    }

    if (type == QLatin1String("error")) {
        const QString text = LgSsapMessages::frameErrorText(frame);
        if (!id) {
            fail(text);
            return;
        }
        const auto it = m_pending.find(*id);
        if (it != m_pending.end()) {
            const std::shared_ptr<Outcome> pending = it->second;
            m_pending.erase(it);
            Outcome::settle(pending, std::nullopt, stateError(text));
        }
        if (m_phase != LgClientPhase::ready)
            fail(text);
        return;
    }
    if (id) {
        const auto it = m_pending.find(*id);
        if (it != m_pending.end()) {
            const std::shared_ptr<Outcome> pending = it->second;
            m_pending.erase(it);
            Outcome::settle(pending, frame, std::nullopt);
        }
    }
    if (type == QLatin1String("response") && payload && m_clientKey.isEmpty()
        && memberText(*payload, "pairingType") == QLatin1String("PROMPT"))
        setPhase(LgClientPhase::awaitingTvApproval);
}

QCoro::Task<Json> LgWebOsClient::request(QString uri, Json payload)
{
    if (!m_main || m_main->state() != QAbstractSocket::ConnectedState)
        throw stateError(QStringLiteral("LG channel closed"));
    QPointer<LgWebOsClient> self(this);
    const QString id = nextId();
    const auto pending = std::make_shared<Outcome>();
    m_pending[id] = pending;
    m_main->sendTextMessage(QString::fromUtf8(LgSsapMessages::requestMessage(id, uri, payload)));
    const int timeout_ms = m_options.timeouts.request_ms;
    const bool settled = co_await Outcome::wait(pending, timeout_ms);
    if (!settled) {
        if (self) {
            const auto it = m_pending.find(id);
            if (it != m_pending.end() && it->second == pending)
                m_pending.erase(it);
        }
        Outcome::settle(pending, std::nullopt, std::nullopt);
        throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("waiting for the LG TV to answer ") + uri, timeout_ms);
    }
    if (pending->error)
        throw *pending->error;
    co_return *pending->reply;
}

QCoro::Task<> LgWebOsClient::disconnect()
{
    ++m_generation;
    m_pointerOpening.reset();
    QWebSocket *pointer = m_pointer;
    m_pointer = nullptr;
    dropSocket(pointer, this);
    QWebSocket *main = m_main;
    m_main = nullptr;
    dropSocket(main, this);

    endWaits(QStringLiteral("disconnected"));
    if (m_phase != LgClientPhase::failed)
        setPhase(LgClientPhase::disconnected);
    co_return;
}

QCoro::Task<> LgWebOsClient::dispose()
{
    co_await disconnect();
    m_disposed = true;
}

QCoro::Task<> LgWebOsClient::sendSsapQueued(QPointer<LgWebOsClient> self, RemoteKey key)
{
    if (!self || self->m_phase != LgClientPhase::ready)
        throw notReady();
    co_await self->sendSsap(key);
}

QCoro::Task<> LgWebOsClient::sendPointerQueued(QPointer<LgWebOsClient> self, RemoteKey key)
{
    if (!self || self->m_phase != LgClientPhase::ready)
        throw notReady();
    self->sendPointerButton(key);
    co_return;
}

QCoro::Task<> LgWebOsClient::sendKey(RemoteKey key)
{
    requireReady();
    QPointer<LgWebOsClient> self(this);
    RemoteSendQueue::Action action;
    if (LgKeyMap::usesSsap(key)) {
        action = [self, key] { return sendSsapQueued(self, key); };
    } else {
        if (!m_pointer) {
            std::exception_ptr failure;
            try {
                co_await ensurePointerSocket();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // Said once: an error about the pointer socket already names it.
                const QString why = textForm(failure);
                if (why.contains(QLatin1String("LG pointer socket")))
                    std::rethrow_exception(failure);
                throw stateError(QStringLiteral("LG pointer socket unavailable: ") + why);
            }
            if (!self)
                throw notReady();
        }
        action = [self, key] { return sendPointerQueued(self, key); };
    }
    co_await m_queue.run(action);
}

QCoro::Task<> LgWebOsClient::sendSsap(RemoteKey key)
{
    QPointer<LgWebOsClient> self(this);
    const QString uri = LgKeyMap::ssapUri(key).value_or(QString());
    Json payload = Json::object();
    if (key == RemoteKey::mute) {
        const bool target = co_await nextMuteTarget();
        if (!self)
            throw notReady();
        payload["mute"] = target;
    }
    co_await request(uri, payload);
}

QCoro::Task<bool> LgWebOsClient::nextMuteTarget()
{
    QPointer<LgWebOsClient> self(this);
    try {
        const QString uri = kMuteStateUri;
        const Json empty = Json::object();
        const Json reply = co_await request(uri, empty);
        const auto payload = reply.find("payload");
        if (self && payload != reply.end() && payload->is_object()) {
            const auto mute = payload->find("mute");
            if (mute != payload->end() && mute->is_boolean())
                m_lastMute = mute->get<bool>();
        }
    } catch (...) {
        // The TV did not say: go on from the last value sent.
    }
    if (!self)
        co_return true;
    const bool target = !m_lastMute.value_or(false);
    m_lastMute = target;
    co_return target;
}

void LgWebOsClient::sendPointerButton(RemoteKey key)
{
    if (!m_pointer)
        throw pointerUnavailable();
    m_pointer->sendTextMessage(QString::fromUtf8(pointerButtonPayload(LgKeyMap::buttonName(key).value_or(QString()))));
}

void LgWebOsClient::reportPointer(bool available)
{
    if (onPointerAvailability)
        onPointerAvailability(available);
}

QCoro::Task<> LgWebOsClient::ensurePointerSocket()
{
    if (m_pointer)
        co_return;
    QPointer<LgWebOsClient> self(this);
    if (m_pointerOpening) {
        const std::shared_ptr<Outcome> opening = m_pointerOpening;
        co_await Outcome::wait(opening, -1);
        if (!self || !m_pointer)
            throw pointerUnavailable();
        co_return;
    }
    const int generation = m_generation;
    const auto opening = std::make_shared<Outcome>();
    m_pointerOpening = opening;
    std::exception_ptr failure;
    try {
        co_await openPointerSocket(generation);
        if (!self || m_generation != generation)
            throw pointerUnavailable();
        if (!m_pointer)
            throw pointerUnavailable();
        reportPointer(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (failure && m_generation == generation)
            reportPointer(false);
        if (m_pointerOpening == opening)
            m_pointerOpening.reset();
    }
    Outcome::settle(opening, std::nullopt, std::nullopt);
    if (failure)
        std::rethrow_exception(failure);
}

bool LgWebOsClient::isTvHost(const QUrl &address) const
{
    const QString host = hostOf(address.host());
    if (host.isEmpty())
        return false;
    if (host == hostOf(m_address))
        return true;
    // The TV names itself by the address it was reached at, which may differ from a stored host name.
    const QHostAddress named(host);
    return !named.isNull() && m_main && named.isEqual(m_main->peerAddress(), QHostAddress::TolerantConversion);
}

QCoro::Task<> LgWebOsClient::openPointerSocket(int generation)
{
    QPointer<LgWebOsClient> self(this);
    const QString uri = kPointerSocketUri;
    const Json empty = Json::object();
    const Json reply = co_await request(uri, empty);
    if (!self)
        throw pointerUnavailable();
    const auto payload = reply.find("payload");
    const std::optional<QString> path =
        payload != reply.end() && payload->is_object() ? memberText(*payload, "socketPath") : std::nullopt;
    if (!path || path->isEmpty())
        throw stateError(QStringLiteral("LG pointer socket path missing"));

    // Only the TV itself may take the key presses: a named address elsewhere is refused unopened.
    const QUrl address(*path);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")) || !isTvHost(address))
        throw stateError(QStringLiteral("LG pointer socket refused: ") + uriForText(address)
                         + QStringLiteral(" is not a WebSocket on the TV's own address"));

    QWebSocket *socket = makeSocket();
    std::exception_ptr failure;
    try {
        co_await InsecureWebSocket::connect(socket, address, m_options.timeouts.pointer_ms);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            dropSocket(socket, this);
        std::rethrow_exception(failure);
    }
    if (!self)
        throw pointerUnavailable();
    if (m_generation != generation) {
        dropSocket(socket, this);
        throw pointerUnavailable();
    }
    QWebSocket *previous = m_pointer;
    if (previous)
        QObject::disconnect(previous, nullptr, this, nullptr);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { onPointerSocketClosed(socket); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onPointerSocketClosed(socket); });
    if (previous) {
        previous->abort();
        previous->deleteLater();
    }
    m_pointer = socket;
}

void LgWebOsClient::onPointerSocketClosed(QWebSocket *socket)
{
    if (!socket || socket != m_pointer)
        return;
    m_pointer = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    if (m_phase == LgClientPhase::ready)
        reportPointer(false);
}

QCoro::Task<std::optional<QString>> LgWebOsClient::readPowerState()
{
    requireReady();
    const QString uri = kPowerStateUri;
    const Json empty = Json::object();
    const Json reply = co_await request(uri, empty);
    const auto payload = reply.find("payload");
    if (payload == reply.end() || !payload->is_object())
        co_return std::nullopt;
    co_return memberText(*payload, "state");
}

QCoro::Task<LgPower> LgWebOsClient::readPowerOn()
{
    try {
        const std::optional<QString> state = co_await readPowerState();
        co_return LgWebOsDumpParsers::powerOnFromState(state);
    } catch (...) {
        co_return LgPower::unknown;
    }
}

QCoro::Task<> LgWebOsClient::launchApp(QString appId)
{
    requireReady();
    const QString uri = kLaunchUri;
    Json payload = Json::object();
    payload["id"] = appId;
    co_await request(uri, payload);
}

QCoro::Task<> LgWebOsClient::showInputPicker()
{
    requireReady();
    const QString uri = kInputPickerUri;
    const Json empty = Json::object();
    co_await request(uri, empty);
}

QCoro::Task<> LgWebOsClient::openGuide()
{
    QPointer<LgWebOsClient> self(this);
    const QString guide = LgAppTable::appIdFor(LgAppTable::kGuideApp).value_or(QString());
    co_await launchApp(guide);
    if (!self)
        throw notReady();
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_options.timeouts.guideWait_ms));
    if (!self)
        throw notReady();
    if (!m_pointer) {
        try {
            co_await ensurePointerSocket();
        } catch (...) {
            // Told below.
        }
        if (!self)
            throw notReady();
    }
    if (!m_pointer)
        throw stateError(QStringLiteral("LG pointer socket unavailable for GUIDE"));
    m_pointer->sendTextMessage(QString::fromUtf8(pointerButtonPayload(QStringLiteral("GUIDE"))));
}

} // namespace kelzo::lg
