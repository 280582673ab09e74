#include "core/services/server/http_server.h"

#include "core/common/detach.h"
#include "core/services/server/http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kelzo {

HttpServer::HttpServer(QObject *parent)
    : QObject(parent), m_tcp(new QTcpServer(this)), m_refusalLogTimer(new QTimer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    m_refusalLogTimer->setSingleShot(true);
    connect(m_refusalLogTimer, &QTimer::timeout, this, &HttpServer::logRefusals);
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
    if (m_refusalLogTimer->isActive()) {
        m_refusalLogTimer->stop();
        logRefusals();
    }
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

namespace {

// The peer's address as IPv4 when it is one written as IPv6.
bool isThisMachine(const QHostAddress &peer)
{
    bool v4 = false;
    const quint32 address = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(address).isLoopback() : peer.isLoopback();
}

} // namespace

void HttpServer::onNewConnection()
{
    m_connections.removeAll(nullptr);
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        const bool peerCapped = !isThisMachine(peer);
        auto count = [&](int &served, int &fromPeer) {
            served = fromPeer = 0;
            for (const auto &c : std::as_const(m_connections)) {
                if (!c || !c->isServed())
                    continue;
                ++served;
                if (peerCapped && c->peerAddress() == peer)
                    ++fromPeer;
            }
        };
        int served = 0;
        int fromPeer = 0;
        count(served, fromPeer);
        const auto peerFull = [&] { return peerCapped && fromPeer >= m_maxConnectionsPerPeer; };
        // A connection that only waits never keeps a new one out.
        if (peerFull() && closeLongestIdle([&peer](const HttpConnection &c) { return c.peerAddress() == peer; }))
            count(served, fromPeer);
        if (served >= m_maxConnections && !peerFull() && closeLongestIdle([](const HttpConnection &) { return true; }))
            count(served, fromPeer);
        if (served < m_maxConnections && !peerFull()) {
            m_connections.append(new HttpConnection(socket, this));
            continue;
        }
        noteRefusal(peer);
        // Refusals being sent count too, so a flood of them stays bounded.
        if (m_connections.size() >= 2 * std::max(m_maxConnections, 1)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new HttpConnection(socket, this);
        m_connections.append(connection);
        connection->refuseOverCapacity(
            toJsonBytes(HttpExchange::errorObject(QStringLiteral("too many connections; try again shortly"))));
    }
}

bool HttpServer::closeLongestIdle(const std::function<bool(const HttpConnection &)> &among)
{
    const auto idleBefore = std::chrono::steady_clock::now() - m_idleGrace;
    QPointer<HttpConnection> oldest;
    for (const auto &c : std::as_const(m_connections)) {
        if (!c || !c->isServed() || !c->isIdle() || c->idleSince() > idleBefore || !among(*c))
            continue;
        if (!oldest || c->idleSince() < oldest->idleSince())
            oldest = c;
    }
    if (!oldest)
        return false;
    m_connections.removeAll(oldest);
    oldest->abortConnection();
    noteEviction();
    return true;
}

void HttpServer::noteRefusal(const QHostAddress &peer)
{
    if (m_refusalLogTimer->isActive()) {
        ++m_refusalsUnlogged;
        return;
    }
    // The first refusal shows at once; the rest of the interval is one count.
    qInfo().noquote() << "[http] too many connections; refused one from" << peer.toString();
    m_refusalLogTimer->start(m_refusalLogInterval);
}

void HttpServer::noteEviction()
{
    ++m_evictionsUnlogged;
    if (!m_refusalLogTimer->isActive())
        m_refusalLogTimer->start(m_refusalLogInterval);
}

void HttpServer::logRefusals()
{
    const int refused = std::exchange(m_refusalsUnlogged, 0);
    const int evicted = std::exchange(m_evictionsUnlogged, 0);
    if (refused == 0 && evicted == 0)
        return;
    QStringList what;
    if (refused > 0)
        what << QStringLiteral("refused %1 more").arg(refused);
    if (evicted > 0)
        what << QStringLiteral("closed %1 idle to make room").arg(evicted);
    qInfo().noquote() << QStringLiteral("[http] too many connections; %1 in the last %2 s")
                             .arg(what.join(QStringLiteral(" and ")))
                             .arg(double(m_refusalLogInterval.count()) / 1000.0);
    m_refusalLogTimer->start(m_refusalLogInterval);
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
    detach(run(exchange, route->handler), QStringLiteral("HTTP server: answering a request"));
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
