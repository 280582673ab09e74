#pragma once

// The program's small HTTP/1.1 server on QTcpServer: routes by method and
// path, caps the request head and body before reading them, times reads
// out, admits one request at a time on the routes that ask for it, keeps
// connections alive, bounds what one client and one peer can hold (open
// connections, answers not taken, time below a minimum rate), and closes
// every connection when it stops. A request whose client has already gone
// when it has been read is not handled; one whose client only ended its
// stream after sending it is answered. The sync receiver, the web
// configuration server and the agent server share it.
#include "core/services/server/http_exchange.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <chrono>
#include <functional>

class QTcpServer;
class QTimer;

namespace kelzo {

class HttpConnection;

using HttpHandler = std::function<QCoro::Task<>(HttpExchangePtr)>;

struct HttpRouteOptions {
    qint64 maxBodyBytes = 1024 * 1024;
    std::chrono::milliseconds bodyTimeout = std::chrono::seconds(30);
    // A second request while one is handled is refused with 503.
    bool oneAtATime = false;
    // The handler makes the size and busy checks itself, in its own order and
    // with its own replies (claimRoute, declaredLength, refuseAndDrain).
    // Otherwise the server refuses a declared body above the cap (413) and a
    // busy route (503) before the handler runs.
    bool handlerChecks = false;
};

// What one client may leave the server holding, and the slowest it may be.
struct HttpClientLimits {
    // While an answer goes out, or a request body comes in, each window of
    // this length must move at least minBytesPerSecond × the window; a
    // client that moves less is cut off at the window's end (408 for a body;
    // an answer's connection closes and what it held is freed). Progress
    // within a window does not move its end.
    std::chrono::milliseconds rateWindow = std::chrono::seconds(30);
    qint64 minBytesPerSecond = 1024;
    // A connection's next request is not read while more than this of its
    // answers waits to be taken: its client's further requests wait in the
    // network's flow control until it reads.
    qint64 maxUnsentBytes = 1024 * 1024;

    qint64 minBytesPerWindow() const
    {
        return std::max<qint64>(1, minBytesPerSecond * rateWindow.count() / 1000);
    }
};

struct HttpRoute {
    QByteArray method;  // empty: any method
    QString path;
    HttpHandler handler;
    HttpRouteOptions options;
    int active = 0;
};

class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    void addRoute(const QByteArray &method, const QString &path, HttpHandler handler,
                  HttpRouteOptions options = {});
    // Takes requests that match no route; without it they get 404 and no body.
    void setFallback(HttpHandler handler, HttpRouteOptions options = {});

