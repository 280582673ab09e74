#pragma once

// One client connection of HttpServer: feeds the socket to the request
// parser, hands each request head to the server, reads a body only when its
// handler asks, writes responses in order and keeps the connection alive.
// A client that ends its stream after a whole request is still answered; one
// that resets, fails a write or ends its stream before its request is whole
// has gone, and its exchange is aborted.
#include "core/services/server/http_request_parser.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <span>

class QTcpSocket;

namespace kelzo {

class HttpServer;
class HttpExchange;
class HttpSocket;

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    // Takes the descriptor of a connection just accepted.
    HttpConnection(qintptr descriptor, HttpServer *server);
    ~HttpConnection() override;

    HttpSocket *socket() const { return m_socket; }
    // The client's address, as IPv4 when it is one written as IPv6.
    QHostAddress peerAddress() const { return m_peer; }
    // Whether its socket (or the socket taken over from it) is still open:
    // only those count toward the server's bound.
    bool isOpen() const;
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
    // being refused or closed, nor once its client ended its stream.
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
    // writing: answers wait beyond the bound of unsent bytes, and the next
    // request is not read until they are taken down to it.
    enum class Phase { head, handling, body, writing, takenOver, draining, closing };

    void onReadyRead();
    void onInputEnded();
    void onDisconnected();
    // Out of the server's list, so a connection closed leaves room at once.
    void leaveServer();
    // Closes once what is queued is sent: the client ended its stream with
    // no request begun.
    void closeWhenSent();
    // The client ended its stream while a request is handled: its exchange
    // hears of it once the request is known to be whole, and the connection
    // goes when it cannot be.
    void noteStreamEnded();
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
    // Starts waiting for the next request, taking one already buffered.
    void takeNextRequest();
    // Output went: a connection held at its bound of unsent answers reads on
    // once below it.
    void onBytesWritten();
    // A body, or a refused upload being drained, came slower than the minimum rate.
    void onInputTooSlow();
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
    void armDrainTimer();
    // The drain is over (cap, silence or limit): the connection goes.
    void endDrain();
    void exchangeEnded(HttpExchange *exchange);
    void finishBody(int status);
    bool canKeepAlive();

    HttpServer *m_server;
    HttpSocket *m_socket;
    QPointer<QTcpSocket> m_takenOver;
    HttpRequestParser m_parser;
    QByteArray m_in;
    QByteArray m_body;
    qint64 m_bodyCap = 0;
    qint64 m_maxUnsentBytes = 0;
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
    // The current request's body was read to its end.
    bool m_bodyDone = false;
    // No whole request head yet: the first one has a deadline from the connect.
    bool m_firstRequest = true;
    quint64 m_requestsStarted = 0;
    std::chrono::steady_clock::time_point m_idleSince;
    std::chrono::steady_clock::time_point m_headSince;
    Clock::time_point m_deadline = Clock::time_point::max();
    // When m_timer fires, while it is active.
    Clock::time_point m_timerDue;
    QTimer m_timer;
    HttpExchange *m_exchange = nullptr;
};

} // namespace kelzo
