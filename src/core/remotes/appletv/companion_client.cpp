/*
 * Runs one Companion session with an Apple TV: it opens the connection, pairs with a PIN or
 * verifies a stored pairing, turns encryption on, sends the system info and starts the session,
 * after which keys go out as HID requests. A request waits in m_pending under its transaction id
 * or, for pairing, its negated reply frame type; onFrame finds the entry by the same key and
 * releases its latch, and a stream error or disconnect fails whatever still waits. The client can
 * be deleted during a wait, so its coroutines check a QPointer before they go on with its members.
 */
#include "core/remotes/appletv/companion_client.h"

#include "core/common/detach.h"
#include "core/common/signal_latch.h"
#include "core/crypto/secure_random.h"
#include "core/remotes/appletv/apple_tv_key_map.h"
#include "core/remotes/appletv/companion_connection.h"
#include "core/remotes/remote_error.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QRandomGenerator>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

namespace kelzo::appletv {

namespace {

// Pairing replies wait under their frame type, kept apart from transaction ids (0 and up).
qint64 authKey(CompanionFrameType type)
{
    return -qint64(type);
}

// Makes the error text of a reply readable: text and integers are shown as they are, other kinds
// only by the name of their type.
QString valueText(const OpackValue &value)
{
    switch (value.kind()) {
    case OpackValue::Kind::text:
        return value.toText();
    case OpackValue::Kind::integer:
        return QString::number(value.toInteger());
    default:
        return value.typeName();
    }
}

// Messages are built outside the coroutines: GCC 12 cannot keep an
// initializer list's array in a coroutine frame.
OpackMap request(const QString &name, const OpackMap &content)
{
    // Type 2 marks a request; replies carry type 3, which is what onFrame looks for. The
    // transaction id _x is added later, by exchangeOpack.
    return OpackMap{{QStringLiteral("_i"), name}, {QStringLiteral("_t"), 2}, {QStringLiteral("_c"), content}};
}

OpackMap pairingMessage(const HapTlvItems &items, const QString &typeKey, int type)
{
    OpackMap message{{QStringLiteral("_pd"), HapTlv::write(items)}};
    // An empty typeKey leaves the entry out, as the second message of pair-verify needs.
    if (!typeKey.isEmpty())
        message.insert(typeKey, type);
    return message;
}

// A pairing message of the given state with one or two more items.
OpackMap pairingStep(int state, quint8 type, const QByteArray &value, const QString &typeKey, int typeValue,
                     std::optional<std::pair<quint8, QByteArray>> extra = std::nullopt)
{
    // The state is a single raw byte and goes first; state 3 with a public key and a proof as the
    // extra item makes M3 of pair-setup.
    HapTlvItems items{{hap_tlv_type::state, QByteArray(1, char(state))}, {type, value}};
    if (extra)
        items.append(*extra);
    return pairingMessage(items, typeKey, typeValue);
}

OpackMap systemInfoRequest(const QString &rapportId, const QString &pubId, const std::optional<QByteArray> &controllerId,
                           const QString &name)
{
    OpackMap content{{QStringLiteral("_bf"), 0},
                     {QStringLiteral("_cf"), 512},
                     {QStringLiteral("_clFl"), 128},
                     {QStringLiteral("_i"), rapportId}};
    if (controllerId)
        content.insert(QStringLiteral("_idsID"), *controllerId);
    content.insert(QStringLiteral("_pubID"), pubId);
    content.insert(QStringLiteral("_sf"), 256);
    content.insert(QStringLiteral("_sv"), QStringLiteral("170.18"));
    content.insert(QStringLiteral("model"), QStringLiteral("iPhone14,2"));
    content.insert(QStringLiteral("name"), name);
    return request(QStringLiteral("_systemInfo"), content);
}

OpackMap sessionStartRequest(qint64 sid)
{
    return request(QStringLiteral("_sessionStart"),
                   OpackMap{{QStringLiteral("_srvT"), QStringLiteral("com.apple.tvremoteservices")}, {QStringLiteral("_sid"), sid}});
}

OpackMap hidRequest(int code, bool down)
{
    // 1 presses the button and 2 releases it; a key stroke needs both requests, which sendKey
    // sends in turn.
    return request(QStringLiteral("_hidC"), OpackMap{{QStringLiteral("_hBtS"), down ? 1 : 2}, {QStringLiteral("_hidC"), code}});
}

OpackMap sessionStartTvrcRequest()
{
    return request(QStringLiteral("TVRCSessionStart"), OpackMap{{QStringLiteral("ProtocolVersionKey"), QStringLiteral("1.2")}});
}

// M1 of pair-setup: method 0 and state 1, each as one raw byte. The TV's answer, M2, brings the
// salt and its public key.
OpackMap pairSetupStart()
{
    return pairingMessage({{hap_tlv_type::method, QByteArray(1, '\0')}, {hap_tlv_type::state, QByteArray(1, '\1')}},
                          QStringLiteral("_pwTy"), 1);
}

RemoteError disposedError()
{
    return RemoteError(RemoteErrorKind::state, QStringLiteral("CompanionClient disposed"));
}

} // namespace

// One exchange waiting for its reply, shared by exchange and m_pending so that it survives
// whichever lets go first. Once done is released, either reply holds the message or error holds
// the reason.
struct CompanionClient::Pending
{
    SignalLatch done;
    std::optional<OpackMap> reply;
    QString error;
};

// Opens nothing; connect does that. Transaction ids start at a random number from 0 to 32766 and
// count up, which keeps them apart from the negative keys of pairing replies.
CompanionClient::CompanionClient(std::optional<QString> credentials, QString host, quint16 port, PinRequest requestPin,
                                 PairedCallback onPaired, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_requestPin(std::move(requestPin))
    , m_onPaired(std::move(onPaired))
    , m_credentials(std::move(credentials))
    , m_nextXid(QRandomGenerator::global()->bounded(32767))
    , m_auth(SrpAuthHandler::randomUuid().toUtf8())
{
}

CompanionClient::~CompanionClient()
{
    // Waiting exchanges are not woken here: they find the client gone when
    // their time-out ends.
    m_phasesClosed = true;
    m_pending.clear();
    // This also takes the connection out of the client's ownership, so it can finish closing after
    // the client is gone.
    dropConnection();
}

bool CompanionClient::isConnected() const
{
    // The phase alone is not enough, as it changes only when an error or a disconnect is reported;
    // the socket is asked too.
    return m_phase == CompanionClientPhase::ready && m_connection && m_connection->isOpen();
}

// The steps build on each other: open, pair or verify (which turns encryption on), system info,
// session start and last the optional TVRC start; ready is set only at the end. A failure between
// pairing and session start sets failed, closes the connection and is thrown to the caller.
QCoro::Task<> CompanionClient::connect()
{
    if (m_disposed)
        throw disposedError();
    if (isConnected())
        co_return;
    QPointer<CompanionClient> self(this);
    dropConnection();
    setPhase(CompanionClientPhase::connecting);
    // A socket that does not open leaves the phase at connecting.
    co_await openConnection();
    if (!self)
        throw disposedError();

    std::exception_ptr failure;
    try {
        // Missing or unreadable credentials lead to a new pairing with a PIN; otherwise the stored
        // one is verified.
        const std::optional<HapCredentials> stored = HapCredentials::tryParse(m_credentials);
        if (!stored)
            co_await pairSetup();
        else
            co_await pairVerify(*stored);
        if (!self)
            throw disposedError();
        co_await sendSystemInfo();
        if (!self)
            throw disposedError();
        co_await sessionStart();
    } catch (...) {
        // Held until after the handler, since disconnect must be awaited and co_await is not
        // allowed in a catch block.
        failure = std::current_exception();
    }
    if (!self)
        throw disposedError();
    if (failure) {
        // Must come before disconnect, which sets the phase to disconnected unless it is already
        // failed.
        setPhase(CompanionClientPhase::failed);
        co_await disconnect();
        std::rethrow_exception(failure);
    }
    // The session works without this request: an error is only logged, and a TV that does not
    // answer it delays ready by one time-out.
    try {
        co_await exchangeOpack(sessionStartTvrcRequest());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Companion TVRCSessionStart ignored: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        throw disposedError();
    setPhase(CompanionClientPhase::ready);
}

QCoro::Task<> CompanionClient::openConnection()
{
    auto *connection = new CompanionConnection(m_host, m_port, this);
    // Stored before the wait, so that disconnect can drop a connection that is still opening; the
    // signals are hooked up before it as well, so no early frame is missed.
    m_connection = connection;
    QObject::connect(connection, &CompanionConnection::frameReceived, this, &CompanionClient::onFrame);
    QObject::connect(connection, &CompanionConnection::streamError, this, &CompanionClient::onFrameError);
    co_await connection->connect();
}

// Pair-setup in six messages, of which the TV sends the even ones: salt and public key, its proof,
// its encrypted data. The PIN is asked for after M2, and the new credentials are kept only once a
// pair-verify with them has succeeded.
QCoro::Task<> CompanionClient::pairSetup()
{
    if (!m_requestPin)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Pairing required but requestPin was not provided"));
    QPointer<CompanionClient> self(this);
    m_auth.initialize();

    const OpackMap m2 = co_await exchangeAuth(CompanionFrameType::psStart, pairSetupStart());
    const HapTlvMap m2Tlv = pairingTlv(m2);
    if (!m2Tlv.contains(hap_tlv_type::salt) || !m2Tlv.contains(hap_tlv_type::publicKey))
        throw CompanionError(QStringLiteral("Pair-setup M2 missing salt/public key"));

    setPhase(CompanionClientPhase::awaitingPin);
    // There is no time-out on this wait here; the callback has to bring its own.
    const std::optional<QString> typed = co_await m_requestPin();
    if (!self)
        throw disposedError();
    const QString pin = typed.value_or(QString()).trimmed();
    // No answer, an empty one and one of blanks only all end the pairing before a proof is sent.
    if (pin.isEmpty())
        throw CompanionError(QStringLiteral("Pairing cancelled"));

    setPhase(CompanionClientPhase::connecting);
    // m_auth carries its state from step to step, so step1 to step4 must run in this order.
    m_auth.step1(pin);
    const auto [publicValue, proof] = m_auth.step2(m2Tlv.value(hap_tlv_type::publicKey), m2Tlv.value(hap_tlv_type::salt));

    const OpackMap m4 = co_await exchangeAuth(
        CompanionFrameType::psNext,
        pairingStep(3, hap_tlv_type::publicKey, publicValue, QStringLiteral("_pwTy"), 1,
                    std::pair<quint8, QByteArray>(hap_tlv_type::proof, proof)));
    const HapTlvMap m4Tlv = pairingTlv(m4);
    // The TV has to prove that it knows the PIN as well; M5 is not sent unless its proof holds.
    if (!m4Tlv.contains(hap_tlv_type::proof) || !m_auth.verifyServerProof(m4Tlv.value(hap_tlv_type::proof)))
        throw CompanionError(QStringLiteral("Apple TV SRP proof mismatch"));

    const QByteArray m5Data = m_auth.step3();
    const OpackMap m6 = co_await exchangeAuth(
        CompanionFrameType::psNext,
        pairingStep(5, hap_tlv_type::encryptedData, m5Data, QStringLiteral("_pwTy"), 1));
    const HapTlvMap m6Tlv = pairingTlv(m6);
    if (!m6Tlv.contains(hap_tlv_type::encryptedData))
        throw CompanionError(QStringLiteral("Pair-setup M6 missing encrypted data"));
    const HapCredentials credentials = m_auth.step4(m6Tlv.value(hap_tlv_type::encryptedData));

    // The Apple TV expects pair-verify on a fresh connection.
    dropConnection();
    co_await openConnection();
    if (!self)
        throw disposedError();
    co_await pairVerify(credentials);
    if (!self)
        throw disposedError();

    // Set before the callback and before connect goes on: sendSystemInfo takes the controller id
    // from here, and a later connect verifies instead of pairing again.
    m_credentials = credentials.toStorageString();
    if (m_onPaired) {
        co_await m_onPaired(*m_credentials);
        if (!self)
            throw disposedError();
    }
}

// Proves a known pairing in four messages and ends with encryption turned on. The credentials are
// taken by value, so they stay valid in the coroutine frame through its waits.
QCoro::Task<> CompanionClient::pairVerify(HapCredentials credentials)
{
    QPointer<CompanionClient> self(this);
    const QByteArray ownKey = m_auth.initialize().second;
    const OpackMap m2 = co_await exchangeAuth(
        CompanionFrameType::pvStart,
        pairingStep(1, hap_tlv_type::publicKey, ownKey, QStringLiteral("_auTy"), 4));
    const HapTlvMap m2Tlv = pairingTlv(m2);
    if (!m2Tlv.contains(hap_tlv_type::publicKey) || !m2Tlv.contains(hap_tlv_type::encryptedData))
        throw CompanionError(QStringLiteral("Pair-verify M2 missing fields"));
    const QByteArray data =
        m_auth.verify1(credentials, m2Tlv.value(hap_tlv_type::publicKey), m2Tlv.value(hap_tlv_type::encryptedData));

    const OpackMap m4 = co_await exchangeAuth(CompanionFrameType::pvNext,
                                              pairingStep(3, hap_tlv_type::encryptedData, data, QString(), 0));
    if (!self)
        throw disposedError();
    // A TV that no longer knows this pairing says so here; without this check
    // the session would only time out on its first encrypted request.
    if (m4.contains(QStringLiteral("_pd")))
        pairingTlv(m4);
    const auto [sendKey, receiveKey] = m_auth.verify2();
    // disconnect may have cleared the connection during the waits above.
    if (!m_connection)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Not connected"));
    // Must follow M4: the pair-verify messages travel before encryption is on, and the session
    // requests after it.
    m_connection->enableEncryption(sendKey, receiveKey);
}

// Gets the TLV items out of a pairing reply. It throws when _pd is missing or has the wrong form
// and when the items hold an error, so callers only have to check for the items they need.
HapTlvMap CompanionClient::pairingTlv(const OpackMap &reply)
{
    const OpackValue *pd = reply.find(QStringLiteral("_pd"));
    QByteArray bytes;
    if (pd && pd->kind() == OpackValue::Kind::bytes) {
        bytes = pd->toBytes();
    } else if (pd && pd->kind() == OpackValue::Kind::list) {
        // The bytes may also come as a list of integers; each is cut to its low 8 bits, so 511
        // becomes 255.
        for (const OpackValue &item : pd->list()) {
            if (item.kind() != OpackValue::Kind::integer)
                throw CompanionError(QStringLiteral("Auth frame missing _pd"));
            bytes.append(char(item.toInteger() & 0xFF));
        }
    } else {
        throw CompanionError(QStringLiteral("Auth frame missing _pd"));
    }
    const HapTlvMap tlv = HapTlv::read(bytes);
    if (tlv.contains(hap_tlv_type::error)) {
        const QByteArray error = tlv.value(hap_tlv_type::error);
        // The first byte is the code: 2 ends up as "0x02" with the reason authentication. An empty
        // item has no code and is shown as "?" with the reason unknown.
        const std::optional<int> code = error.isEmpty() ? std::nullopt : std::optional<int>(quint8(error[0]));
        QString reason;
        switch (code.value_or(-1)) {
        case 2:
            reason = QStringLiteral("authentication");
            break;
        case 3:
            reason = QStringLiteral("backoff");
            break;
        case 4:
            reason = QStringLiteral("max peers");
            break;
        case 5:
            reason = QStringLiteral("max tries");
            break;
        case 6:
            reason = QStringLiteral("unavailable");
            break;
        case 7:
            reason = QStringLiteral("busy");
            break;
        default:
            reason = QStringLiteral("unknown");
        }
        const QString codeText = code ? QStringLiteral("%1").arg(*code, 2, 16, QLatin1Char('0')) : QStringLiteral("?");
        throw CompanionError(QStringLiteral("Companion auth error TLV present (0x") + codeText + QStringLiteral("): ") + reason);
    }
    return tlv;
}

QCoro::Task<> CompanionClient::sendSystemInfo()
{
    // After a new pairing, pairSetup has already put the credentials in m_credentials, so the
    // controller id can be sent in that case too.
    const std::optional<HapCredentials> stored = HapCredentials::tryParse(m_credentials);
    const OpackMap message = systemInfoRequest(rapportId(), pubId(),
                                               stored ? std::optional<QByteArray>(stored->controllerId) : std::nullopt,
                                               QString::fromUtf8(kClientName));
    co_await exchangeOpack(message);
}

QCoro::Task<> CompanionClient::sessionStart()
{
    // The upper limit is left out, so the id lies between 0 and 2147483646.
    const qint64 sid = QRandomGenerator::global()->bounded(2147483647);
    const OpackMap reply = co_await exchangeOpack(sessionStartRequest(sid));
    const OpackValue *content = reply.find(QStringLiteral("_c"));
    if (!content || content->kind() != OpackValue::Kind::map)
        throw CompanionError(QStringLiteral("Companion _sessionStart missing _c"));
    // The TV's own _sid only has to be there and be readable as a number; its value is not kept.
    if (!asXid(content->find(QStringLiteral("_sid"))))
        throw CompanionError(QStringLiteral("Companion _sessionStart missing remote _sid"));
}

QCoro::Task<OpackMap> CompanionClient::exchangeAuth(CompanionFrameType type, OpackMap message)
{
    // A start frame is answered by the next frame of its kind: psStart waits under psNext, while
    // psNext waits under its own type. As the type is the whole key, only one pairing exchange of
    // a kind can wait at a time.
    const CompanionFrameType replyType = type == CompanionFrameType::psStart   ? CompanionFrameType::psNext
                                         : type == CompanionFrameType::pvStart ? CompanionFrameType::pvNext
                                                                               : type;
    co_return co_await exchange(type, std::move(message), authKey(replyType));
}

QCoro::Task<OpackMap> CompanionClient::exchangeOpack(OpackMap message)
{
    // With an id of its own for each request, several can wait at once and be answered in any
    // order.
    const qint64 xid = m_nextXid++;
    message.insert(QStringLiteral("_x"), xid);
    co_return co_await exchange(CompanionFrameType::eOpack, std::move(message), xid);
}

// Sends one message and waits for the reply that onFrame files under the key. An error reply or a
// lost connection ends in a CompanionError, silence in a timeout error, and a client deleted
// meanwhile in the disposed error.
QCoro::Task<OpackMap> CompanionClient::exchange(CompanionFrameType type, OpackMap message, qint64 key)
{
    if (!m_connection)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Not connected"));
    auto pending = std::make_shared<Pending>();
    // Entered before sending, so that even an immediate reply finds its entry.
    m_pending.insert(key, pending);
    // Removes the entry only while it is still this one, as a later exchange with the same key may
    // have replaced it.
    auto forget = [this, key, pending] {
        const auto found = m_pending.constFind(key);
        if (found != m_pending.cend() && *found == pending)
            m_pending.erase(found);
    };
    try {
        m_connection->send(type, Opack::pack(message));
    } catch (...) {
        forget();
        throw;
    }
    QPointer<CompanionClient> self(this);
    // If the latch was released during send, its signal is already over, and waiting for it would
    // only run into the time-out.
    if (!pending->done.isReleased())
        co_await qCoro(&pending->done, &SignalLatch::released, std::chrono::milliseconds(m_exchangeTimeout_ms));
    if (!self)
        throw disposedError();
    // The latch tells whether an answer came. With the entry removed, a reply that arrives later
    // finds nothing and is ignored.
    if (!pending->done.isReleased()) {
        forget();
        throw RemoteError(RemoteErrorKind::timeout, QStringLiteral("no Companion reply"), m_exchangeTimeout_ms);
    }
    if (pending->reply)
        co_return *pending->reply;
    // A released latch without a reply means that complete or failPending has set the error text.
    throw CompanionError(pending->error);
}

QCoro::Task<> CompanionClient::hid(int code, bool down)
{
    co_await exchangeOpack(hidRequest(code, down));
}

QCoro::Task<> CompanionClient::sendKey(RemoteKey key)
{
    const std::optional<int> code = AppleTvKeyMap::code(key);
    // Checked before the connection, so a key without a button, such as mute, is reported as
    // unsupported even when no session is open.
    if (!code)
        throw RemoteError(RemoteErrorKind::unsupported,
                          QStringLiteral("Apple TV has no mapping for RemoteKey.") + remoteKeyName(key));
    if (!isConnected())
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Apple TV remote is not connected"));
    co_await hid(*code, true);
    std::exception_ptr releaseFailure;
    try {
        co_await hid(*code, false);
    } catch (...) {
        releaseFailure = std::current_exception();
    }
    if (releaseFailure) {
        // A button left down keeps repeating on the TV: try the release once more.
        try {
            co_await hid(*code, false);
        } catch (...) {
        }
        // The first failure is reported even when the second release went through.
        std::rethrow_exception(releaseFailure);
    }
}

void CompanionClient::onFrame(const CompanionFrame &frame)
{
    // A frame that cannot be decoded is logged and dropped here, so no exception leaves the slot;
    // the exchange it belonged to then runs into its time-out.
    try {
        const OpackMap message = Opack::unpackMap(frame.payload);
        switch (frame.type) {
        case CompanionFrameType::psStart:
        case CompanionFrameType::psNext:
        case CompanionFrameType::pvStart:
        case CompanionFrameType::pvNext:
            // Pairing replies are matched by frame type alone; an error inside one is found later,
            // when pairingTlv reads it.
            complete(authKey(frame.type), message, QString());
            return;
        default:
            break;
        }
        const OpackValue *type = message.find(QStringLiteral("_t"));
        // Type 3 is accepted both as an integer and as text.
        const bool response = type
                              && ((type->kind() == OpackValue::Kind::integer && type->toInteger() == 3)
                                  || (type->kind() == OpackValue::Kind::text && type->toText() == QLatin1String("3")));
        if (!response)
            return; // events and requests from the Apple TV
        const std::optional<qint64> xid = asXid(message.find(QStringLiteral("_x")));
        if (!xid)
            return;
        // A reply with _em counts as failed whatever else it carries, and exchange throws this
        // text.
        if (const OpackValue *error = message.find(QStringLiteral("_em")))
            complete(*xid, std::nullopt, QStringLiteral("Companion error: ") + valueText(*error));
        else
            complete(*xid, message, QString());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Companion decode failed: ") + QString::fromUtf8(error.what());
    }
}

void CompanionClient::complete(qint64 key, std::optional<OpackMap> reply, const QString &error)
{
    // Taking the entry out first makes a repeated reply find nothing. The result is filled in
    // before the release, because that may resume exchange at once.
    const std::shared_ptr<Pending> pending = m_pending.take(key);
    if (!pending || pending->done.isReleased())
        return;
    pending->reply = std::move(reply);
    pending->error = error;
    pending->done.release();
}

void CompanionClient::onFrameError(const QString &error)
{
    qDebug().noquote() << QStringLiteral("Companion frame error: ") + error;
    failPending(error);
    // Only a ready session turns into disconnected here. While connecting, the exchange failed
    // above makes connect set the failed phase itself.
    if (m_phase == CompanionClientPhase::ready)
        setPhase(CompanionClientPhase::disconnected);
}

// Reads a number the TV may send in several forms: 7, 7.9 and the text " 7 " all give 7, and other
// kinds give nothing.
std::optional<qint64> CompanionClient::asXid(const OpackValue *value)
{
    if (!value)
        return std::nullopt;
    switch (value->kind()) {
    case OpackValue::Kind::integer:
        return value->toInteger();
    case OpackValue::Kind::real: {
        const double d = value->toReal();
        // 9.2e18 lies just below the largest qint64, about 9.223e18; casting NaN or a value out of
        // range would be undefined.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    case OpackValue::Kind::text: {
        bool ok = false;
        const qint64 parsed = value->toText().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void CompanionClient::failPending(const QString &error)
{
    // The table is emptied before the loop, so a coroutine resumed by a release can start a new
    // exchange without changing what is being walked.
    const QHash<qint64, std::shared_ptr<Pending>> pending = std::exchange(m_pending, {});
    for (const std::shared_ptr<Pending> &entry : pending) {
        if (entry->done.isReleased())
            continue;
        entry->error = error;
        entry->done.release();
    }
}

void CompanionClient::setPhase(CompanionClientPhase phase)
{
    // The field changes at once, so isConnected follows straight away; only the signal is queued.
    m_phase = phase;
    if (m_phasesClosed)
        return;
    // Listeners hear of a phase once the step that set it has returned.
    QMetaObject::invokeMethod(
        this,
        [this, phase] {
            // Asked again on delivery: dispose closes the phases right after disconnect has queued
            // its own, which then goes unannounced.
            if (!m_phasesClosed)
                Q_EMIT phaseChanged(phase);
        },
        Qt::QueuedConnection);
}

void CompanionClient::dropConnection()
{
    CompanionConnection *connection = m_connection.data();
    // Cleared first, so that new exchanges are refused while the old connection closes in the
    // background.
    m_connection = nullptr;
    if (!connection)
        return;
    connection->disconnect(this);
    // Without a parent the connection outlives the client if need be; the coroutine below deletes
    // it once its dispose is done.
    connection->setParent(nullptr);
    detach(
        [](CompanionConnection *dropped) -> QCoro::Task<> {
            // The connection may already be deleted when its dispose returns.
            QPointer<CompanionConnection> guard(dropped);
            co_await dropped->dispose();
            if (guard)
                guard->deleteLater();
        }(connection),
        QStringLiteral("Closing the Companion connection"));
}

QCoro::Task<> CompanionClient::disconnect()
{
    // No reply can come once the connection is dropped, so the waiting exchanges end now and not
    // at their time-outs.
    failPending(QStringLiteral("Disconnected"));
    dropConnection();
    // A failed phase is kept, so that a failed connect still shows as failed after its clean-up.
    if (m_phase != CompanionClientPhase::failed)
        setPhase(CompanionClientPhase::disconnected);
    co_return;
}

QCoro::Task<> CompanionClient::dispose()
{
    if (m_disposed)
        co_return;
    // Set before anything else, so a second dispose returns at once and connect refuses to start.
    m_disposed = true;
    co_await disconnect();
    m_phasesClosed = true;
}

QString CompanionClient::rapportId()
{
    // Made on first use from 6 random bytes, 12 hex digits, and then the same for the life of this
    // client.
    if (m_rapportId.isEmpty())
        m_rapportId = QString::fromLatin1(crypto::secureRandomBytes(6).toHex());
    return m_rapportId;
}

QString CompanionClient::pubId()
{
    if (m_pubId.isEmpty()) {
        const QByteArray bytes = crypto::secureRandomBytes(6);
        QStringList pairs;
        // The bytes 0x0a and 0xff give 0A:FF. The cast to quint8 keeps bytes above 0x7f from being
        // read as negative, and the padding keeps two digits for each.
        for (const char byte : bytes)
            pairs.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
        m_pubId = pairs.join(QLatin1Char(':'));
    }
    return m_pubId;
}

} // namespace kelzo::appletv
