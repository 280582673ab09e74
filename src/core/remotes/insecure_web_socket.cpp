#include "core/remotes/insecure_web_socket.h"

#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <QCoro/QCoroSignal>

namespace kelzo {

namespace {
constexpr const char *kRefusedProperty = "kelzoTlsRefused";
} // namespace

QWebSocket *InsecureWebSocket::createPermissiveClient(QObject *parent,
                                                      std::function<void(const QString &)> onCertFingerprintSeen,
                                                      std::optional<QString> pinnedCertFingerprint)
{
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, parent);
    if (!onCertFingerprintSeen && !pinnedCertFingerprint)
        return socket;
    TlsPin pin;
    pin.pinned = std::move(pinnedCertFingerprint);
    pin.onCertFingerprintSeen = std::move(onCertFingerprintSeen);
    QPointer<QWebSocket> guard(socket);
    pin.onRefused = [guard](const QString &reason) {
        if (guard)
            guard->setProperty(kRefusedProperty, reason);
    };
    installTofuTrust(socket, std::move(pin));
    return socket;
}

QCoro::Task<> InsecureWebSocket::connect(QWebSocket *webSocket, QUrl uri, int timeout_ms)
{
    QPointer<QWebSocket> socket(webSocket);
    auto latch = std::make_unique<SignalLatch>();
    std::optional<RemoteError> failure;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(socket, &QWebSocket::connected, latch.get(), [&latch] { latch->release(); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), latch.get(),
                     [&failure, &latch, socket, uri](QAbstractSocket::SocketError error) {
                         if (!failure && socket) {
                             const QString refused = socket->property(kRefusedProperty).toString();
                             failure = refused.isEmpty()
                                           ? remoteSocketError(error, socket->errorString(), uri)
                                           : RemoteError(RemoteErrorKind::handshake,
                                                         refused + QStringLiteral(" (") + uriForText(uri) + QLatin1Char(')'));
                         }
                         latch->release();
                     });
    QObject::connect(socket, &QObject::destroyed, latch.get(), [&failure, &latch, uri] {
        if (!failure)
            failure = RemoteError(RemoteErrorKind::state, QStringLiteral("connection closed before it opened (")
                                                              + uriForText(uri) + QLatin1Char(')'));
        latch->release();
    });
    QObject::connect(&timer, &QTimer::timeout, latch.get(), [&failure, &latch, socket, uri, timeout_ms] {
        if (!failure)
            failure = RemoteError(RemoteErrorKind::timeout, QStringLiteral("connecting to ") + uriForText(uri), timeout_ms);
        if (socket)
            socket->abort();
        latch->release();
    });
    socket->setProperty(kRefusedProperty, QVariant());
    timer.start(timeout_ms);
    socket->open(uri);
    if (!latch->isReleased())
        co_await qCoro(latch.get(), &SignalLatch::released);
    timer.stop();
    latch.reset(); // drops the connections above before the locals they refer to go
    const QString refused = socket ? socket->property(kRefusedProperty).toString() : QString();
    if (!refused.isEmpty())
        throw RemoteError(RemoteErrorKind::handshake, refused + QStringLiteral(" (") + uriForText(uri) + QLatin1Char(')'));
    if (failure)
        throw *failure;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("connection closed before it opened (")
                                                      + uriForText(uri) + QLatin1Char(')'));
}

} // namespace kelzo
