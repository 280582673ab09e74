/*
 * Speaks the TV's JSON interface over HTTPS: finds a port that answers, pairs by PIN or checks a
 * stored token, then sends keys, app launches and power queries. connect() leads to the ready
 * phase, which ensureReady() demands before a command. Requests meet in request(), which turns a
 * bad reply into a RemoteError whose text looksLikeAuthFailure() can judge. The port, token and
 * pinned certificate carry over between attempts, while the HTTP client is replaced for each port
 * tried. m_generation counts disconnects, so a port search that was suspended during one can stop.
 */
#include "core/remotes/vizio/vizio_smartcast_client.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/vizio/vizio_https_client.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QTimer>
#include <exception>

namespace kelzo::vizio {

namespace {

RemoteError disposedError()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio remote disposed"));
}

// A string comes out without its JSON quotes and null as empty text, so callers can compare the
// text or test it for emptiness directly.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return toJsonText(value);
}

// An integer as it is, or text that holds a decimal integer.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        // " 42 " gives 42, while "4.2" or "4x" gives nothing.
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// The remotes' form of a failure's text (a remote error's kind and words).
QString remoteFailureText(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind an exception_ptr is reached.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

// The TLS handshake failed: the certificate was refused, or no TLS was spoken.
bool isHandshakeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteError &e) {
        return e.kind() == RemoteErrorKind::handshake;
    } catch (...) {
    }
    return false;
}

} // namespace

QString vizioPhaseText(VizioClientPhase phase)
{
    switch (phase) {
    case VizioClientPhase::disconnected:
        return QStringLiteral("VizioClientPhase.disconnected");
    case VizioClientPhase::connecting:
        return QStringLiteral("VizioClientPhase.connecting");
    case VizioClientPhase::awaitingPin:
        return QStringLiteral("VizioClientPhase.awaitingPin");
    case VizioClientPhase::ready:
        return QStringLiteral("VizioClientPhase.ready");
    case VizioClientPhase::failed:
        return QStringLiteral("VizioClientPhase.failed");
    }
    return QString();
}

// The PIN the user types, or why none came.
struct VizioSmartCastClient::PinWait
{
    SignalLatch latch;
    std::optional<QString> pin;
    std::optional<RemoteError> error;

    // The latch doubles as the mark that the wait is settled: whichever of PIN, time-out or
    // cancellation comes first wins, and later ones change nothing.
    bool pending() const { return !latch.isReleased(); }
    bool complete(const QString &value)
    {
        if (!pending())
            return false;
        // Stored before the release, because the release may resume the waiting pair() at once,
        // which then reads it.
        pin = value;
        latch.release();
        return true;
    }
    void fail(const RemoteError &reason)
    {
        if (!pending())
            return;
        error = reason;
        latch.release();
    }
};

