/*
 * Creates WebSockets whose TLS certificates are judged by a pin or a callback, and opens them with
 * one deadline for the whole exchange. The trust handler leaves a refusal text as a property on
 * the socket, where connect() picks it up in place of the vaguer socket error. While opening,
 * signals for success, error, destruction and time-out all release one latch. The coroutine then
 * cleans up and either returns with a connected socket or throws a RemoteError.
 */
#include "core/remotes/insecure_web_socket.h"

#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QCoro/QCoroSignal>

namespace kelzo {

namespace {
// Dynamic property that carries the refusal reason from the trust handler to connect().
constexpr const char *kRefusedProperty = "kelzoTlsRefused";
} // namespace

QWebSocket *InsecureWebSocket::createPermissiveClient(QObject *parent,
                                                      std::function<void(const QString &)> onCertFingerprintSeen,
                                                      std::optional<QString> pinnedCertFingerprint)
{
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, parent);
    // Without a pin or callback no trust handler is installed, and Qt's own certificate checks
    // stay in force.
    if (!onCertFingerprintSeen && !pinnedCertFingerprint)
        return socket;
    TlsPin pin;
    pin.pinned = std::move(pinnedCertFingerprint);
    pin.onCertFingerprintSeen = std::move(onCertFingerprintSeen);
    // The handler holds a guarded pointer, so a refusal reported after the socket is gone does
    // nothing.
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
    // The caller's socket can be deleted while this coroutine is suspended, so it is looked at
    // through a guarded pointer after each wait.
    QPointer<QWebSocket> socket(webSocket);
    // Started before the name lookup, so that lookup and opening share one time budget.
    QElapsedTimer clock;
    clock.start();
    // A set given by name is reached at the first of its addresses that takes a connection.
    QUrl dialled = uri;
    if (!isAddressLiteral(uri.host())) {
        // A URL without a port gets the default of its scheme, 443 for wss and 80 otherwise, since
        // the lookup tries real connections.
        const quint16 port = quint16(uri.port(uri.scheme() == QLatin1String("wss") ? 443 : 80));
        const LanAddress found = co_await findLanAddress(uri.host(), port, std::chrono::milliseconds(timeout_ms));
        if (!socket)
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("connection closed before it opened (")
                                                          + uriForText(uri) + QLatin1Char(')'));
        if (!found.found())
            throw remoteSocketError(found.socketError(), found.why, uri);
        // Only the dialled copy gets the address; error texts keep using uri and so name the host
        // the caller gave.
        if (found.dialAddress)
            dialled.setHost(found.address.toString());
    }
    auto latch = std::make_unique<SignalLatch>();
    // The first cause recorded is kept; the handlers below check it before writing.
    std::optional<RemoteError> failure;
    // How far the exchange got: what a time-out says depends on it.
    enum class Reached { nothing, connected, encrypted, answering };
    // The values are in order of progress, which atLeast() relies on when it compares them as
    // integers.
    Reached reached = Reached::nothing;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(socket, &QWebSocket::connected, latch.get(), [&latch] { latch->release(); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), latch.get(),
                     [&failure, &latch, socket, uri](QAbstractSocket::SocketError error) {
                         if (!failure && socket) {
                             // A refused certificate also surfaces as a socket error, so the
                             // stored reason is preferred as the more telling text.
                             const QString refused = socket->property(kRefusedProperty).toString();
                             failure = refused.isEmpty()
                                           ? remoteSocketError(error, socket->errorString(), uri)
                                           : RemoteError(RemoteErrorKind::handshake,
                                                         refused + QStringLiteral(" (") + uriForText(uri) + QLatin1Char(')'));
                         }
                         latch->release();
                     });
    // Without this a socket deleted during opening would leave the coroutine waiting until the
    // timer fires.
    QObject::connect(socket, &QObject::destroyed, latch.get(), [&failure, &latch, uri] {
        if (!failure)
            failure = RemoteError(RemoteErrorKind::state, QStringLiteral("connection closed before it opened (")
                                                              + uriForText(uri) + QLatin1Char(')'));
        latch->release();
    });
    QObject::connect(&timer, &QTimer::timeout, latch.get(), [&failure, &latch, &reached, socket, uri, timeout_ms] {
        // The failure is set before abort() below, because aborting can raise an error signal that
        // would otherwise be recorded as the cause.
        if (!failure) {
            const QString where = uriForText(uri);
            switch (reached) {
            case Reached::nothing:
                failure = RemoteError(RemoteErrorKind::timeout, QStringLiteral("connecting to ") + where, timeout_ms);
                break;
            case Reached::connected:
                failure = RemoteError(RemoteErrorKind::timeout,
                                      QStringLiteral("no reply came to the TLS handshake of ") + where, timeout_ms);
                break;
            case Reached::encrypted:
                failure = RemoteError(RemoteErrorKind::timeout,
                                      QStringLiteral("no reply came to the WebSocket request of ") + where, timeout_ms);
                break;
            case Reached::answering:
                failure = RemoteError(RemoteErrorKind::timeout,
                                      QStringLiteral("the reply was not complete: the answer to the WebSocket request "
                                                     "of ")
                                          + where + QStringLiteral(" kept coming too slowly"),
                                      timeout_ms);
                break;
            }
        }
        if (socket)
            socket->abort();
        latch->release();
    });
    // Clears a refusal left by an earlier attempt on the same socket, which would make this one
    // fail as well.
    socket->setProperty(kRefusedProperty, QVariant());
    // Gives the opening what the lookup left: of 12000 ms with 3000 used, 9000 remain. An
    // overspent budget becomes 0, which fires at the next turn of the event loop.
    timer.start(std::max(0, timeout_ms - int(clock.elapsed())));
    socket->open(dialled);
    // The connection the WebSocket opens under it tells how far the set answered.
    if (auto *under = socket->findChild<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *tls = qobject_cast<QSslSocket *>(under);
        const bool secure = tls && dialled.scheme() == QLatin1String("wss");
        // Progress only goes up, so a late or repeated signal can't make a time-out report an
        // earlier stage.
        const auto atLeast = [&reached](Reached now) {
            if (int(now) > int(reached))
                reached = now;
        };
        QObject::connect(under, &QAbstractSocket::stateChanged, latch.get(),
                         [atLeast, secure](QAbstractSocket::SocketState state) {
                             // Plain ws has no TLS step, so a TCP connection counts as encrypted
                             // at once and a time-out then speaks of the WebSocket request.
                             if (state == QAbstractSocket::ConnectedState)
                                 atLeast(secure ? Reached::connected : Reached::encrypted);
                         });
        if (secure)
            QObject::connect(tls, &QSslSocket::encrypted, latch.get(), [atLeast] { atLeast(Reached::encrypted); });
        QObject::connect(under, &QIODevice::readyRead, latch.get(), [atLeast] { atLeast(Reached::answering); });
    }
    // The latch can be released while open() runs, and its signal would not come again for a later
    // wait.
    if (!latch->isReleased())
        co_await qCoro(latch.get(), &SignalLatch::released);
    timer.stop();
    latch.reset(); // drops the connections above before the locals they refer to go
    // A refusal is checked ahead of any recorded failure, so it is reported even when another
    // cause was noted first.
    const QString refused = socket ? socket->property(kRefusedProperty).toString() : QString();
    if (!refused.isEmpty())
        throw RemoteError(RemoteErrorKind::handshake, refused + QStringLiteral(" (") + uriForText(uri) + QLatin1Char(')'));
    if (failure)
        throw *failure;
    // The connection may have opened and closed again before this coroutine resumed, so the state
    // is checked once more.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("connection closed before it opened (")
                                                      + uriForText(uri) + QLatin1Char(')'));
}

} // namespace kelzo
