/*
 * Answers HTTPS requests as a TV would, on two fixed ports of one random loopback address. start()
 * binds a server per port; an encrypted socket goes to onConnection(), its bytes through a parser
 * in onReadyRead(), and a complete request is recorded and announced before answer() picks the
 * reply. The connection is closed after the reply, unless the reply is a stall. The public fields
 * are read at each request, so a test can change them between two requests, and it has to keep the
 * event loop running.
 */
#include "peers/vizio/fake_vizio_tv.h"

#include "core/remotes/tls_trust.h"
#include "core/services/server/http_request_parser.h"

#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

namespace kelzo::test {

// What one socket needs between two reads: bytes the parser has not used yet, the body so far, and
// the port for the record.
struct FakeVizioTv::Connection
{
    quint16 port = 0;
    QByteArray buffer;
    QByteArray body;
    HttpRequestParser parser;
};

FakeVizioTv::FakeVizioTv(QObject *parent) : QObject(parent) {}

FakeVizioTv::~FakeVizioTv()
{
    stop();
}

bool FakeVizioTv::start()
{
    const TlsIdentity identity = m_maker.selfSigned(QStringLiteral("vizio-tv"));
    if (identity.certPath.isEmpty()) {
        m_error = QStringLiteral("no certificate: ") + m_maker.error();
        return false;
    }
    m_fingerprint = certificateFingerprint(identity.certificate());
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate());
    configuration.setPrivateKey(identity.key());
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The ports are fixed, so it is the address that varies, which lets several of these run side
    // by side. Both ports must bind on the same address: if the second fails, stop() gives the
    // first one back and another address is drawn.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QRandomGenerator *random = QRandomGenerator::global();
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(1, 255))
                                    .arg(random->bounded(0, 256))
                                    .arg(random->bounded(2, 255));
        bool all = true;
        for (const quint16 port : {kFirstPort, kSecondPort}) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(configuration);
            if (!server->listen(QHostAddress(address), port)) {
                delete server;
                all = false;
                break;
            }
            // QSslServer emits this once the handshake is done and the socket is queued, while
            // newConnection can come before that.
            connect(server, &QSslServer::pendingConnectionAvailable, this, [this, server, port] {
                while (QTcpSocket *next = server->nextPendingConnection())
                    if (auto *socket = qobject_cast<QSslSocket *>(next))
                        onConnection(socket, port);
            });
            m_servers.insert(port, server);
        }
        if (all) {
            m_address = address;
            return true;
        }
        stop();
    }
    m_error = QStringLiteral("no free loopback address for ports 7345 and 9000");
    return false;
}

void FakeVizioTv::stop()
{
    for (QSslServer *server : std::as_const(m_servers)) {
        // deleteLater() rather than delete, since stop() may be called from a slot that one of
        // these objects triggered.
        server->close();
        server->deleteLater();
    }
    m_servers.clear();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        // Without this, abort() would emit disconnected and its handler would remove the entry
        // from m_connections while the loop walks over it.
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_connections.clear();
}

void FakeVizioTv::closePort(quint16 port)
{
    // take() yields null for a port that is not open, so closing twice does nothing. Connections
    // already handed to onConnection() stay open.
    if (QSslServer *server = m_servers.take(port)) {
        server->close();
        server->deleteLater();
    }
}

QByteArray FakeVizioTv::statusBody(const QString &result, const Json &extra)
{
    Json body = Json::object();
    Json status = Json::object();
    status["RESULT"] = result;
    status["DETAIL"] = result == QLatin1String("SUCCESS") ? "Success" : "Failure";
    body["STATUS"] = std::move(status);
    // The extra members land beside "STATUS": SUCCESS with an "ITEM" gives {"STATUS": {"RESULT":
    // "SUCCESS", "DETAIL": "Success"}, "ITEM": ...}. An extra "STATUS" would replace the one built
    // above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return toJsonBytes(body);
}

QStringList FakeVizioTv::log() const
{
    QStringList lines;
    for (const FakeVizioRequest &request : m_requests)
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QStringLiteral(" :")
                     + QString::number(request.port);
    return lines;
}

QStringList FakeVizioTv::keys() const
{
    QStringList pressed;
    for (const FakeVizioRequest &request : m_requests) {
        if (request.path != QLatin1String("/key_command/"))
            continue;
        try {
            // Only the first entry of KEYLIST is read. at() and get() throw on a missing or
            // mistyped member; such a press is listed as "?", so that the list keeps one entry per
            // key request.
            const Json &press = request.body.at("KEYLIST").at(0);
            pressed << QStringLiteral("%1/%2").arg(press.at("CODESET").get<int>()).arg(press.at("CODE").get<int>());
        } catch (const std::exception &) {
            pressed << QStringLiteral("?");
        }
    }
    return pressed;
}

