#pragma once

// The scripted LG webOS TV (fake_lg_tv.py) as a child process: a TLS
// WebSocket server on a free loopback port with a certificate made for the
// test, and the log of every frame it received.
#include "peers/remote_tls_peer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::test {

class FakeLgTv
{
public:
    struct Config
    {
        // The key the TV knows; empty: none.
        QString clientKey;
        // The key it issues on approval.
        QString newKey = QStringLiteral("issued-key-1");
        // "auto", "manual" (approve() or deny()) or "deny".
        QString approval = QStringLiteral("auto");
        std::optional<QString> powerState = QStringLiteral("Active");
        bool mute = false;
        // "same", "foreign" (another loopback host), "plain" (http://) or "missing".
        QString pointer = QStringLiteral("same");
        QStringList silent;
        QStringList errorUris;
        // 0: a free one.
        quint16 port = 0;
    };

    FakeLgTv();
    ~FakeLgTv();

    // Makes a certificate unless `identity` is given, starts the TV and waits
    // until it listens; an empty text when it runs, else why it cannot.
    QString start(const Config &config, std::optional<TlsIdentity> identity = std::nullopt);
    void stop();
    quint16 port() const { return m_port; }
    const TlsIdentity &identity() const { return m_identity; }
    TlsCertificateMaker &certificates() { return m_certificates; }
    // The certificate's SHA-1 as openssl prints it, in lower case without colons.
    QString fingerprint();

    QList<QJsonObject> events(const QString &event = QString());
    // Runs the event loop until `count` events named `event` arrived.
    bool waitForEvents(const QString &event, int count, int timeout_ms = 10000);
    void clearEvents();

    // Registrations as received, and the request URIs and pointer frames in order.
    QList<QJsonObject> registrations() { return events(QStringLiteral("register")); }
    QStringList requestUris();
    QStringList pointerFrames();

    // The user's answer on the TV to the waiting prompt.
    void approve() { command(QJsonObject{{"cmd", "approve"}}); }
    void deny() { command(QJsonObject{{"cmd", "deny"}}); }
    // Changes the TV's state ("powerState", "pointer", "approval", "clientKey", "mute").
    void set(const QString &key, const QJsonValue &value);
    // Closes every main socket from the TV's side.
    void closeConnections() { command(QJsonObject{{"cmd", "close"}}); }
    // Closes every pointer socket from the TV's side.
    void closePointerSockets() { command(QJsonObject{{"cmd", "closePointer"}}); }
    // Sends a text frame of the TV's own on every main socket.
    void sendText(const QString &text) { command(QJsonObject{{"cmd", "send"}, {"text", text}}); }

private:
    void command(const QJsonObject &command);
    void readLines();

    TlsCertificateMaker m_certificates;
    TlsIdentity m_identity;
    QProcess m_process;
    QByteArray m_partial;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
    int m_commands = 0;
    int m_done = 0;
};

} // namespace kelzo::test
