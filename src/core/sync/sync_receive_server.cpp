#include "core/sync/sync_receive_server.h"

#include "core/common/error_text.h"
#include "core/services/server/http_server.h"
#include "platform/kelzo_exception.h"

#include <QStringDecoder>
#include <memory>

namespace kelzo::sync {

namespace {

QByteArray errorBody(const QString &message)
{
    return toJsonBytes(HttpExchange::errorObject(message));
}

// Strict UTF-8, then strict JSON; throws with the reason, told to the
// sender in plain words rather than in the decoder's.
Json decodeBody(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw KelzoException(QStringLiteral("Request body is not valid UTF-8"));
    if (text.trimmed().isEmpty())
        throw KelzoException(QStringLiteral("Request body is empty; a JSON body was expected"));
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::parse_error &e) {
        if (e.byte > size_t(bytes.size()))
            throw KelzoException(QStringLiteral("Request body is not valid JSON: it ends before the JSON is complete"));
        throw KelzoException(QStringLiteral("Request body is not valid JSON: unexpected text near byte %1").arg(e.byte));
    }
}

// Reads the capped body; answers the refusal itself and gives nothing when
// the read failed.
QCoro::Task<std::optional<QByteArray>> readBodyOrRefuse(HttpExchangePtr ex, const QString &route)
{
    HttpBody body = co_await ex->readBody();
    switch (body.status) {
    case HttpBody::Status::complete:
        co_return std::move(body.bytes);
    case HttpBody::Status::tooLarge:
        ex->refuseAndDrain(413, errorBody(route + QStringLiteral(" body too large")), kDrainTimeout);
        break;
    case HttpBody::Status::timedOut:
        ex->refuseAndDrain(408, errorBody(route + QStringLiteral(" read timeout")), kDrainTimeout);
        break;
    case HttpBody::Status::malformed:
        ex->respondJson(400, HttpExchange::errorObject(QStringLiteral("Malformed request body")));
        break;
    case HttpBody::Status::aborted:
        break;
    }
    co_return std::nullopt;
}

void answerError(const HttpExchangePtr &ex, const QString &message)
{
    qWarning().noquote() << "[sync] Sync receive error:" << message;
    ex->respondJson(400, HttpExchange::errorObject(message));
}

} // namespace

SyncReceiveServer::SyncReceiveServer() = default;

SyncReceiveServer::~SyncReceiveServer() = default;

void SyncReceiveServer::clear()
{
    m_server.reset();
    m_port.reset();
    m_owner.reset();
    m_syncHandler = nullptr;
    m_layoutHandler = nullptr;
    m_token.reset();
}

bool SyncReceiveServer::tokenAccepted(const HttpExchange &ex) const
{
    const QString given = normalizeSyncToken(QString::fromUtf8(ex.header(kTokenHeader)));
    if (given.isEmpty() || !m_token)
        return false;
    return constantTimeEquals(given, *m_token);
}

// The handler is taken before the body is read: a stop meanwhile clears it.
QCoro::Task<> SyncReceiveServer::handleSync(HttpExchangePtr ex)
{
    const SyncHandler handler = m_syncHandler;
    if (!handler) {
        ex->refuse(503, HttpExchange::errorObject(QStringLiteral("sync-receive handler missing")));
        co_return;
    }
    if (ex->declaredLength().value_or(0) > kMaxBodyBytes) {
        ex->refuseAndDrain(413, errorBody(QStringLiteral("sync-receive body too large")), kDrainTimeout);
        co_return;
    }
    if (!tokenAccepted(*ex)) {
        ex->refuseAndDrain(401, errorBody(QStringLiteral("invalid or missing sync token")), kDrainTimeout);
        co_return;
    }
    if (!ex->claimRoute()) {
        ex->refuseAndDrain(503, errorBody(QStringLiteral("sync-receive busy")), kDrainTimeout);
        co_return;
    }
    const auto bytes = co_await readBodyOrRefuse(ex, QStringLiteral("sync-receive"));
    if (!bytes)
        co_return;
    try {
        const SyncRequestPayload payload = SyncRequestPayload::fromUnknownJson(decodeBody(*bytes));
        const SyncReceiveOutcome outcome = co_await handler(payload);
        Json reply = Json::object();
        reply["status"] = outcome.applied ? "applied" : outcome.expired ? "expired" : "discarded";
        reply["message"] = outcome.message;
        ex->respondJson(200, reply);
    } catch (const KelzoException &e) {
        answerError(ex, e.message());
    } catch (const std::exception &e) {
        answerError(ex, errorText(e));
    }
}

