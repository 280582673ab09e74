#pragma once

// Requests, replies and errors of the application's HTTP client.
#include "core/common/peer_failure.h"
#include "core/services/http/http_cancel_token.h"
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace kelzo {

// Header names keep the letter case they were given or received in.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first value of a header, the name compared without regard to case.
std::optional<QByteArray> findHeader(const HttpHeaders &headers, QByteArrayView name);

enum class HttpResponseType { text, bytes };

// Per-request options; what is left unset comes from the client's defaults.
struct HttpOptions {
    QString contentType;
    HttpHeaders headers;
    std::optional<int> connectTimeout_ms;
    std::optional<int> sendTimeout_ms;
    // Longest silence while the reply is awaited or streams in.
    std::optional<int> receiveTimeout_ms;
    // Limit on the whole exchange from the wait for a connection to the
    // host to the reply's last byte, redirects included. Unset (or not
    // above 0): the client's default total.
    std::optional<int> totalTimeout_ms;
    // The most bytes of body one reply may bring; unset (or not above 0):
    // the client's bound.
    // A reply that announces or brings more is given up.
    std::optional<qint64> maxReplyBytes;
    HttpResponseType responseType = HttpResponseType::text;
    QPointer<HttpCancelToken> cancelToken;
    // Upload progress of the request body: bytes sent, bytes in all.
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
    // False: a redirect is the answer, handed out with its headers and body.
    bool followRedirects = true;
};

struct HttpResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    QUrl url; // after redirects
    HttpHeaders headers;
    QByteArray body;
    HttpResponseType type = HttpResponseType::text;

    std::optional<QByteArray> header(QByteArrayView name) const { return findHeader(headers, name); }
    // The body decoded with the charset of its content type; UTF-8 when it
    // names none or one that is unknown.
    QString text() const;
};

enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    exchangeTimeout,
    badResponse, // a status of 500 or above
    tooManyRedirects,
    connectionError,
    cancel,
    replyTooLarge, // the reply announced or brought more than one reply may
    unknown,
};

QString httpErrorKindName(HttpErrorKind kind);

class HttpError : public KelzoException
{
public:
    HttpError(HttpErrorKind kind, const QString &message, QByteArray method, QUrl url,
              std::optional<HttpResponse> response = std::nullopt)
        : KelzoException(message), m_kind(kind), m_method(std::move(method)), m_url(std::move(url)),
          m_response(std::move(response)), m_peerFailure(defaultPeerFailure(kind)) {}

    HttpErrorKind kind() const { return m_kind; }
    // What the peer did, as far as the failure tells it.
    PeerFailure peerFailure() const { return m_peerFailure; }
    void setPeerFailure(PeerFailure failure) { m_peerFailure = failure; }
    const QByteArray &method() const { return m_method; }
    const QUrl &url() const { return m_url; }
    const std::optional<HttpResponse> &response() const { return m_response; }

private:
    static PeerFailure defaultPeerFailure(HttpErrorKind kind);

    HttpErrorKind m_kind;
    QByteArray m_method;
    QUrl m_url;
    std::optional<HttpResponse> m_response;
    PeerFailure m_peerFailure;
};

// Header values that carry credentials, masked for log lines.
QString describeHeadersForLog(const HttpHeaders &headers);

} // namespace kelzo