void FakeVizioTv::onConnection(QSslSocket *socket, quint16 port)
{
    // The socket starts as a child of its server; taking it over lets it outlive the server that
    // closePort() deletes.
    socket->setParent(this);
    auto connection = std::make_shared<Connection>();
    connection->port = port;
    m_connections.insert(socket, connection);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_connections.remove(socket);
        socket->deleteLater();
    });
}

void FakeVizioTv::onReadyRead(QSslSocket *socket)
{
    // The copy of the pointer keeps the parser and buffers alive in this call: abort() below emits
    // disconnected, which removes the entry from m_connections.
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer += socket->readAll();
    HttpRequestParser &parser = connection->parser;
    // After the head the parser waits for startBody(). Feeding it again at once matters because
    // the body may have come in the same read, with no further readyRead to follow. An incomplete
    // message leaves the loop and goes on with the next read.
    for (;;) {
        const qsizetype used = parser.feed(connection->buffer, &connection->body);
        connection->buffer.remove(0, used);
        if (parser.state() == HttpRequestParser::State::headComplete) {
            parser.startBody();
            continue;
        }
        if (parser.state() == HttpRequestParser::State::failed) {
            socket->abort();
            return;
        }
        if (parser.state() != HttpRequestParser::State::messageComplete)
            return;
        break;
    }
    FakeVizioRequest request;
    request.port = connection->port;
    request.method = parser.head().method;
    request.path = parser.head().path;
    request.auth = parser.head().header("AUTH");
    request.contentType = parser.head().header("content-type");
    try {
        // An empty body is recorded as JSON null, and one that is not JSON as a JSON string of its
        // text, so a test can still look at it.
        request.body = connection->body.isEmpty() ? Json() : parseJson(connection->body);
    } catch (const std::exception &) {
        request.body = Json(connection->body.toStdString());
    }
    // Recorded first, so that a slot on requestReceived() finds the request in requests(). A
    // directly connected slot can also still change the reply, since answer() runs after it.
    m_requests << request;
    Q_EMIT requestReceived();
    const FakeVizioReply reply = answer(request);
    // The socket stays in m_connections until the client hangs up or stop() aborts it.
    if (reply.stall)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Error")
                     + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size())
                     + "\r\nConnection: close\r\n\r\n" + reply.body;
    socket->write(out);
    // Closes only after the pending bytes are written, so the reply goes out whole.
    socket->disconnectFromHost();
}

FakeVizioReply FakeVizioTv::answer(const FakeVizioRequest &request)
{
    // Scripted replies come before the TV's own logic, the token check included. They are used
    // from the front of the list; once it is empty, the path gets its normal answer again.
    auto script = scripted.find(request.path);
    if (script != scripted.end() && !script->isEmpty())
        return script->takeFirst();
    const auto ok = [](const Json &extra = Json::object()) {
        return FakeVizioReply{200, statusBody(QStringLiteral("SUCCESS"), extra), false};
    };
    if (request.path == QLatin1String("/pairing/start")) {
        Json item = Json::object();
        item["PAIRING_REQ_TOKEN"] = pairingRequestToken;
        item["CHALLENGE_TYPE"] = challengeType;
        return ok(Json{{"ITEM", item}});
    }
    if (request.path == QLatin1String("/pairing/pair")) {
        const Json &body = request.body;
        // is_object() is asked first because value() throws on other JSON types. A wrong PIN still
        // gets HTTP status 200; the failure shows only in the "RESULT".
        const bool right = body.is_object() && body.value("RESPONSE_VALUE", std::string()) == pin.toStdString();
        if (!right)
            return FakeVizioReply{200, statusBody(wrongPinResult), false};
        Json item = Json::object();
        item["AUTH_TOKEN"] = authToken;
        return ok(Json{{"ITEM", item}});
    }
    // Everything else needs the token.
    if (request.auth != authToken.toUtf8())
        return FakeVizioReply{200, statusBody(QStringLiteral("REQUIRES_AUTHENTICATION")), false};
    if (request.path == QLatin1String("/state/device/power_mode")) {
        Json entry = Json::object();
        entry["HASHVAL"] = 1234;
        entry["NAME"] = "Power Mode";
        entry["VALUE"] = powerValue;
        return ok(Json{{"ITEMS", Json::array({entry})}});
    }
    if (request.path == QLatin1String("/key_command/") || request.path == QLatin1String("/app/launch"))
        return ok();
    // Reached only with the right token: without it, an unknown path gets REQUIRES_AUTHENTICATION
    // and status 200 instead of 404.
    return FakeVizioReply{404, statusBody(QStringLiteral("URI_NOT_FOUND")), false};
}

} // namespace kelzo::test
