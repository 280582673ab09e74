#pragma once

// The External Control Protocol of Roku players and TVs: plain HTTP to port
// 8060 without pairing. Key presses by logical key, by ECP name or as literal
// characters, channel launches, the channel list, the icon address and a
// reachability check. No queue and no retry: the controller orders the calls.
// A caller keeps the client alive until its call has finished.
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_key.h"
#include "core/remotes/roku/roku_app.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace kelzo {
class HttpClient;
}

namespace kelzo::roku {

// A key press or launch the device answered with a status from 300 to 499.
class RokuEcpStatusError : public RemoteError
{
public:
    RokuEcpStatusError(int status, const QString &message)
        : RemoteError(RemoteErrorKind::state, message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

// True for a refusal of the device itself (403): "Control by mobile apps" is
// off or limited on the Roku.
bool isRokuControlRefused(const std::exception &error);

class RokuEcpClient
{
public:
    static constexpr quint16 kPort = 8060;
    static constexpr int kTimeout_ms = 5000;

    struct Timing {
        // Each of the connect, the send and the wait for the reply.
        int step_ms = kTimeout_ms;
        // A limit on a whole request, from the wait for a connection to the
        // reply's last byte; 0: none, a request ends when it stops progressing.
        int total_ms = 0;
    };

    // What the device-info query came to: its status (0 when none came) and,
    // when it failed, what the device did.
    struct Probe {
        int status = 0;
        PeerFailure failure = PeerFailure::none;
        // The failure in the words of the remote texts; empty when a status came.
        QString told;
    };

    explicit RokuEcpClient(QString ipaddr);
    RokuEcpClient(QString ipaddr, Timing timing);
    RokuEcpClient(const RokuEcpClient &) = delete;
    RokuEcpClient &operator=(const RokuEcpClient &) = delete;

    const QString &address() const { return m_address; }
    quint16 port() const { return kPort; }
    // The client's own HTTP client, also for loading channel icons.
    const std::shared_ptr<HttpClient> &http() const { return m_http; }

    QCoro::Task<> keypress(RemoteKey key);
    QCoro::Task<> keypressName(QString name);
    // Exactly one character (one code point), sent as "Lit_" + the character.
    QCoro::Task<> keypressLiteral(QString character);
    // Characters below code point 32 are skipped; at most 256 are sent, one
    // request after the other. Gives the number sent.
    QCoro::Task<int> keypressText(QString text);
    QCoro::Task<> launchApp(QString appId);
    // Never fails: an empty list stands for every failure.
    QCoro::Task<QList<RokuApp>> queryApps();
    // Whether the device-info query succeeds; never fails.
    QCoro::Task<bool> ping();
    // The status of the device-info query; 0 when no status came.
    QCoro::Task<int> probeStatus();
    QCoro::Task<Probe> probe();

    QString appIconUrl(const QString &appId) const;
    QUrl uri(const QStringList &segments) const;

    static QList<RokuApp> parseAppsXml(const QString &text);
    static RokuDeviceInfo parseDeviceInfoXml(const QString &text);
    // Each segment percent-encoded on its own, each after a slash.
    static QByteArray encodedPath(const QStringList &segments);

    static constexpr int kMaxTextCharacters = 256;

private:
    QCoro::Task<> post(QString what, QStringList segments);

    QString m_address;
    std::shared_ptr<HttpClient> m_http;
};

// The channel icon address without the app id, ending in "/query/icon/".
QString rokuIconBaseUrl(const RokuEcpClient &client);

} // namespace kelzo::roku
