#pragma once

// One request on a connection of HttpServer, as a handler sees it: the head
// at once, the body only when the handler asks for it, and the response.
#include "core/common/json.h"
#include "core/services/server/http_request_parser.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <span>

class QTcpSocket;

namespace kelzo {

class HttpConnection;
struct HttpRoute;

struct HttpBody {
    enum class Status { complete, tooLarge, timedOut, malformed, aborted };
    Status status = Status::aborted;
    QByteArray bytes;  // the whole body when Complete, else empty
    bool ok() const { return status == Status::complete; }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

class HttpExchange : public QObject
{
    Q_OBJECT
public:
    HttpExchange(HttpConnection *connection, HttpRequestHead head, std::shared_ptr<HttpRoute> route);
    ~HttpExchange() override;

    const HttpRequestHead &head() const { return m_head; }
    QByteArray method() const { return m_head.method; }
    QString path() const { return m_head.path; }
    QByteArray header(QByteArrayView name) const { return m_head.header(name); }
    std::optional<qint64> declaredLength() const { return m_head.contentLength; }
    QHostAddress peerAddress() const { return m_peer; }

    // Body cap and read time-out of this request (the route's unless changed).
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    void setBodyTimeout(std::chrono::milliseconds timeout) { m_bodyTimeout = timeout; }

    // Reads the whole body, at most maxBodyBytes, within the body time-out.
    // Past the cap the kept bytes are dropped and reading stops. A handler
    // that returns without answering after a failed read gets the matching
    // refusal (413, 408) sent for it.
    QCoro::Task<HttpBody> readBody();

    // Claims the route for this request when it admits one at a time; false
    // when another request holds it. Released when the exchange ends.
    bool claimRoute();

    // Sends the response. Content-Length and Connection are added here.
    void respond(int status, const QByteArray &body = {}, const QByteArray &contentType = {},
                 const HttpHeaders &headers = {});
    // The same with a body made of parts, sent in order without joining them.
    void respondInParts(int status, std::span<const QByteArray> body, const QByteArray &contentType = {},
                        const HttpHeaders &headers = {});
    void respondJson(int status, const Json &body, const HttpHeaders &headers = {});
    bool responded() const { return m_responded; }
    // Whether the connection went before an answer was written: its client
    // reset it, a write to it failed, it ended its stream before this request
    // was whole, or the server stopped. Nothing written from then on reaches
    // anyone.
    bool connectionLost() const { return m_connectionLost; }
    // Whether the client ended its side of the connection after sending this
    // whole request. It may still read the answer (a script that shuts its
    // sending side, a proxy) or may have gone (a client that closed): the
    // answer is sent either way, and long work may stop early for it.
    bool streamEnded() const { return m_streamEnded; }

    // Detaches the socket from HTTP handling without sending anything. The
    // server still owns it and closes it on stop; the caller writes to it and
    // closes it. Null when the connection is gone or a response was sent.
    QTcpSocket *takeOverSocket();

    // Writes a complete refusal ("Connection: close") straight to the socket,
    // half-closes once it is sent, then reads and discards what the client
    // still sends until it closes, until more than drainBytes came, or until
    // it has sent nothing for drainTimeout (with an overall limit), and
    // closes. The client sees the answer rather than a reset while
    // it is still uploading.
    static constexpr qint64 kDefaultDrainBytes = 17825792;
    void refuseAndDrain(int status, const QByteArray &jsonBody,
                        std::chrono::milliseconds drainTimeout = std::chrono::seconds(5),
                        qint64 drainBytes = kDefaultDrainBytes);
    // Refuses with a JSON body: drained as above while an upload may still be
    // coming, otherwise an ordinary response.
    void refuse(int status, const Json &body);

    // The standard reason phrase of a status.
    static QByteArray reasonPhrase(int status);
    // A whole response with a JSON body that closes the connection.
    // `extraHeaders` are whole header lines, each ending in CR LF.
    static QByteArray closingJsonResponse(int status, const QByteArray &jsonBody, const QByteArray &extraHeaders = {});
    static Json errorObject(const QString &message);

Q_SIGNALS:
    void bodyStateChanged();
    // Once, when connectionLost() becomes true.
    void lost();
    // Once, when streamEnded() becomes true.
    void endOfStream();

private:
    friend class HttpConnection;
    friend class HttpServer;
    void bodyFinished(HttpBody::Status status, QByteArray bytes);
    void abort();
    void clientStreamEnded();

    QPointer<HttpConnection> m_connection;
    HttpRequestHead m_head;
    std::shared_ptr<HttpRoute> m_route;
    QHostAddress m_peer;
    qint64 m_maxBodyBytes;
    std::chrono::milliseconds m_bodyTimeout;
    bool m_claimed = false;
    bool m_responded = false;
    bool m_bodyStarted = false;
    bool m_connectionLost = false;
    bool m_streamEnded = false;
    std::optional<HttpBody::Status> m_bodyStatus;
    QByteArray m_body;
};

using HttpExchangePtr = std::shared_ptr<HttpExchange>;

} // namespace kelzo
