#pragma once

// The remote-control channel of a Samsung Tizen TV: a secure WebSocket on port
// 8002 opened for a named application. The first connection makes the TV ask
// the user to allow the application; the TV then issues a token that later
// connections present. Keys go out as JSON messages, one after another.
#include "core/remotes/remote_key.h"
#include "core/remotes/remote_send_queue.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace kelzo::samsung {

enum class SamsungClientPhase { disconnected, connecting, awaitingTvApproval, ready, failed };

class SamsungTizenClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 8002;
    static constexpr int kHandshakeTimeout_ms = 15000;
    static constexpr int kApprovalTimeout_ms = 60000;
    static inline const QString kAppName = QStringLiteral("Kelzo Control");
    static inline const QString kChannelPath = QStringLiteral("/api/v2/channels/samsung.remote.control");

    SamsungTizenClient(QString address, std::optional<QString> token,
                       std::optional<QString> pinnedCertFingerprint = std::nullopt,
                       std::function<void(const QString &fingerprint)> onCertFingerprintSeen = {},
                       QObject *parent = nullptr);
    ~SamsungTizenClient() override;

    const QString &address() const { return m_address; }
    QString token() const { return m_token.value_or(QString()); }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    // Told a token the TV issued that differs from the one held; not awaited.
    void setTokenCallback(std::function<void(const QString &token)> callback) { m_onToken = std::move(callback); }
    // The next connection trusts the first certificate it meets again.
    void dropPinnedCertificate() { m_pinned.reset(); }
    SamsungClientPhase phase() const { return m_phase; }
    bool isDisposed() const { return m_closed; }

    // Completes once the TV admitted the application; throws otherwise (phase failed).
    QCoro::Task<> connect();
    QCoro::Task<> disconnect();
    // No phase is published afterwards.
    QCoro::Task<> dispose();
    QCoro::Task<> sendKey(RemoteKey key);

    // The channel's address, the token in its query when there is one: never for a log line.
    QUrl buildUri() const;
    static QByteArray keyMessage(RemoteKey key);

Q_SIGNALS:
    void phaseChanged(kelzo::samsung::SamsungClientPhase phase);

private:
    // The fuzz target of the TVs' messages hands them to the handler directly.
    friend struct MessageFuzzProbe;

    struct Approval;
    void onMessage(const QString &frame);
    void handleMessage(const QString &frame);
    void fail(const QString &text);
    void setPhase(SamsungClientPhase phase);
    void dropSocket();

    QString m_address;
    std::optional<QString> m_token;
    std::function<void(const QString &)> m_onToken;
    std::optional<QString> m_pinned;
    std::function<void(const QString &)> m_onCertSeen;
    QPointer<QWebSocket> m_socket;
    std::shared_ptr<Approval> m_approval;
    RemoteSendQueue m_queue;
    SamsungClientPhase m_phase = SamsungClientPhase::disconnected;
    bool m_closed = false;
};

} // namespace kelzo::samsung

Q_DECLARE_METATYPE(kelzo::samsung::SamsungClientPhase)
