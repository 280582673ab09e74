#pragma once

// A device's web server on loopback for tests: records every request as it
// arrived (header names in their case) and answers from a script, a handler or
// a default reply; it can also stall, redirect and close connections.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace kelzo::test {

struct HttpPeerRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // number of the connection it came on, from 1

    // The first value of a header, the name compared without regard to case.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Names exactly as sent.
    QList<QByteArray> headerNames() const;
};

struct HttpPeerReply {
    enum class Action {
        Respond,
        Stall,            // never answer, keep the connection open
        StallAfterHeaders, // send the status line and headers, then nothing
        Close,            // close the connection without an answer
        Later,            // answer with what `later` gives once `delay_ms` has passed
        Held,             // answer with what `later` gives once the test calls releaseHeld()
        Paced,            // the head at once, then the body `slice` bytes every `every_ms`
        Endless,          // a body of no length that never ends, as fast as the client takes it
    };
    Action action = Action::Respond;
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delay_ms = 0;
    std::function<HttpPeerReply()> later;
    qint64 slice = 0;
    int every_ms = 0;

    static HttpPeerReply text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static HttpPeerReply redirect(const QByteArray &location, int status = 302);
    static HttpPeerReply stall() { return {Action::Stall, 0, {}, {}, {}, 0, {}}; }
    static HttpPeerReply stallAfterHeaders(int status = 200)
    {
        return {Action::StallAfterHeaders, status, "OK", {{"Content-Length", "100"}}, {}, 0, {}};
    }
    static HttpPeerReply close() { return {Action::Close, 0, {}, {}, {}, 0, {}}; }
    // A head that announces the whole body, then the body `slice` bytes
    // every `every_ms`; the connection reads nothing more meanwhile.
    static HttpPeerReply paced(int status, const QByteArray &body, qint64 slice, int every_ms);
    // A slow but steady device: `bytes` of body at 10 KB/s (1 KB every 100 ms).
    static HttpPeerReply steady(qint64 bytes);
    static QByteArray steadyBody(qint64 bytes);
    // A body of 100,000 bytes announced, one byte a second: never whole in a test.
    static HttpPeerReply trickle();
    // A body without a length that goes on for ever, as fast as it is read.
    static HttpPeerReply endless() { return {Action::Endless, 200, "OK", {}, {}, 0, {}}; }
    // The connection reads nothing more until this answer is sent; the
    // answer is made when it is due, from the state the peer has then.
    static HttpPeerReply after(int delay_ms, std::function<HttpPeerReply()> make)
    {
        HttpPeerReply reply;
        reply.action = Action::Later;
        reply.delay_ms = delay_ms;
        reply.later = std::move(make);
        return reply;
    }
    // Like after(), but kept until HttpPeer::releaseHeld(): a test sees which
    // requests are in flight together before any of them is answered.
    static HttpPeerReply held(std::function<HttpPeerReply()> make)
    {
        HttpPeerReply reply = after(0, std::move(make));
        reply.action = Action::Held;
        return reply;
    }
};

class HttpPeer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpPeerReply(const HttpPeerRequest &)>;

    explicit HttpPeer(QObject *parent = nullptr);
    ~HttpPeer() override;

    // Listens on 127.0.0.1 at a free port (or the given one).
    bool listen(quint16 port = 0);
    bool listen(const QHostAddress &address, quint16 port);
    // Listens on port 80 of a free 127.x.y.z address, for a test that types
    // the address where the program takes a bare IP address (it needs the
    // right to bind low ports). That address; empty when none was bound.
    QString listenOnLoopbackPort80();
    QAbstractSocket::SocketError serverError() const { return m_server.serverError(); }
    void close();
    quint16 port() const { return m_server.serverPort(); }
    QString hostAndPort() const; // "127.0.0.1:port"
    QString url(const QString &path = QStringLiteral("/")) const;

    // Replies are taken from the script first, then from the handler, then
    // the default reply (200 with an empty body).
    void enqueue(const HttpPeerReply &reply) { m_script.append(reply); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDefaultReply(const HttpPeerReply &reply) { m_default = reply; }

    const QList<HttpPeerRequest> &requests() const { return m_requests; }
    // Requests answered with a held reply and not yet released.
    int heldCount() const { return int(m_held.size()); }
    // Answers every held request, in the order they came.
    void releaseHeld();
    int connectionCount() const { return m_connectionCount; }
    // Paced replies whose every byte went out on a connection still open.
    int wholePacedReplies() const { return m_wholePaced; }
    void clearRecords();
    // Forgets the records, the script and the handler; the default reply stays.
    void reset();

Q_SIGNALS:
    void requestReceived(const kelzo::test::HttpPeerRequest &request);

private:
    struct Connection {
        int number = 0;
        QByteArray buffer;
        bool stalled = false;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpPeerRequest &request);
    void send(QTcpSocket *socket, const HttpPeerRequest &request, const HttpPeerReply &reply);
    void sendLater(const QPointer<QTcpSocket> &socket, const HttpPeerRequest &request, const std::function<HttpPeerReply()> &make);
    void pace(QTcpSocket *socket, const HttpPeerReply &reply);
    void pourEndlessly(QTcpSocket *socket);

    struct Held {
        QPointer<QTcpSocket> socket;
        HttpPeerRequest request;
        std::function<HttpPeerReply()> make;
    };

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<HttpPeerRequest> m_requests;
    QList<HttpPeerReply> m_script;
    Handler m_handler;
    HttpPeerReply m_default;
    QList<Held> m_held;
    int m_connectionCount = 0;
    int m_wholePaced = 0;
};

} // namespace kelzo::test

// Test tables carry replies.
Q_DECLARE_METATYPE(kelzo::test::HttpPeerReply)
