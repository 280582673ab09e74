#pragma once

// One Companion session with one Apple TV: connects, pairs with the PIN the TV
// shows (or proves the stored pairing), switches to encryption, introduces
// itself, starts the session and sends keys as HID button presses. Requests
// are OPACK maps answered by the response with the same transaction id.
#include "core/remotes/appletv/companion_frame.h"
#include "core/remotes/appletv/hap_credentials.h"
#include "core/remotes/appletv/hap_tlv.h"
#include "core/remotes/appletv/opack.h"
#include "core/remotes/appletv/srp_auth_handler.h"
#include "core/remotes/remote_key.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::appletv {

class CompanionConnection;

// A reply or a pairing step the Apple TV did not accept; the text says which.
class CompanionError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

enum class CompanionClientPhase { idle, connecting, awaitingPin, ready, failed, disconnected };

class CompanionClient : public QObject
{
    Q_OBJECT
public:
    // The PIN the user typed, or nothing when the user cancelled.
    using PinRequest = std::function<QCoro::Task<std::optional<QString>>()>;
    // Receives the new credentials' storage form after pair-setup.
    using PairedCallback = std::function<QCoro::Task<>(const QString &credentials)>;

    static constexpr int kExchangeTimeout_ms = 15000;
    static constexpr const char *kClientName = "Kelzo Control";

    CompanionClient(std::optional<QString> credentials, QString host, quint16 port, PinRequest requestPin = {},
                    PairedCallback onPaired = {}, QObject *parent = nullptr);
    ~CompanionClient() override;

    CompanionClientPhase phase() const { return m_phase; }
    bool isConnected() const;
    const std::optional<QString> &credentials() const { return m_credentials; }
    // Tests shorten the wait for a reply.
    void setExchangeTimeout(int timeout_ms) { m_exchangeTimeout_ms = timeout_ms; }

    QCoro::Task<> connect();
    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> disconnect();
    QCoro::Task<> dispose();

Q_SIGNALS:
    // Each phase is delivered after the step that set it has finished; none
    // after dispose().
    void phaseChanged(kelzo::appletv::CompanionClientPhase phase);

private:
    // The fuzz target of the TVs' messages hands them to the handler directly.
    friend struct MessageFuzzProbe;

    struct Pending;

    QCoro::Task<> openConnection();
    QCoro::Task<> pairSetup();
    QCoro::Task<> pairVerify(HapCredentials credentials);
    static HapTlvMap pairingTlv(const OpackMap &reply);
    QCoro::Task<> sendSystemInfo();
    QCoro::Task<> sessionStart();
    QCoro::Task<OpackMap> exchangeAuth(CompanionFrameType type, OpackMap message);
    QCoro::Task<OpackMap> exchangeOpack(OpackMap message);
    QCoro::Task<OpackMap> exchange(CompanionFrameType type, OpackMap message, qint64 key);
    QCoro::Task<> hid(int code, bool down);
    void onFrame(const CompanionFrame &frame);
    void onFrameError(const QString &error);
    static std::optional<qint64> asXid(const OpackValue *value);
    void complete(qint64 key, std::optional<OpackMap> reply, const QString &error);
    void failPending(const QString &error);
    void setPhase(CompanionClientPhase phase);
    void dropConnection();
    QString rapportId();
    QString pubId();

    QString m_host;
    quint16 m_port;
    PinRequest m_requestPin;
    PairedCallback m_onPaired;
    std::optional<QString> m_credentials;
    QPointer<CompanionConnection> m_connection;
    QHash<qint64, std::shared_ptr<Pending>> m_pending;
    CompanionClientPhase m_phase = CompanionClientPhase::idle;
    bool m_phasesClosed = false;
    qint64 m_nextXid;
    bool m_disposed = false;
    SrpAuthHandler m_auth;
    QString m_rapportId;
    QString m_pubId;
    int m_exchangeTimeout_ms = kExchangeTimeout_ms;
};

} // namespace kelzo::appletv