QCoro::Task<> SyncReceiveServer::handlePortableLayout(HttpExchangePtr ex)
{
    const PortableLayoutHandler handler = m_layoutHandler;
    if (!handler) {
        ex->refuse(501, HttpExchange::errorObject(QStringLiteral("portable-layout not enabled")));
        co_return;
    }
    if (!m_token) {
        ex->refuse(503, HttpExchange::errorObject(QStringLiteral("portable-layout token not ready")));
        co_return;
    }
    if (ex->declaredLength().value_or(0) > kMaxBodyBytes) {
        ex->refuseAndDrain(413, errorBody(QStringLiteral("portable-layout body too large")), kDrainTimeout);
        co_return;
    }
    if (!tokenAccepted(*ex)) {
        ex->refuseAndDrain(401, errorBody(QStringLiteral("invalid or missing sync token")), kDrainTimeout);
        co_return;
    }
    if (!ex->claimRoute()) {
        ex->respondJson(503, HttpExchange::errorObject(QStringLiteral("portable-layout busy")));
        co_return;
    }
    const auto bytes = co_await readBodyOrRefuse(ex, QStringLiteral("portable-layout"));
    if (!bytes)
        co_return;
    try {
        Json body = decodeBody(*bytes);
        if (!body.is_object())
            throw KelzoException(QStringLiteral("Body must be a JSON object"));
        body.erase("token");
        const Json result = co_await handler(std::move(body));
        Json reply = Json::object();
        reply["status"] = "success";
        if (result.is_object()) {
            for (const auto &[key, value] : result.items())
                reply[key] = value;
        }
        ex->respondJson(200, reply);
    } catch (const KelzoException &e) {
        answerError(ex, e.message());
    } catch (const std::exception &e) {
        answerError(ex, errorText(e));
    }
}

bool SyncReceiveServer::start(int port, SyncHandler syncHandler, PortableLayoutHandler layoutHandler,
                              const QString &owner)
{
    if (m_server) {
        if (m_owner != owner) {
            qWarning().noquote() << QStringLiteral("[sync] Sync receive server owned by %1 — refusing start for %2")
                                        .arg(m_owner.value_or(QString()), owner);
            return false;
        }
        if (port != 0 && m_port != port) {
            qWarning().noquote() << QStringLiteral("[sync] Sync receive already on %1 (owner=%2); refusing bind to %3 — stop first")
                                        .arg(m_port.value_or(0))
                                        .arg(owner)
                                        .arg(port);
            return false;
        }
        m_syncHandler = std::move(syncHandler);
        m_layoutHandler = std::move(layoutHandler);
        if (!m_token)
            m_token = makeSyncToken();
        qInfo().noquote() << QStringLiteral("[sync] Sync receive server already running (owner=%1)").arg(owner);
        return true;
    }

    auto server = std::make_unique<HttpServer>();
    server->setClientLimits(m_clientLimits);
    const HttpRouteOptions options{.maxBodyBytes = kMaxBodyBytes,
                                   .bodyTimeout = kBodyReadTimeout,
                                   .oneAtATime = true,
                                   .handlerChecks = true};
    server->addRoute("POST", QStringLiteral("/sync-receive"), [this](HttpExchangePtr ex) { return handleSync(std::move(ex)); },
                     options);
    server->addRoute("POST", QStringLiteral("/kv2/portable-layout"),
                     [this](HttpExchangePtr ex) { return handlePortableLayout(std::move(ex)); }, options);
    if (!server->listen(QHostAddress::AnyIPv4, quint16(port))) {
        qWarning().noquote() << "[sync] Sync receive server failed to start:" << server->errorString();
        clear();
        return false;
    }
    m_port = server->serverPort();
    m_server = std::move(server);
    m_owner = owner;
    m_syncHandler = std::move(syncHandler);
    m_layoutHandler = std::move(layoutHandler);
    m_token = makeSyncToken();
    qInfo().noquote() << QStringLiteral("[sync] Sync receive server listening on port %1 (owner=%2)").arg(*m_port).arg(owner);
    return true;
}

bool SyncReceiveServer::stop(const QString &owner)
{
    if (!m_server) {
        clear();
        return true;
    }
    if (m_owner != owner) {
        qWarning().noquote() << QStringLiteral("[sync] Sync receive stop refused: owned by %1, caller=%2")
                                    .arg(m_owner.value_or(QString()), owner);
        return false;
    }
    m_server->close();
    clear();
    qInfo().noquote() << "[sync] Sync receive server stopped";
    return true;
}

} // namespace kelzo::sync
