#pragma once

// Drives one Android TV or Google TV set over the Android TV remote protocol
// (version 2): pairs once on the pairing port with the code the set shows,
// then holds a control connection for keys, text and app links, answers the
// set's pings and learns whether the set is on. The owner builds a new client
// for every connection attempt from the stored identity and pin.
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/remote_key.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class SignalLatch;
}

namespace kelzo::androidtv {

class AtvSocket;

class AtvRemoteClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReplyTimeout_ms = 10000;
    static constexpr int kKeepAlive_ms = 25000;

    struct Options
    {
        QString host;
        QString certPem;
        QString keyPem;
        bool paired = false;
        // Asks the user for the code the set shows.
        std::function<QCoro::Task<QString>()> requestPin;
        std::function<QCoro::Task<>()> onPaired;
        std::optional<QString> pinnedCertFingerprint;
        std::function<void(const QString &fingerprint)> onCertFingerprintSeen;
        quint16 pairingPort = 6467;
        quint16 controlPort = 6466;
        // Each socket's connect and TLS handshake.
        int connectTimeout_ms = 10000;
    };

    explicit AtvRemoteClient(Options options, QObject *parent = nullptr);
    ~AtvRemoteClient() override;

    // Pairs first when not paired, then opens the control connection and
    // completes at the set's first start message.
    QCoro::Task<> connect();
    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> sendKeyCode(int code);
    QCoro::Task<> launchApp(const QString &link);
    QCoro::Task<> sendText(const QString &text);
    std::optional<bool> readPowerOn() const { return m_powerOn; }
    bool isPaired() const { return m_paired; }
    bool isConnected() const;
    qint64 features() const { return m_features; }
    QCoro::Task<> dispose();

    static std::optional<int> keyCode(RemoteKey key);
    // The 32-byte secret from the code (six upper-case hexadecimal characters)
    // and both certificates. Throws AtvFormatError for a malformed or wrong
    // code and RemoteError (state) without a server certificate.
    static QByteArray pairingSecret(const QString &code, const QString &clientCertPem, const QByteArray &serverDer);

private:
    QCoro::Task<> pair();
    QCoro::Task<std::unique_ptr<AtvSocket>> openSocket(quint16 port);
    QCoro::Task<> expectPairing(AtvSocket *socket, int number);
    void send(const QByteArray &message);
    void onControlMessage(AtvSocket *socket, const QByteArray &message);
    void onControlEnded(AtvSocket *socket, const QString &reason);
    void closeControl();

    void closeUnfinished();

    Options m_options;
    std::unique_ptr<AtvSocket> m_control;
    // The socket being opened, and the pairing socket while it pairs: both
    // belong to the waiting coroutine; closing them ends its wait.
    QPointer<AtvSocket> m_opening;
    QPointer<AtvSocket> m_pairing;
    QPointer<SignalLatch> m_ready;
    QString m_readyError;
    QTimer m_keepAlive;
    bool m_paired = false;
    bool m_disposed = false;
    std::optional<bool> m_powerOn;
    qint64 m_features = 615;
    qint64 m_imeCounter = 0;
    qint64 m_fieldCounter = 0;
};

} // namespace kelzo::androidtv
