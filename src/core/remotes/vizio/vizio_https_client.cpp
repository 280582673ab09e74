#include "core/remotes/vizio/vizio_https_client.h"

#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/vizio/vizio_reply_reader.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace kelzo::vizio {

VizioHttpsClient::VizioHttpsClient(int connectTimeout_ms, std::optional<QString> pinnedCertFingerprint,
                                   std::function<void(const QString &)> onCertFingerprintSeen, QObject *parent)
    : QObject(parent), m_connectTimeout_ms(connectTimeout_ms), m_pinned(std::move(pinnedCertFingerprint)),
      m_onSeen(std::move(onCertFingerprintSeen))
{
}

VizioHttpsClient::~VizioHttpsClient()
{
    close();
}

void VizioHttpsClient::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closing();
}

QCoro::Task<VizioHttpReply> VizioHttpsClient::send(QByteArray method, QString host, quint16 port, QByteArray path,
                                                   QList<QPair<QByteArray, QByteArray>> headers, QByteArray body,
                                                   int response_ms)
{
    if (m_closed)
        throw RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio HTTP client closed"));
    QUrl where;
    where.setScheme(QStringLiteral("https"));
    where.setHost(host);
    where.setPort(port);
    const QString whereText = uriForText(where);

    QPointer<VizioHttpsClient> self(this);
    auto *socket = new QSslSocket(this);
    QPointer<QSslSocket> guard(socket);
    auto latch = std::make_unique<SignalLatch>();
    std::optional<RemoteError> failure;
    QString refused;
    VizioReplyReader reader;
    bool done = false;
    QTimer timer;
    timer.setSingleShot(true);

    TlsPin pin;
    pin.pinned = m_pinned;
    pin.onCertFingerprintSeen = [self](const QString &fingerprint) {
        if (!self)
            return;
        self->m_pinned = fingerprint;
        if (self->m_onSeen)
            self->m_onSeen(fingerprint);
    };
    pin.onRefused = [&refused](const QString &reason) { refused = reason; };
    installTofuTrust(socket, std::move(pin));

    const auto finish = [&latch](bool) { latch->release(); };
    const auto failWith = [&failure, &latch](const RemoteError &error) {
        if (!failure)
            failure = error;
        latch->release();
    };
    const auto check = [&](bool closed) {
        try {
            if (reader.complete(closed)) {
                done = true;
                finish(true);
            } else if (closed) {
                failWith(RemoteError(RemoteErrorKind::socket,
                                     QStringLiteral("connection closed before the reply was complete (") + whereText
                                         + QLatin1Char(')')));
            }
        } catch (const RemoteError &e) {
            failWith(e);
        }
    };

    // The answer must begin within `response_ms` of the request going out;
    // once it has, it is given up only when it stops or comes too slowly:
    // each window of `response_ms` must bring at least the low speed's bytes.
    const qint64 floor = std::max<qint64>(1, qint64(kLowSpeed_Bps) * std::max(response_ms, 1000) / 1000);
    qint64 received = 0;
    qint64 windowStart = 0;
    QTimer window;
    window.setInterval(std::max(response_ms, 1000));
    const auto tooSlow = [&]() {
        failWith(RemoteError(RemoteErrorKind::timeout,
                             QStringLiteral("the reply was not complete: the answer of ") + whereText
                                 + QStringLiteral(" kept coming too slowly"),
                             response_ms));
    };
    QObject::connect(&window, &QTimer::timeout, latch.get(), [&] {
        if (received - windowStart < floor)
            tooSlow();
        windowStart = received;
    });
    QObject::connect(socket, &QSslSocket::encrypted, latch.get(), [&, socket] {
        QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: " + host.toUtf8() + ':'
                             + QByteArray::number(port) + "\r\nConnection: close\r\n";
        for (const auto &[name, value] : std::as_const(headers))
            request += name + ": " + value + "\r\n";
        if (!body.isEmpty() || method == "PUT" || method == "POST")
            request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        request += "\r\n" + body;
        socket->write(request);
        timer.start(response_ms);
    });
    QObject::connect(socket, &QSslSocket::readyRead, latch.get(), [&, socket] {
        const QByteArray bytes = socket->readAll();
        reader.append(bytes);
        received += bytes.size();
        // Silence after the answer began is as long as the wait for its start.
        timer.start(response_ms);
        if (!window.isActive()) {
            windowStart = received;
            window.start();
        }
        check(false);
    });
    QObject::connect(socket, &QSslSocket::disconnected, latch.get(), [&, socket] {
        reader.append(socket->readAll());
        check(true);
    });
    QObject::connect(socket, &QSslSocket::errorOccurred, latch.get(), [&, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError && socket->isEncrypted()) {
            reader.append(socket->readAll());
            check(true);
            return;
        }
        if (!refused.isEmpty())
            failWith(RemoteError(RemoteErrorKind::handshake, refused + QStringLiteral(" (") + whereText + QLatin1Char(')')));
        else
            failWith(remoteSocketError(error, socket->errorString(), where));
    });
    QObject::connect(&timer, &QTimer::timeout, latch.get(), [&, socket] {
        // What the time-out says is how far the TV got: it never answered
        // the connect, took it and did not finish the handshake, did not
        // answer the request, or stopped in the middle of its answer.
        if (socket->isEncrypted() && reader.started())
            failWith(RemoteError(RemoteErrorKind::timeout,
                                 QStringLiteral("receiving timed out: the reply was not complete (") + whereText
                                     + QLatin1Char(')'),
                                 response_ms));
        else if (socket->isEncrypted())
            failWith(RemoteError(RemoteErrorKind::timeout, QStringLiteral("no reply came to the request of ") + whereText,
                                 response_ms));
        else if (socket->state() == QAbstractSocket::ConnectedState)
            failWith(RemoteError(RemoteErrorKind::timeout,
                                 QStringLiteral("no reply came to the TLS handshake of ") + whereText, m_connectTimeout_ms));
        else
            failWith(RemoteError(RemoteErrorKind::timeout, QStringLiteral("connecting to ") + whereText,
                                 m_connectTimeout_ms));
    });
    QObject::connect(this, &VizioHttpsClient::closing, latch.get(), [&] {
        failWith(RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio HTTP client closed")));
    });

    QElapsedTimer clock;
    clock.start();
    // A TV given by name is reached at the first of its addresses that takes a connection.
    QString dialled = host;
    if (!isAddressLiteral(host)) {
        // Closing the client meanwhile releases the latch, which ends the search.
        const LanAddress found
            = co_await findLanAddress(host, port, std::chrono::milliseconds(m_connectTimeout_ms), latch.get());
        if (latch->isReleased()) {
            // Closed meanwhile: the failure is set.
        } else if (!self || m_closed) {
            failWith(RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio HTTP client closed")));
        } else if (!found.found()) {
            failWith(remoteSocketError(found.socketError(), found.why, where));
        } else {
            dialled = found.address.toString();
        }
    }
    if (!latch->isReleased()) {
        timer.start(int(connectTimeLeft(std::chrono::milliseconds(m_connectTimeout_ms),
                                        std::chrono::milliseconds(clock.elapsed()))
                            .count()));
        socket->connectToHostEncrypted(dialled, port, host);
    }
    if (!latch->isReleased())
        co_await qCoro(latch.get(), &SignalLatch::released);
    timer.stop();
    window.stop();
    latch.reset(); // drops the connections above before the locals they use go
    if (guard) {
        guard->disconnect();
        guard->abort();
        guard->deleteLater();
    }
    if (!done && !failure)
        failure = RemoteError(RemoteErrorKind::state, QStringLiteral("Vizio HTTP client closed"));
    if (failure)
        throw *failure;
    co_return reader.reply();
}

} // namespace kelzo::vizio
