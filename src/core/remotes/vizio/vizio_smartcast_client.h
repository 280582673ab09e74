#pragma once

// A Vizio SmartCast TV over its HTTPS JSON interface: port 7345 first, then
// 9000, the port that answered kept for the next time. Pairing is a PIN
// exchange whose token every later request carries in the "AUTH" header.
// Keys go out one after another; launches and power reads do not queue.
#include "core/common/json.h"
#include "core/remotes/remote_key.h"
#include "core/remotes/remote_send_queue.h"
#include "core/remotes/vizio/vizio_key_map.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::vizio {

class VizioHttpsClient;

enum class VizioClientPhase { disconnected, connecting, awaitingPin, ready, failed };

// "VizioClientPhase." and the phase's name.
QString vizioPhaseText(VizioClientPhase phase);

class VizioSmartCastClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kFirstPort = 7345;
    static constexpr quint16 kSecondPort = 9000;
    static constexpr int kConnectTimeout_ms = 8000;
    static constexpr int kResponseTimeout_ms = 10000;
    static constexpr int kStoredAuthCheck_ms = 8000;
    static constexpr int kPinTimeout_ms = 90000;
    static inline const QString kDeviceId = QStringLiteral("kelzo-control");
    static inline const QString kDeviceName = QStringLiteral("Kelzo Control");

    using TokenCallback = std::function<QCoro::Task<>(QString token)>;

    VizioSmartCastClient(std::optional<QString> token, QString address,
                         std::function<void(const QString &fingerprint)> onCertFingerprintSeen = {},
                         std::optional<QString> pinnedCertFingerprint = std::nullopt, QObject *parent = nullptr);
    ~VizioSmartCastClient() override;

    const QString &address() const { return m_address; }
    quint16 port() const { return m_port; }
    QString token() const { return m_token.value_or(QString()); }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    // Told a newly issued token and awaited before the client reports ready.
    void setTokenCallback(TokenCallback callback) { m_onToken = std::move(callback); }
    // The next HTTP client trusts the first certificate it meets again.
    void dropPinnedCertificate() { m_pinned.reset(); }
    VizioClientPhase phase() const { return m_phase; }
    bool isDisposed() const { return m_closed; }

    // Completes when ready; throws otherwise (phase failed).
    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    QCoro::Task<> dispose();

    // True while the client waits for the PIN the TV shows.
    bool waitingForPin() const;
    // The PIN for the pending wait; false when none is pending.
    bool submitPin(const QString &pin);
    // Ends a pending PIN wait with "Vizio pairing cancelled".
    void cancelPin();

    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> sendCodeset(int codeset, int code);
    QCoro::Task<> launchApp(VizioAppTarget target);
    QCoro::Task<> openGuide();
    QCoro::Task<bool> readPowerOn();

    // The ports a connection tries, in order: the current one, 7345, 9000.
    QList<quint16> candidatePorts() const;
    static bool looksLikeAuthFailure(const QString &errorText);

Q_SIGNALS:
    void phaseChanged(kelzo::vizio::VizioClientPhase phase);

private:
    struct PinWait;
    using Action = std::function<QCoro::Task<>()>;

    QCoro::Task<Json> request(QByteArray method, QString path, bool authenticated, std::optional<Json> body,
                              int response_ms = kResponseTimeout_ms);
    QCoro::Task<Json> put(QString path, Json body, bool authenticated = true);
    QCoro::Task<Json> getPower(int response_ms = kResponseTimeout_ms);
    void ensureReady() const;
    void ensureHttpClient();
    void closeHttpClient();
    QCoro::Task<> withPortFallback(Action action);
    QCoro::Task<> connectWithStoredAuth();
    QCoro::Task<> pair();
    void setPhase(VizioClientPhase phase);

    QString m_address;
    quint16 m_port = kFirstPort;
    std::optional<QString> m_token;
    std::optional<QString> m_pinned;
    std::function<void(const QString &)> m_onCertSeen;
    TokenCallback m_onToken;
    QPointer<VizioHttpsClient> m_http;
    VizioClientPhase m_phase = VizioClientPhase::disconnected;
    bool m_closed = false;
    // Raised by every disconnect: an attempt that sees it change stops.
    int m_generation = 0;
    std::shared_ptr<PinWait> m_pin;
    RemoteSendQueue m_queue;
};

} // namespace kelzo::vizio

Q_DECLARE_METATYPE(kelzo::vizio::VizioClientPhase)