VizioSmartCastClient::VizioSmartCastClient(std::optional<QString> token, QString address,
                                           std::function<void(const QString &)> onCertFingerprintSeen,
                                           std::optional<QString> pinnedCertFingerprint, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_token(std::move(token)),
      m_pinned(std::move(pinnedCertFingerprint)), m_onCertSeen(std::move(onCertFingerprintSeen))
{
}

VizioSmartCastClient::~VizioSmartCastClient()
{
    m_closed = true;
}

void VizioSmartCastClient::setPhase(VizioClientPhase phase)
{
    // A closed client tells no more phases, so coroutines that finish late stay silent.
    if (m_closed)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

// Starts with the port used last, since it is the likeliest to answer, and lists no port twice:
// when m_port is kSecondPort the order is kSecondPort, kFirstPort.
QList<quint16> VizioSmartCastClient::candidatePorts() const
{
    QList<quint16> ports{m_port};
    for (quint16 port : {kFirstPort, kSecondPort})
        if (!ports.contains(port))
            ports << port;
    return ports;
}

// Judges by words because the TV's refusal arrives as plain RESULT text. "TOKEN_INVALID" matches
// through the pair "token" and "invalid", while "INVALID_PARAMETER" does not. A match ends the
// port search, as another port would not make the token any better.
bool VizioSmartCastClient::looksLikeAuthFailure(const QString &errorText)
{
    const QString text = errorText.toLower();
    return text.contains(QLatin1String("unauthorized")) || text.contains(QLatin1String("requires_authentication"))
           || text.contains(QLatin1String("invalid_token"))
           || (text.contains(QLatin1String("token")) && text.contains(QLatin1String("invalid")))
           || text.contains(QLatin1String("denied")) || text.contains(QLatin1String("forbidden"));
}

void VizioSmartCastClient::closeHttpClient()
{
    if (!m_http)
        return;
    VizioHttpsClient *http = m_http;
    // Cleared before close(), so code that runs as a result of closing finds no client in use.
    // Deletion waits for the event loop because a call of the old client may still be on the
    // stack.
    m_http = nullptr;
    http->close();
    http->deleteLater();
}

// Replaces the HTTP client, which also ends requests left on the old one. The new one starts from
// the current m_pinned.
void VizioSmartCastClient::ensureHttpClient()
{
    closeHttpClient();
    QPointer<VizioSmartCastClient> self(this);
    m_http = new VizioHttpsClient(kConnectTimeout_ms, m_pinned,
                                  [self](const QString &fingerprint) {
                                      if (!self)
                                          return;
                                      // Remembered here too, so the client made for the next port
                                      // or connect() expects the same certificate.
                                      self->m_pinned = fingerprint;
                                      if (self->m_onCertSeen)
                                          self->m_onCertSeen(fingerprint);
                                  },
                                  this);
}

// Sends one request and gives the decoded object, or throws. After the await only the reply and
// locals are used; a change that reads a member there needs a QPointer check first, since the
// client may be gone.
QCoro::Task<Json> VizioSmartCastClient::request(QByteArray method, QString path, bool authenticated,
                                                std::optional<Json> body, int response_ms)
{
    QPointer<VizioHttpsClient> http = m_http;
    if (!http || http->isClosed())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio HTTP client closed"));
    if (method != "GET" && method != "PUT")
        throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("Vizio client method ") + QString::fromLatin1(method));
    QList<QPair<QByteArray, QByteArray>> headers{{"content-type", "application/json"}};
    if (authenticated) {
        const QString token = m_token.value_or(QString());
        if (token.isEmpty())
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio AUTH token missing"));
        headers.append({"AUTH", token.toUtf8()});
    }
    const QByteArray payload = body ? toJsonBytes(*body) : QByteArray();
    const VizioHttpReply reply = co_await http->send(method, m_address, m_port, path.toUtf8(), headers, payload, response_ms);

    Json decoded;
    try {
        decoded = parseJson(reply.body);
    } catch (const std::exception &e) {
        throw RemoteError(RemoteErrorKind::state,
                          QStringLiteral("Vizio bad JSON (%1): ").arg(reply.status) + remoteErrorTextForm(e));
    }
    if (!decoded.is_object())
        throw RemoteError(RemoteErrorKind::state,
                          QStringLiteral("Vizio bad JSON (%1): ").arg(reply.status)
                              + remoteErrorTextForm(RemoteError(RemoteErrorKind::state,
                                                                QStringLiteral("Vizio response was not a JSON object"))));
    const auto status = decoded.find("STATUS");
    if (status != decoded.end() && status->is_object()) {
        const auto result = status->find("RESULT");
        // A missing or null RESULT is no failure. Any other text is thrown unchanged, and before
        // the HTTP status is looked at, because the TV's own words tell more and
        // looksLikeAuthFailure() needs them.
        if (result != status->end() && !result->is_null() && textOf(*result) != QLatin1String("SUCCESS"))
            throw RemoteError(RemoteErrorKind::state, textOf(*result));
    }
    // A TV that answers with an error status has not done what was asked,
    // whatever its body says.
    if (reply.status < 200 || reply.status > 299) {
        QString why = QStringLiteral("Vizio request failed (HTTP %1").arg(reply.status);
        if (!reply.reason.isEmpty())
            why += QLatin1Char(' ') + QString::fromLatin1(reply.reason);
        throw RemoteError(RemoteErrorKind::state, why + QLatin1Char(')'));
    }
    co_return decoded;
}

QCoro::Task<Json> VizioSmartCastClient::put(QString path, Json body, bool authenticated)
{
    co_return co_await request("PUT", std::move(path), authenticated, std::move(body));
}

QCoro::Task<Json> VizioSmartCastClient::getPower(int response_ms)
{
    co_return co_await request("GET", QStringLiteral("/state/device/power_mode"), true, std::nullopt, response_ms);
}

// The phase alone is not enough: setToken() may have emptied the token of a client that is ready.
void VizioSmartCastClient::ensureReady() const
{
    if (m_phase == VizioClientPhase::ready && !m_token.value_or(QString()).isEmpty())
        return;
    if (m_phase == VizioClientPhase::ready)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio AUTH token missing"));
    throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio remote is not ready"));
}

// Runs the action on one candidate port after another until it succeeds. A refusal of the token
// ends the search at once; after other failures the next port is tried, and the last failure is
// thrown when none is left. The port that worked stays in m_port for later requests.
QCoro::Task<> VizioSmartCastClient::withPortFallback(Action action)
{
    QPointer<VizioSmartCastClient> self(this);
    const int generation = m_generation;
    std::exception_ptr last;
    for (const quint16 port : candidatePorts()) {
        if (!self || m_closed)
            throw disposedError();
        // disconnect() ran while the action was suspended: trying another port would reopen what
        // was just closed.
        if (m_generation != generation)
            break;
        m_port = port;
        ensureHttpClient();
        std::exception_ptr failure;
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return;
        if (self && looksLikeAuthFailure(remoteFailureText(failure)))
            std::rethrow_exception(failure);
        last = failure;
    }
    if (last)
        std::rethrow_exception(last);
    throw RemoteError(RemoteErrorKind::state, QStringLiteral("disconnected"));
}

// Disconnects first, which cancels a pending PIN wait and raises m_generation, so an earlier
// connect still under way gives up its port search. An empty token leads to pairing, any other to
// the stored token check. A failure sets the failed phase and is then passed to the caller.
QCoro::Task<> VizioSmartCastClient::connect()
{
    QPointer<VizioSmartCastClient> self(this);
    co_await disconnect();
    if (!self || m_closed)
        throw disposedError();
    setPhase(VizioClientPhase::connecting);
    ensureHttpClient();
    std::exception_ptr failure;
    try {
        if (!m_token.value_or(QString()).isEmpty()) {
            co_await connectWithStoredAuth();
        } else {
            // Captures the guarded pointer, as the client may be destroyed while a port is being
            // tried.
            const Action pairing = [self]() -> QCoro::Task<> {
                if (!self)
                    throw disposedError();
                co_await self->pair();
            };
            co_await withPortFallback(pairing);
            if (self)
                setPhase(VizioClientPhase::ready);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            setPhase(VizioClientPhase::failed);
        std::rethrow_exception(failure);
    }
    if (!self)
        throw disposedError();
}

// Tries the token with a power query on each port. An answer makes the client ready, a refused
// token is thrown at once, and a failed handshake is thrown after the other ports had their
// chance. Plain silence also ends in the ready phase, so ready does not prove that the TV was
// reached.
QCoro::Task<> VizioSmartCastClient::connectWithStoredAuth()
{
    QPointer<VizioSmartCastClient> self(this);
    const int generation = m_generation;
    std::optional<QString> last;
    // A TV that answers with a certificate it may not be trusted on is there:
    // the refusal is the outcome, not a TV that is off.
    std::exception_ptr refusedTls;
    for (const quint16 port : candidatePorts()) {
        if (!self || m_closed)
            throw disposedError();
        if (m_generation != generation)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("disconnected"));
        m_port = port;
        ensureHttpClient();
        std::exception_ptr failure;
        try {
            co_await getPower(kStoredAuthCheck_ms);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            throw disposedError();
        if (!failure) {
            setPhase(VizioClientPhase::ready);
            co_return;
        }
        const QString text = remoteFailureText(failure);
        if (looksLikeAuthFailure(text))
            std::rethrow_exception(failure);
        // The first handshake failure is kept, even if a later port fails in another way.
        if (!refusedTls && isHandshakeFailure(failure))
            refusedTls = failure;
        last = text;
    }
    if (refusedTls)
        std::rethrow_exception(refusedTls);
    // A TV that is off answers on no port; with the token it can still be woken and switched on.
    qInfo().noquote() << QStringLiteral("VizioSmartCastClient: AUTH present but API unreachable (")
                             + last.value_or(QStringLiteral("unknown")) + QStringLiteral("); ready for WoL/power-on");
    setPhase(VizioClientPhase::ready);
}

// Asks the TV to show a PIN, waits for the user, then trades PIN and request token for the lasting
// token. Both requests go out without authentication, as there is no token yet. Under
// withPortFallback() a failure here, a PIN time-out included, starts pairing anew on the next
// port.
QCoro::Task<> VizioSmartCastClient::pair()
{
    QPointer<VizioSmartCastClient> self(this);
    Json startBody = Json::object();
    startBody["DEVICE_ID"] = kDeviceId;
    startBody["DEVICE_NAME"] = kDeviceName;
    const Json start = co_await put(QStringLiteral("/pairing/start"), startBody, false);
    if (!self || m_closed)
        throw disposedError();
    const auto item = start.find("ITEM");
    if (item == start.end() || !item->is_object())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio pairing start missing ITEM"));
    const auto requestToken = item->find("PAIRING_REQ_TOKEN");
    if (requestToken == item->end() || requestToken->is_null())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio pairing start missing PAIRING_REQ_TOKEN"));
    const Json requestTokenValue = *requestToken;
    const auto challenge = item->find("CHALLENGE_TYPE");
    // A challenge type that is missing or not an integer counts as 1; "1" and 1 are the same.
    const qint64 challengeType = challenge != item->end() ? integerOf(*challenge).value_or(1) : 1;

    // Made before the phase is told, so a listener may answer at once.
    auto wait = std::make_shared<PinWait>();
    m_pin = wait;
    setPhase(VizioClientPhase::awaitingPin);
    {
        QTimer timer;
        timer.setSingleShot(true);
        // The timer shares ownership of the wait, and its block ends before the result is read, so
        // no time-out can fire later.
        QObject::connect(&timer, &QTimer::timeout, &wait->latch, [wait] {
            wait->fail(RemoteError(RemoteErrorKind::timeout, QStringLiteral("waiting for the Vizio PIN"), kPinTimeout_ms));
        });
        timer.start(kPinTimeout_ms);
        // A listener of the phase change may have settled the wait already; its signal has then
        // passed, and waiting for it would not end.
        if (wait->pending())
            co_await qCoro(&wait->latch, &SignalLatch::released);
    }
    if (!self || m_closed)
        throw disposedError();
    // Compared first because a disconnect and a new pairing may have put another wait in m_pin,
    // which must stay.
    if (m_pin == wait)
        m_pin.reset();
    if (wait->error)
        throw *wait->error;

    Json pairBody = Json::object();
    pairBody["DEVICE_ID"] = kDeviceId;
    pairBody["CHALLENGE_TYPE"] = challengeType;
    pairBody["RESPONSE_VALUE"] = wait->pin.value_or(QString());
    // The value goes back as a number where it can be read as one: the text "123" is sent as 123,
    // other values as they came.
    if (const std::optional<qint64> number = integerOf(requestTokenValue))
        pairBody["PAIRING_REQ_TOKEN"] = *number;
    else
        pairBody["PAIRING_REQ_TOKEN"] = requestTokenValue;
    const Json paired = co_await put(QStringLiteral("/pairing/pair"), pairBody, false);
    if (!self || m_closed)
        throw disposedError();
    QString token;
    const auto pairedItem = paired.find("ITEM");
    if (pairedItem != paired.end() && pairedItem->is_object()) {
        const auto authToken = pairedItem->find("AUTH_TOKEN");
        if (authToken != pairedItem->end())
            token = textOf(*authToken);
    }
    if (token.isEmpty())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio pairing did not return AUTH_TOKEN"));
    m_token = token;
    if (m_onToken) {
        // A copy, so replacing the callback while it is suspended does not destroy the captures it
        // still reads.
        const TokenCallback callback = m_onToken;
        co_await callback(token);
    }
}

bool VizioSmartCastClient::waitingForPin() const
{
    return m_pin && m_pin->pending();
}

// False when no PIN is awaited or the wait is already settled, so a second PIN does not replace
// the first.
bool VizioSmartCastClient::submitPin(const QString &pin)
{
    return m_pin && m_pin->complete(pin);
}

void VizioSmartCastClient::cancelPin()
{
    if (m_pin)
        m_pin->fail(RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio pairing cancelled")));
}

// The pending wait is failed before m_pin lets go of it; pair() holds its own share and can still
// read the error. The generation rises before the phase is told, so listeners already see the old
// attempt as outdated. It rises even if the client was disconnected already.
QCoro::Task<> VizioSmartCastClient::disconnect()
{
    cancelPin();
    m_pin.reset();
    closeHttpClient();
    ++m_generation;
    if (m_phase != VizioClientPhase::disconnected)
        setPhase(VizioClientPhase::disconnected);
    co_return;
}

QCoro::Task<> VizioSmartCastClient::dispose()
{
    // Goes before m_closed is set, since setPhase() would otherwise swallow the disconnected
    // phase.
    co_await disconnect();
    m_closed = true;
}

// A key without a pair fails before it is queued. Readiness is checked inside the queued action
// instead, because the phase may have changed by the time the key gets its turn.
QCoro::Task<> VizioSmartCastClient::sendKey(RemoteKey key)
{
    const std::optional<std::pair<int, int>> pair = VizioKeyMap::codesetAndCode(key);
    if (!pair)
        throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("No Vizio mapping for RemoteKey.") + remoteKeyName(key));
    QPointer<VizioSmartCastClient> self(this);
    const int codeset = pair->first;
    const int code = pair->second;
    const RemoteSendQueue::Action sending = [self, codeset, code]() -> QCoro::Task<> {
        if (!self)
            throw disposedError();
        co_await self->sendCodeset(codeset, code);
    };
    co_await m_queue.run(sending);
}

QCoro::Task<> VizioSmartCastClient::sendCodeset(int codeset, int code)
{
    ensureReady();
    Json press = Json::object();
    press["CODESET"] = codeset;
    press["CODE"] = code;
    press["ACTION"] = "KEYPRESS";
    Json body = Json::object();
    body["KEYLIST"] = Json::array({press});
    co_await put(QStringLiteral("/key_command/"), body);
}

QCoro::Task<> VizioSmartCastClient::launchApp(VizioAppTarget target)
{
    // Checked before the request is built, so a launch on an unconnected client fails with a clear
    // text.
    ensureReady();
    Json body = Json::object();
    body["VALUE"] = target.toLaunchValue();
    co_await put(QStringLiteral("/app/launch"), body);
}

QCoro::Task<> VizioSmartCastClient::openGuide()
{
    // The optional is dereferenced unchecked: vizioApps() has to keep an entry named "watchfree".
    co_await launchApp(*vizioApp(QStringLiteral("watchfree")));
}

// Reads VALUE of the first entry in ITEMS. 1 or "1" means on and any other integer off; a value
// that is no integer throws, so the caller can tell unknown from off.
QCoro::Task<bool> VizioSmartCastClient::readPowerOn()
{
    ensureReady();
    const Json reply = co_await getPower();
    const auto items = reply.find("ITEMS");
    if (items == reply.end() || !items->is_array() || items->empty())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio power response missing ITEMS"));
    const Json &first = items->front();
    std::optional<qint64> value;
    if (first.is_object()) {
        const auto it = first.find("VALUE");
        if (it != first.end())
            value = integerOf(*it);
    }
    if (!value)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio power value unreadable"));
    co_return *value == 1;
}

} // namespace kelzo::vizio
