#include "core/services/server/http_server.h"

#include "core/services/server/http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace kelzo {

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_tcp(new QTcpServer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::addRoute(const QByteArray &method, const QString &path, HttpHandler handler, HttpRouteOptions options)
{
    auto route = std::make_shared<HttpRoute>();
    route->method = method;
    route->path = path;
    route->handler = std::move(handler);
    route->options = options;
    m_routes.append(route);
}

void HttpServer::setFallback(HttpHandler handler, HttpRouteOptions options)
{
    m_fallback = std::make_shared<HttpRoute>();
    m_fallback->handler = std::move(handler);
    m_fallback->options = options;
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    if (m_tcp->isListening())
        return true;
    if (!m_tcp->listen(address, port)) {
        m_error = m_tcp->errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool HttpServer::isListening() const
{
    return m_tcp->isListening();
}

quint16 HttpServer::serverPort() const
{
    return m_tcp->isListening() ? m_tcp->serverPort() : 0;
}

void HttpServer::close()
{
    m_tcp->close();
    const auto connections = std::exchange(m_connections, {});
    for (const QPointer<HttpConnection> &connection : connections) {
        if (connection)
            connection->abortConnection();
    }
}

int HttpServer::connectionCount() const
{
    int n = 0;
    for (const auto &c : m_connections)
        n += c && c->isServed() ? 1 : 0;
    return n;
}

void HttpServer::onNewConnection()
{
    m_connections.removeAll(nullptr);
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        int served = 0;
        int fromPeer = 0;
        for (const auto &c : std::as_const(m_connections)) {
            if (!c->isServed())
                continue;
            ++served;
            if (c->peerAddress() == peer)
                ++fromPeer;
        }
        if (served < m_maxConnections && fromPeer < m_maxConnectionsPerPeer) {
            m_connections.append(new HttpConnection(socket, this));
            continue;
        }
        // Refusals being sent count too, so a flood of them stays bounded.
        if (m_connections.size() >= 2 * std::max(m_maxConnections, 1)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        qInfo().noquote() << "[http] too many connections; refused one from" << peer.toString();
        auto *connection = new HttpConnection(socket, this);
        m_connections.append(connection);
        connection->refuseOverCapacity(
            toJsonBytes(HttpExchange::errorObject(QStringLiteral("too many connections; try again shortly"))));
    }
}

std::shared_ptr<HttpRoute> HttpServer::findRoute(const QByteArray &method, const QString &path)
{
    for (const auto &route : std::as_const(m_routes)) {
        if (route->path == path && (route->method.isEmpty() || route->method == method))
            return route;
    }
    return m_fallback;
}

void HttpServer::dispatch(const HttpExchangePtr &exchange)
{
    HttpRoute *route = exchange->m_route.get();
    if (!route) {
        exchange->respond(404);
        return;
    }
    if (!route->options.handlerChecks) {
        if (exchange->declaredLength().value_or(0) > exchange->maxBodyBytes()) {
            exchange->refuseAndDrain(413, toJsonBytes(HttpExchange::errorObject(QStringLiteral("request body too large"))));
            return;
        }
        if (!exchange->claimRoute()) {
            exchange->refuse(503, HttpExchange::errorObject(QStringLiteral("busy")));
            return;
        }
    }
    run(exchange, route->handler);
}

QCoro::Task<> HttpServer::run(HttpExchangePtr exchange, HttpHandler handler)
{
    try {
        co_await handler(exchange);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[http] handler failed for" << exchange->method() << exchange->path() << "-" << e.what();
    }
    if (exchange->responded())
        co_return;
    // A handler that gave up on its body leaves the answer to the server.
    switch (exchange->m_bodyStatus.value_or(HttpBody::Status::Aborted)) {
    case HttpBody::Status::TooLarge:
        exchange->refuseAndDrain(413, toJsonBytes(HttpExchange::errorObject(QStringLiteral("request body too large"))));
        break;
    case HttpBody::Status::TimedOut:
        exchange->refuseAndDrain(408, toJsonBytes(HttpExchange::errorObject(QStringLiteral("request read timeout"))));
        break;
    case HttpBody::Status::Malformed:
        exchange->respond(400);
        break;
    default:
        exchange->respond(500);
        break;
    }
}

} // namespace kelzo
