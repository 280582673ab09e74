#pragma once

// One client connection of HttpServer: feeds the socket to the request
// parser, hands each request head to the server, reads a body only when its
// handler asks, writes responses in order and keeps the connection alive.
#include "core/services/server/http_request_parser.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <span>

class QTcpSocket;

namespace kelzo {

class HttpServer;
class HttpExchange;

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);
    ~HttpConnection() override;

    QTcpSocket *socket() const { return m_socket; }
    // The client's address, as IPv4 when it is one written as IPv6.
    QHostAddress peerAddress() const { return m_peer; }
    static QHostAddress peerOf(const QTcpSocket &socket);
    // Drops the connection at once (server stop).
    void abortConnection();
    // Answers 503 with the JSON body and a Retry-After, and closes, reading
    // nothing as a request.
    void refuseOverCapacity(const QByteArray &jsonBody);
    // Closes a connection that waits, to make room: an idle one without a word
    // (its client opens another when it has a request), one whose head is
    // still coming with 408.
    void closeIdle();
    void closeUnfinishedHead();
    // Whether it counts against the server's connection caps: not once it is
    // being refused or closed.
    bool isServed() const;
    // What a served connection waits for, if anything: a request with nothing
    // of one received yet (idle), or the rest of a head that has begun.
    enum class Waiting { no, idle, head };
    Waiting waiting() const;
    // Whether a whole request head has come on it: an idle connection that
    // has not asked has sent nothing since it was made.
    bool askedBefore() const { return !m_firstRequest; }
    // Since when it is idle, and since when its unfinished head is coming.
    std::chrono::steady_clock::time_point idleSince() const { return m_idleSince; }
    std::chrono::steady_clock::time_point headSince() const { return m_headSince; }

private:
    friend class HttpExchange;
    enum class Phase { head, handling, body, writing, takenOver, draining, closing };

    void onReadyRead();
    void onDisconnected();
    void onTimer();
    void pump();
    void startHeadWait();
    void headBytesArrived();
    // The head's deadline, once a head that began is still not whole.
    void applyHeadDeadline();
    // One deadline at a time, for whatever the connection waits for. The
    // timer is armed only when a deadline comes before it is due: a deadline
    // moved later (every keep-alive request moves the idle one) waits for the
    // timer to fire and re-arm, so a busy connection touches no timer per
    // request.
    using Clock = std::chrono::steady_clock;
    void setDeadline(Clock::time_point deadline);
    void clearDeadline() { m_deadline = Clock::time_point::max(); }
    // Takes what arrived of a request head and handles what is complete.
    void readHead();
    void failRequest(int status, const QString &why);
    // From the exchange.
    void startBody(std::chrono::milliseconds timeout);
    // The body is the parts in order, sent without joining them first.
    void sendResponse(int status, const QByteArray &head, std::span<const QByteArray> body, bool closeAfter);
    // Writes the head, then the body's parts, after any bytes still waiting to be written.
    void writeOut(const QByteArray &head, std::span<const QByteArray> body);
    void sendContinue();
    QTcpSocket *takeOver();
    // Refuses a request whose upload may still be coming, draining it for the
    // quiet time and at least the body time-out.
    void refuseUpload(const QByteArray &raw, qint64 maxBytes, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds bodyTimeout);
    // Writes `raw` (may be empty), half-closes, then reads and drops what the
    // client still sends until it closes, until more than maxBytes came, until
    // it has been silent for `quiet`, or after `limit` in all.
    void drain(const QByteArray &raw, qint64 maxBytes, std::chrono::milliseconds quiet,
               std::chrono::milliseconds limit);
    void halfClose();
    void armDrainTimer();
    // The drain is over (cap, silence or limit): the connection goes.
    void endDrain();
    void exchangeEnded(HttpExchange *exchange);
    // Whether the client has closed its end or reset the connection, as far
    // as the system knows already.
    bool clientGone() const;
    void finishBody(int status);
    bool canKeepAlive();

    HttpServer *m_server;
    QTcpSocket *m_socket;
    HttpRequestParser m_parser;
    QByteArray m_in;
    QByteArray m_body;
    qint64 m_bodyCap = 0;
    qint64 m_drained = 0;
    qint64 m_drainCap = 0;
    std::chrono::milliseconds m_drainQuiet{0};
    QDeadlineTimer m_drainDeadline;
    Phase m_phase = Phase::head;
    QHostAddress m_peer;
    bool m_refused = false;
    // Set at the first byte of a request head; its deadline runs from there.
    bool m_headStarted = false;
    bool m_headDeadlineSet = false;
    bool m_closeAfterWrite = false;
    bool m_continueSent = false;
    // No whole request head yet: the first one has a deadline from the connect.
    bool m_firstRequest = true;
    std::chrono::steady_clock::time_point m_idleSince;
    std::chrono::steady_clock::time_point m_headSince;
    Clock::time_point m_deadline = Clock::time_point::max();
    // When m_timer fires, while it is active.
    Clock::time_point m_timerDue;
    QTimer m_timer;
    HttpExchange *m_exchange = nullptr;
};

} // namespace kelzo
