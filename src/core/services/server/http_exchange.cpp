/*
 * Carries one request from its parsed head to its answer. A handler may read the body with
 * readBody(), which has the connection start reading and then suspends until bodyFinished() stores
 * an outcome; abort() stores one too, so a waiting handler wakes when the connection goes.
 * Answering, taking the socket over and refusing with a drain each set m_responded and let go of
 * m_connection before calling the connection, so a later attempt does nothing. The destructor
 * gives back the route claim and tells a connection it still holds that the exchange ended.
 */
#include "core/services/server/http_exchange.h"

#include "core/services/server/http_connection.h"
#include "core/services/server/http_server.h"
#include "core/services/server/http_socket.h"

#include <QCoro/QCoroSignal>
#include <QTcpSocket>

namespace kelzo {

// The limits are copied from the route, or from default options when the route is null, so the
// setters change them for this request alone.
HttpExchange::HttpExchange(HttpConnection *connection, HttpRequestHead head, std::shared_ptr<HttpRoute> route)
    : m_connection(connection), m_head(std::move(head)), m_route(std::move(route)),
      m_maxBodyBytes(m_route ? m_route->options.maxBodyBytes : HttpRouteOptions().maxBodyBytes),
      m_bodyTimeout(m_route ? m_route->options.bodyTimeout : HttpRouteOptions().bodyTimeout)
{
    if (connection && connection->socket())
        m_peer = connection->socket()->peerAddress();
}

HttpExchange::~HttpExchange()
{
    // Only the exchange that raised the count lowers it; one that was refused the route must not
    // free it for others.
    if (m_claimed && m_route)
        --m_route->active;
    // Still set only when nothing was answered and the connection was not lost: the ways of
    // answering and abort() clear it first.
    if (m_connection)
        m_connection->exchangeEnded(this);
}

QCoro::Task<HttpBody> HttpExchange::readBody()
{
    // The connection is asked to read once, however often this is called. With no connection left
    // and no outcome stored, the status becomes aborted, since the loop below would otherwise wait
    // for a signal nobody sends.
    if (!m_bodyStarted) {
        m_bodyStarted = true;
        if (m_connection)
            m_connection->startBody(m_bodyTimeout);
        else if (!m_bodyStatus)
            m_bodyStatus = HttpBody::Status::aborted;
    }
    // The status is tested before waiting because an outcome stored while startBody() runs has
    // already emitted its signal.
    while (!m_bodyStatus)
        co_await qCoro(this, &HttpExchange::bodyStateChanged);
    // The bytes are moved out, so a second call returns the same status with an empty body.
    co_return HttpBody{*m_bodyStatus, std::exchange(m_body, QByteArray())};
}

void HttpExchange::bodyFinished(HttpBody::Status status, QByteArray bytes)
{
    // The first outcome stays: an abort after a complete body does not discard bytes the handler
    // has yet to take.
    if (m_bodyStatus)
        return;
    m_bodyStatus = status;
    m_body = status == HttpBody::Status::complete ? std::move(bytes) : QByteArray();
    Q_EMIT bodyStateChanged();
}

void HttpExchange::abort()
{
    // Cleared before the signals, so a handler woken by them cannot write to a connection that is
    // going.
    m_connection = nullptr;
    bodyFinished(HttpBody::Status::aborted, {});
    if (std::exchange(m_connectionLost, true))
        return;
    Q_EMIT lost();
}

void HttpExchange::clientStreamEnded()
{
    if (std::exchange(m_streamEnded, true) || m_connectionLost)
        return;
    Q_EMIT endOfStream();
}

bool HttpExchange::claimRoute()
{
    // A route that is missing or takes requests side by side needs no claim, and the holder may
    // ask again without being counted twice. Otherwise the first exchange raises active from 0 to
    // 1, and a second one gets false until the first is destroyed.
    if (m_claimed || !m_route || !m_route->options.oneAtATime)
        return true;
    if (m_route->active > 0)
        return false;
    ++m_route->active;
    m_claimed = true;
    return true;
}

void HttpExchange::respond(int status, const QByteArray &body, const QByteArray &contentType,
                           const HttpHeaders &headers)
{
    // The span views the caller's array without copying it, so it holds only for the length of
    // this call.
    respondInParts(status, std::span<const QByteArray>(&body, 1), contentType, headers);
}

void HttpExchange::respondInParts(int status, std::span<const QByteArray> body, const QByteArray &contentType,
                                  const HttpHeaders &headers)
{
    if (m_responded)
        return;
    // Set even when the connection has gone: responded() then tells that the handler answered, not
    // that anything was sent.
    m_responded = true;
    HttpConnection *connection = m_connection;
    m_connection = nullptr;
    if (!connection)
        return;
    QByteArray head;
    head.reserve(160);
    head += "HTTP/1.1 ";
    head += QByteArray::number(status);
    head += ' ';
    head += reasonPhrase(status);
    head += "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: ";
        head += contentType;
        head += "\r\n";
    }
    for (const auto &[name, value] : headers) {
        head += name;
        head += ": ";
        head += value;
        head += "\r\n";
    }
    // The head goes over without its closing empty line, because Content-Length and Connection
    // have yet to be added to it. The false leaves closing to the connection's own judgement.
    connection->sendResponse(status, head, body, false);
}

void HttpExchange::respondJson(int status, const Json &body, const HttpHeaders &headers)
{
    respond(status, toJsonBytes(body), QByteArrayLiteral("application/json; charset=utf-8"), headers);
}

QTcpSocket *HttpExchange::takeOverSocket()
{
    if (m_responded || !m_connection)
        return nullptr;
    m_responded = true;
    HttpConnection *connection = m_connection;
    m_connection = nullptr;
    return connection->takeOver();
}

void HttpExchange::refuseAndDrain(int status, const QByteArray &jsonBody, std::chrono::milliseconds drainTimeout,
                                  qint64 drainBytes)
{
    if (m_responded)
        return;
    m_responded = true;
    HttpConnection *connection = m_connection;
    m_connection = nullptr;
    if (!connection)
        return;
    connection->refuseUpload(closingJsonResponse(status, jsonBody), drainBytes, drainTimeout, m_bodyTimeout);
}

QByteArray HttpExchange::closingJsonResponse(int status, const QByteArray &jsonBody, const QByteArray &extraHeaders)
{
    // Unlike the head built in respondInParts(), this is complete down to the empty line and the
    // body, since it is written to the socket as raw bytes.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n" + extraHeaders
           + "Content-Type: application/json; charset=utf-8\r\nContent-Length: "
           + QByteArray::number(jsonBody.size()) + "\r\nConnection: close\r\n\r\n" + jsonBody;
}

void HttpExchange::refuse(int status, const Json &body)
{
    // A chunked request states no length, so it counts as pending until its body has an outcome.
    // Without chunks, a length that is missing or 0 means nothing is to come, and the ordinary
    // response will do.
    const bool uploadPending = !m_bodyStatus
                               && (m_head.chunked || m_head.contentLength.value_or(0) > 0);
    if (uploadPending)
        refuseAndDrain(status, toJsonBytes(body));
    else
        respondJson(status, body);
}

Json HttpExchange::errorObject(const QString &message)
{
    Json j = Json::object();
    j["status"] = "error";
    j["message"] = message;
    return j;
}

QByteArray HttpExchange::reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // A status not listed still gets a phrase: 299 gives OK, 418 gives Error.
    default: return status < 400 ? "OK" : "Error";
    }
}

} // namespace kelzo