    // Head limits: its size, the time a head may take from its first byte to
    // its end however it trickles in (then 408), the time a new connection has
    // to send its first whole head (then closed, with 408 when it began one),
    // and how long a connection may wait for its next request (then closed).
    // A body has its route's deadline.
    void setMaxHeadBytes(qint64 bytes) { m_maxHeadBytes = bytes; }
    void setHeadTimeout(std::chrono::milliseconds timeout) { m_headTimeout = timeout; }
    void setFirstRequestTimeout(std::chrono::milliseconds timeout) { m_firstRequestTimeout = timeout; }
    void setIdleTimeout(std::chrono::milliseconds timeout) { m_idleTimeout = timeout; }
    qint64 maxHeadBytes() const { return m_maxHeadBytes; }
    std::chrono::milliseconds headTimeout() const { return m_headTimeout; }
    std::chrono::milliseconds firstRequestTimeout() const { return m_firstRequestTimeout; }
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }
    // What one client may leave held and the slowest it may be. Read as each
    // connection is made.
    void setClientLimits(const HttpClientLimits &limits) { m_clientLimits = limits; }
    const HttpClientLimits &clientLimits() const { return m_clientLimits; }

    // Connections served at once in all, and connections one peer address
    // holds open. A peer's count takes in every connection of it the server
    // holds, whatever it does: being served, sending its answer, being
    // refused or closed, or done sending after its client ended its stream;
    // so no peer holds more, however its connections end. Each loopback address (127.x.x.x) is a peer of its own with a cap of its
    // own, above what one local client such as an agent keeps in flight but
    // below the cap in all, so no program on this machine can take every place.
    // At a cap a connection that only waits makes room: first of the peer that
    // holds the most connections, then one that has sent nothing, then the one
    // waiting longest. Waiting means idle past the grace (a connection just made
    // may have its request on the way), or a request head begun and still not
    // complete after the head grace (a head trickled in to hold the place);
    // within its grace a waiting connection goes only when its peer holds
    // clearly more than the newcomer's. A peer at its own cap makes room by
    // closing the oldest of its connections that have sent nothing yet,
    // whatever its age, before anything else (past the bound of connections
    // held, below, the newcomer waits in the backlog). A connection whose
    // request is being served is never closed. When none can make room, the
    // new one is answered 503 with a Retry-After and closed.
    void setMaxConnections(int count) { m_maxConnections = count; }
    void setMaxConnectionsPerPeer(int count) { m_maxConnectionsPerPeer = count; }
    void setMaxConnectionsPerLocalPeer(int count) { m_maxConnectionsPerLocalPeer = count; }
    void setIdleGrace(std::chrono::milliseconds grace) { m_idleGrace = grace; }
    void setHeadGrace(std::chrono::milliseconds grace) { m_headGrace = grace; }
    int maxConnections() const { return m_maxConnections; }
    int maxConnectionsPerPeer() const { return m_maxConnectionsPerPeer; }
    int maxConnectionsPerLocalPeer() const { return m_maxConnectionsPerLocalPeer; }
    std::chrono::milliseconds idleGrace() const { return m_idleGrace; }
    std::chrono::milliseconds headGrace() const { return m_headGrace; }
    // Connections held at once, served and being answered or closed; at this
    // bound (or at a quarter of the open files the process may have, when that
    // is lower) new ones wait in the listen backlog until one is gone, so
    // every connection taken is answered rather than dropped. Only open
    // sockets count: a connection leaves as soon as its socket closes, however
    // it closed, and while taking is paused it is tried again until there is
    // room. Read at listen.
    void setMaxOpenConnections(int count) { m_maxOpenConnections = count; }
    int maxOpenConnections() const { return m_maxOpenConnections; }
    // Refused connections, and waiting ones closed to make room, are logged as
    // one count per interval.
    void setRefusalLogInterval(std::chrono::milliseconds interval) { m_refusalLogInterval = interval; }

    bool listen(const QHostAddress &address, quint16 port);
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const { return m_error; }
    // Stops listening and drops every open connection, taken-over sockets
    // included; handlers still running see their exchange aborted.
    void close();
    // Connections being served (not those being refused).
    int connectionCount() const;
    // Connections held: served, being refused or being closed.
    int openConnectionCount() const;

private:
    friend class HttpConnection;
    void onNewConnection();
    // A connection whose socket closed leaves the list at once.
    void connectionClosed(HttpConnection *connection);
    void onAcceptError(QAbstractSocket::SocketError error);
    // Takes the connections waiting to be taken while there is room for them.
    void resumeAcceptingIfRoom();
    // Closes a waiting connection so one from `peer` fits; false when none may go.
    bool makeRoomFor(const QHostAddress &peer);
    enum class Closed { idle, head };
    void noteRefusal(const QHostAddress &peer);
    void noteEviction(Closed what);
    void logRefusals();
    void dispatch(const HttpExchangePtr &exchange);
    std::shared_ptr<HttpRoute> findRoute(const QByteArray &method, const QString &path);
    static QCoro::Task<> run(HttpExchangePtr exchange, HttpHandler handler);

    QTcpServer *m_tcp = nullptr;
    QList<std::shared_ptr<HttpRoute>> m_routes;
    std::shared_ptr<HttpRoute> m_fallback;
    QList<QPointer<HttpConnection>> m_connections;
    qint64 m_maxHeadBytes = 64 * 1024;
    std::chrono::milliseconds m_headTimeout = std::chrono::seconds(30);
    std::chrono::milliseconds m_firstRequestTimeout = std::chrono::seconds(10);
    std::chrono::milliseconds m_idleTimeout = std::chrono::seconds(60);
    HttpClientLimits m_clientLimits;
    int m_maxConnections = 64;
    int m_maxConnectionsPerPeer = 16;
    int m_maxConnectionsPerLocalPeer = 48;
    int m_maxOpenConnections = 1024;
    qint64 m_openBound = 1024;
    std::chrono::milliseconds m_idleGrace = std::chrono::seconds(2);
    std::chrono::milliseconds m_headGrace = std::chrono::seconds(1);
    std::chrono::milliseconds m_refusalLogInterval = std::chrono::seconds(10);
    QTimer *m_refusalLogTimer = nullptr;
    // Retries taking connections while taking is paused: after the system
    // refused one (out of descriptors, when Qt stops accepting), or at the
    // bound, until there is room.
    QTimer *m_acceptRetryTimer = nullptr;
    bool m_acceptPaused = false;
    int m_refusalsUnlogged = 0;
    int m_idleClosedUnlogged = 0;
    int m_headsClosedUnlogged = 0;
    int m_acceptErrorsUnlogged = 0;
    QString m_error;
};

} // namespace kelzo
