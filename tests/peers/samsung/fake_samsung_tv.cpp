/*
 * Accepts TLS WebSocket connections and answers each with at most one JSON event, chosen by the
 * public answer field. start() makes the certificate, binds a server and passes its sockets to
 * onConnection(), which records the request, hooks up frame recording and schedules reply().
 * Stopping or dropping connections keeps the records; clearRecords() empties them.
 */
#include "peers/samsung/fake_samsung_tv.h"

#include "core/common/json.h"
#include "core/remotes/tls_trust.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace kelzo::test {

FakeSamsungTv::FakeSamsungTv(QObject *parent) : QObject(parent) {}

FakeSamsungTv::~FakeSamsungTv()
{
    stop();
}

bool FakeSamsungTv::start()
{
    const TlsIdentity identity = m_maker.selfSigned(QStringLiteral("samsung-tv"));
    if (identity.certPath.isEmpty()) {
        m_error = QStringLiteral("no certificate: ") + m_maker.error();
        return false;
    }
    m_fingerprint = certificateFingerprint(identity.certificate());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate());
    configuration.setPrivateKey(identity.key());
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    for (int attempt = 0; attempt < 20; ++attempt) {
        QRandomGenerator *random = QRandomGenerator::global();
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(1, 255))
                                    .arg(random->bounded(0, 256))
                                    .arg(random->bounded(2, 255));
        // Each attempt gets a fresh server, and m_server takes it over only once it listens; a
        // failed one is destroyed as the loop goes on.
        auto server = std::make_unique<QWebSocketServer>(QStringLiteral("tv"), QWebSocketServer::SecureMode);
        server->setSslConfiguration(configuration);
        if (!server->listen(QHostAddress(address), 8002))
            continue;
        m_server = std::move(server);
        m_address = address;
        connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QWebSocket *socket = m_server->nextPendingConnection())
                onConnection(socket);
        });
        return true;
    }
    m_error = QStringLiteral("no free loopback address for port 8002");
    return false;
}

void FakeSamsungTv::stop()
{
    // Does no harm when nothing was started or on a second call, which the destructor makes after
    // a test's own stop().
    dropConnections();
    if (m_server)
        m_server->close();
    m_server.reset();
}

void FakeSamsungTv::dropConnections()
{
    for (const QPointer<QWebSocket> &socket : std::as_const(m_sockets))
        if (socket) {
            socket->abort();
            // Deleted later because a slot on frameReceived may call this while that very socket
            // is still delivering the frame.
            socket->deleteLater();
        }
    m_sockets.clear();
}

int FakeSamsungTv::openConnections() const
{
    int open = 0;
    for (const QPointer<QWebSocket> &socket : m_sockets)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

void FakeSamsungTv::clearRecords()
{
    m_queries.clear();
    m_paths.clear();
    m_frames.clear();
}

QStringList FakeSamsungTv::keyCodes() const
{
    QStringList codes;
    for (const QByteArray &frame : m_frames) {
        try {
            const Json message = parseJson(frame);
            codes << QString::fromStdString(message.at("params").at("DataOfCmd").get<std::string>());
        } catch (const std::exception &) {
            // The placeholder keeps one entry per frame, so index n here matches index n in
            // frames().
            codes << QStringLiteral("?");
        }
    }
    return codes;
}

void FakeSamsungTv::onConnection(QWebSocket *socket)
{
    // A pending socket starts as the server's child and would be deleted with it; from here on it
    // belongs to the fake.
    socket->setParent(this);
    m_sockets << socket;
    const QUrl url = socket->requestUrl();
    // One path and one query are added per connection, so the two lists share their indexes.
    m_paths << url.path();
    const QUrlQuery query(url);
    m_queries << query;
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        m_frames << text.toUtf8();
        Q_EMIT frameReceived(text.toUtf8());
    });
    const QString presented = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    // Any token that is not empty skips the approval wait; it is not compared with the token
    // field. Even a delay of 0 goes through the event loop, so reply() runs after this method has
    // returned.
    const int delay = presented.isEmpty() ? approvalDelay_ms : 0;
    // The connection may be gone before the timer fires; the guard is then null and reply() gives
    // up.
    QPointer<QWebSocket> guard(socket);
    QTimer::singleShot(delay, this, [this, guard, presented] { reply(guard, presented); });
}

void FakeSamsungTv::reply(QPointer<QWebSocket> socket, const QString &presented)
{
    if (!socket)
        return;
    Json message = Json::object();
    // Read when the reply is due, so a test can still change it during the approval delay. A
    // silent TV leaves the connection open.
    switch (answer) {
    case Answer::silent:
        return;
    case Answer::unauthorized:
        message["event"] = "ms.channel.unauthorized";
        break;
    case Answer::error:
        message["event"] = "ms.error";
        message["data"] = parseJson(errorData);
        break;
    case Answer::admit: {
        Json data = Json::object();
        data["id"] = "c4b2f0a0-0001";
        // A TV sends the token back whether it was presented or just issued.
        data["token"] = presented.isEmpty() ? token : presented;
        message["event"] = "ms.channel.connect";
        message["data"] = std::move(data);
        break;
    }
    }
    socket->sendTextMessage(toJsonText(message));
}

} // namespace kelzo::test
