#include "core/services/server/http_server.h"

#include "core/common/detach.h"
#include "core/services/server/http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

namespace kelzo {

namespace {

// Connections the system holds for the server until it takes them; a burst
// beyond it would see its connection attempts dropped and retried.
constexpr int kListenBacklog = 1024;
// After the system refused to hand over a connection, taking is tried again
// this soon (or as soon as a connection is gone).
constexpr std::chrono::milliseconds kAcceptRetry(250);

// A connection accepted and not taken yet: only its descriptor, which
// nothing reads, so its client's bytes, end or reset wait in the system
// until the connection is served.
class AcceptedConnection : public QTcpSocket
{
public:
    AcceptedConnection(qintptr descriptor, QObject *parent) : QTcpSocket(parent), m_descriptor(descriptor) {}
    ~AcceptedConnection() override
    {
        if (m_descriptor >= 0)
            ::close(int(m_descriptor));
    }
    qintptr take() { return std::exchange(m_descriptor, -1); }

private:
    qintptr m_descriptor;
};

class Listener : public QTcpServer
{
public:
    explicit Listener(QObject *parent) : QTcpServer(parent)
    {
        // At the bound the one accepted beyond it waits here, the rest in the
        // system's backlog.
        setMaxPendingConnections(1);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        addPendingConnection(new AcceptedConnection(descriptor, this));
    }
};

} // namespace

HttpServer::HttpServer(QObject *parent)
    : QObject(parent), m_tcp(new Listener(this)), m_refusalLogTimer(new QTimer(this)),
      m_acceptRetryTimer(new QTimer(this))
{
    connect(m_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    connect(m_tcp, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
    m_refusalLogTimer->setSingleShot(true);
    connect(m_refusalLogTimer, &QTimer::timeout, this, &HttpServer::logRefusals);
    m_acceptRetryTimer->setSingleShot(true);
    connect(m_acceptRetryTimer, &QTimer::timeout, this, &HttpServer::resumeAcceptingIfRoom);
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
    m_tcp->setListenBacklogSize(kListenBacklog);
    if (!m_tcp->listen(address, port)) {
        m_error = m_tcp->errorString();
        return false;
    }
    m_acceptPaused = false;
    m_openBound = m_maxOpenConnections;
    // The program's three servers share its open files with everything else
    // it does: each holds at most a quarter of them.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        m_openBound = std::min<qint64>(m_openBound, std::max<qint64>(m_maxConnections + 16, qint64(files.rlim_cur / 4)));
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
    m_acceptPaused = false;
    m_acceptRetryTimer->stop();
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
        n += c && c->isOpen() && c->isServed() ? 1 : 0;
    return n;
}

int HttpServer::openConnectionCount() const
{
    int n = 0;
    for (const auto &c : m_connections)
        n += c && c->isOpen() ? 1 : 0;
    return n;
}

void HttpServer::connectionClosed(HttpConnection *connection)
{
    m_connections.removeAll(connection);
    // The room it leaves may take one from the backlog.
    if (m_acceptPaused && !m_acceptRetryTimer->isActive())
        m_acceptRetryTimer->start(0);
}

void HttpServer::onNewConnection()
{
    m_connections.removeAll(nullptr);
    while (!m_acceptPaused && m_tcp->hasPendingConnections()) {
        if (openConnectionCount() >= m_openBound) {
            // The rest wait in the backlog, unanswered but not dropped, until
            // a connection is gone. (Taking one would start accepting again.)
            m_tcp->pauseAccepting();
            m_acceptPaused = true;
            if (!m_acceptRetryTimer->isActive())
                m_acceptRetryTimer->start(kAcceptRetry);
            return;
        }
        auto *accepted = static_cast<AcceptedConnection *>(m_tcp->nextPendingConnection());
        const qintptr descriptor = accepted->take();
        delete accepted;
        auto *connection = new HttpConnection(descriptor, this);
        const QHostAddress peer = connection->peerAddress();
        const bool admitted = makeRoomFor(peer);
        // A connection gone may leave room for those in the backlog.
        connect(connection, &QObject::destroyed, this, [this] {
            if (m_acceptPaused && !m_acceptRetryTimer->isActive())
                m_acceptRetryTimer->start(0);
        });
        m_connections.append(connection);
        if (admitted)
            continue;
        noteRefusal(peer);
        connection->refuseOverCapacity(
            toJsonBytes(HttpExchange::errorObject(QStringLiteral("too many connections; try again shortly"))));
    }
}

void HttpServer::onAcceptError(QAbstractSocket::SocketError)
{
    // Qt stops taking connections after this (out of descriptors, most
    // likely); those still coming wait in the backlog until one of ours is
    // gone or the retry.
    m_tcp->pauseAccepting();
    m_acceptPaused = true;
    ++m_acceptErrorsUnlogged;
    if (!m_refusalLogTimer->isActive())
        m_refusalLogTimer->start(m_refusalLogInterval);
    m_acceptRetryTimer->start(kAcceptRetry);
}

void HttpServer::resumeAcceptingIfRoom()
{
    if (!m_acceptPaused || !m_tcp->isListening())
        return;
    m_connections.removeAll(nullptr);
    if (openConnectionCount() >= m_openBound) {
        // Asked again until there is room, whatever made it.
        m_acceptRetryTimer->start(kAcceptRetry);
        return;
    }
    m_acceptPaused = false;
    m_tcp->resumeAccepting();
    // Those Qt took before it paused are there without a new signal.
    onNewConnection();
}

bool HttpServer::makeRoomFor(const QHostAddress &peer)
{
    // A peer holds every open connection of its own, whatever it is doing:
    // one whose client ended its stream, or that is refused or closing,
    // still holds a place until its socket closes. The cap in all counts
    // those being served, so refusals never make room scarcer for others.
    QHash<QHostAddress, int> held;
    int served = 0;
    for (const auto &c : std::as_const(m_connections)) {
        if (!c || !c->isOpen())
            continue;
        ++held[c->peerAddress()];
        if (c->isServed())
            ++served;
    }
    const int own = held.value(peer);
    const bool local = peer.isLoopback();
    const bool peerFull = own >= (local ? m_maxConnectionsPerLocalPeer : m_maxConnectionsPerPeer);
    if (!peerFull && served < m_maxConnections)
        return true;

    // At the peer's own cap only its own waiting connections make room; at
    // the cap in all, any peer's. The peer holding the most goes first, then
    // a connection that sent nothing, then the one waiting longest.
    const auto now = std::chrono::steady_clock::now();
    HttpConnection *victim = nullptr;
    std::tuple<int, bool, bool, std::chrono::steady_clock::duration> best;
    HttpConnection::Waiting victimWaits = HttpConnection::Waiting::no;
    bool young = false;
    for (const auto &c : std::as_const(m_connections)) {
        if (!c || !c->isOpen() || !c->isServed() || (peerFull && c->peerAddress() != peer))
            continue;
        const HttpConnection::Waiting waiting = c->waiting();
        const int holds = held.value(c->peerAddress());
        if (waiting == HttpConnection::Waiting::no)
            continue;
        const bool idle = waiting == HttpConnection::Waiting::idle;
        // A peer at its cap is never refused for connections of its own that
        // have sent nothing since they were made: one program of this machine
        // that opens and holds them would otherwise shut out every other
        // client on its address (every local client shares 127.0.0.1). The
        // oldest of them goes, whatever its age, before anything else.
        const bool silentOwn = peerFull && idle && !c->askedBefore();
        const std::chrono::steady_clock::duration waited = now - (idle ? c->idleSince() : c->headSince());
        // One just made may have its request on the way, a head just begun
        // its rest: within its grace it goes only when its peer holds
        // clearly more than the newcomer's.
        const bool withinGrace = waited < (idle ? m_idleGrace : m_headGrace);
        if (withinGrace && holds < own + 2 && !silentOwn)
            continue;
        const auto key = std::make_tuple(holds, silentOwn, idle, waited);
        if (!victim || key > best) {
            victim = c;
            best = key;
            victimWaits = waiting;
            young = withinGrace;
        }
    }
    if (!victim)
        return false;
    if (victimWaits == HttpConnection::Waiting::head) {
        victim->closeUnfinishedHead();
        noteEviction(Closed::head);
    } else if (young) {
        // Its client may be sending its request just now: it reads why it
        // was closed.
        victim->refuseOverCapacity(
            toJsonBytes(HttpExchange::errorObject(QStringLiteral("too many connections; try again shortly"))));
        noteEviction(Closed::idle);
    } else {
        victim->closeIdle();
        noteEviction(Closed::idle);
    }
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

void HttpServer::noteEviction(Closed what)
{
    ++(what == Closed::idle ? m_idleClosedUnlogged : m_headsClosedUnlogged);
    if (!m_refusalLogTimer->isActive())
        m_refusalLogTimer->start(m_refusalLogInterval);
}

void HttpServer::logRefusals()
{
    const int refused = std::exchange(m_refusalsUnlogged, 0);
    const int idle = std::exchange(m_idleClosedUnlogged, 0);
    const int heads = std::exchange(m_headsClosedUnlogged, 0);
    const int acceptErrors = std::exchange(m_acceptErrorsUnlogged, 0);
    if (acceptErrors > 0)
        qWarning().noquote() << QStringLiteral("[http] the system refused %1 new connections (%2); they wait until "
                                               "connections close")
                                    .arg(acceptErrors)
                                    .arg(m_tcp->errorString());
    if (refused == 0 && idle == 0 && heads == 0)
        return;
    QStringList what;
    if (refused > 0)
        what << QStringLiteral("refused %1 more").arg(refused);
    if (idle > 0)
        what << QStringLiteral("closed %1 idle to make room").arg(idle);
    if (heads > 0)
        what << QStringLiteral("cut off %1 unfinished heads to make room").arg(heads);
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
    switch (exchange->m_bodyStatus.value_or(HttpBody::Status::aborted)) {
    case HttpBody::Status::tooLarge:
        exchange->refuseAndDrain(413, toJsonBytes(HttpExchange::errorObject(QStringLiteral("request body too large"))));
        break;
    case HttpBody::Status::timedOut:
        exchange->refuseAndDrain(408, toJsonBytes(HttpExchange::errorObject(QStringLiteral("request read timeout"))));
        break;
    case HttpBody::Status::malformed:
        exchange->respond(400);
        break;
    default:
        exchange->respond(500);
        break;
    }
}

} // namespace kelzo
