#pragma once

// One LG webOS TV over its second-screen protocol: JSON requests on a TLS
// WebSocket (port 3001), a registration that the user approves on the TV and
// that yields a client key, and a pointer socket, whose address the TV names,
// for the navigation buttons. Both sockets are trusted on first use against
// the pinned certificate fingerprint. The client knows nothing of the device
// record: its owner gives it the key and the pin and is told what is learned.
#include "core/common/json.h"
#include "core/remotes/lg/lg_web_os_dump_parsers.h"
#include "core/remotes/remote_key.h"
#include "core/remotes/remote_send_queue.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QUrl;
class QWebSocket;

namespace kelzo::lg {

enum class LgClientPhase { disconnected, connecting, awaitingTvApproval, ready, failed };

struct LgClientTimeouts
{
    int handshake_ms = 15000;
    int approval_ms = 90000;
    int request_ms = 8000;
    int pointer_ms = 10000;
    // Between launching the guide app and pressing its button.
    int guideWait_ms = 1000;
};

struct LgClientOptions
{
    // The fingerprint the record holds; empty when the TV was never met.
    std::optional<QString> pinnedCertFingerprint;
    // Told the fingerprint of a certificate trusted for the first time.
    std::function<void(const QString &fingerprint)> onCertFingerprintSeen;
    quint16 port = 3001;
    LgClientTimeouts timeouts;
};

class LgWebOsClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 3001;

    LgWebOsClient(QString clientKey, QString address, LgClientOptions options = {}, QObject *parent = nullptr);
    ~LgWebOsClient() override;

    const QString &address() const { return m_address; }
    quint16 port() const { return m_options.port; }
    // For the sockets opened from now on.
    void setPort(quint16 port) { m_options.port = port; }
    QString clientKey() const { return m_clientKey; }
    void setClientKey(const QString &key) { m_clientKey = key; }
    // Applies to the sockets opened from now on. A first-seen fingerprint
    // becomes the pin of the sockets that follow.
    std::optional<QString> pinnedCertFingerprint() const { return m_options.pinnedCertFingerprint; }
    void setPinnedCertFingerprint(std::optional<QString> fingerprint);
    void setOnCertFingerprintSeen(std::function<void(const QString &fingerprint)> callback);
    LgClientTimeouts &timeouts() { return m_options.timeouts; }

    // Called with a newly issued client key.
    std::function<void(const QString &key)> onClientKey;
    // Called when the pointer socket opens or cannot be had.
    std::function<void(bool available)> onPointerAvailability;

    LgClientPhase phase() const { return m_phase; }
    bool hasPointerSocket() const;
    bool isDisposed() const { return m_disposed; }
    // Request ids so far; the next one is "req_" + (this + 1).
    quint64 requestCounter() const { return m_counter; }

    // Completes once the TV has accepted the registration; throws RemoteError
    // otherwise, leaving the client disconnected in phase failed.
    QCoro::Task<> connect();
    // Closes both sockets; waiting requests and the approval fail with "disconnected".
    QCoro::Task<> disconnect();
    // disconnect(); no phase is published afterwards.
    QCoro::Task<> dispose();

    // Request keys complete when the TV has replied, pointer keys once written.
    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> launchApp(QString appId);
    QCoro::Task<> showInputPicker();
    // Launches the guide app, then presses its button on the pointer socket.
    QCoro::Task<> openGuide();
    // The TV's power-state text, or nothing when the reply has none.
    QCoro::Task<std::optional<QString>> readPowerState();
    // Never throws: unknown when the state cannot be read.
    QCoro::Task<LgPower> readPowerOn();

Q_SIGNALS:
    // Each phase in order, after the step that changed it has finished.
    void phaseChanged(kelzo::lg::LgClientPhase phase);

private:
    // The fuzz target of the TVs' messages hands them to the handler directly.
    friend struct MessageFuzzProbe;

    struct Outcome;

    QCoro::Task<Json> request(QString uri, Json payload);
    QString nextId();
    void onMessage(const QString &text);
    void handleFrame(const Json &frame);
    void fail(const QString &text);
    // Ends every request, the approval and the pointer socket's opening with `why`.
    void endWaits(const QString &why);
    void setPhase(LgClientPhase phase);
    QCoro::Task<> sendSsap(RemoteKey key);
    QCoro::Task<bool> nextMuteTarget();
    void sendPointerButton(RemoteKey key);
    QCoro::Task<> ensurePointerSocket();
    QCoro::Task<> openPointerSocket(int generation);
    void onPointerSocketClosed(QWebSocket *socket);
    bool isTvHost(const QUrl &address) const;
    void reportPointer(bool available);
    QWebSocket *makeSocket();
    void fingerprintSeen(const QString &fingerprint);
    void requireReady() const;

    static QCoro::Task<> sendSsapQueued(QPointer<LgWebOsClient> self, RemoteKey key);
    static QCoro::Task<> sendPointerQueued(QPointer<LgWebOsClient> self, RemoteKey key);
    static QCoro::Task<> openPointerInBackground(QPointer<LgWebOsClient> self);

    QString m_address;
    QString m_clientKey;
    LgClientOptions m_options;
    int m_generation = 0;
    QPointer<QWebSocket> m_main;
    QPointer<QWebSocket> m_pointer;
    std::shared_ptr<Outcome> m_approval;
    std::map<QString, std::shared_ptr<Outcome>> m_pending;
    quint64 m_counter = 0;
    RemoteSendQueue m_queue;
    std::optional<bool> m_lastMute;
    LgClientPhase m_phase = LgClientPhase::disconnected;
    std::shared_ptr<Outcome> m_pointerOpening;
    bool m_disposed = false;
};

} // namespace kelzo::lg

Q_DECLARE_METATYPE(kelzo::lg::LgClientPhase)
