#pragma once

// WebSockets to TVs that serve TLS with self-signed certificates: the
// handshake is decided by trust on first use, and opening gives up after 12 s.
#include "core/remotes/tls_trust.h"

#include <QUrl>
#include <QCoro/QCoroTask>

class QObject;
class QWebSocket;

namespace kelzo {

class InsecureWebSocket
{
public:
    static constexpr int kConnectTimeout_ms = 12000;

    // A socket owned by `parent`. With a pin or a callback the trust decision
    // is installed (a missing callback does nothing); with neither only
    // certificates the platform validates are accepted.
    static QWebSocket *createPermissiveClient(QObject *parent,
                                              std::function<void(const QString &fingerprint)> onCertFingerprintSeen = {},
                                              std::optional<QString> pinnedCertFingerprint = std::nullopt);
    // Opens the socket; throws RemoteError (a refused certificate, a socket
    // error in words the user texts know, or the time-out). The address in an
    // error has no query: a token may ride in it.
    static QCoro::Task<> connect(QWebSocket *socket, QUrl uri, int timeout_ms = kConnectTimeout_ms);
};

} // namespace kelzo
