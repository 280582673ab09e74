#pragma once

#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kelzo {

// Dotted quads with a part above 255 and the demo address can never be
// reached; names, IPv6 and anything else may be.
bool isClearlyUnusableHost(const QString &host);

// One HTTP client over a QNetworkAccessManager of its own: statuses below 500
// are replies, separate connect, send and receive time-outs, a redirect limit,
// header names sent in the case given and no cookie jar. At most as many
// requests per host are handed to Qt as it opens connections to a host; the
// others wait here, so every step's time-out starts when its request can go
// out. Each request's total limit counts from the start of that wait.
class HttpClient
{
public:
    // The connections Qt opens to one host (scheme, host and port).
    static constexpr int kConnectionsPerHost = 6;

    struct Defaults {
        int connectTimeout_ms = 5000;
        int sendTimeout_ms = 5000;
        int receiveTimeout_ms = 5000;
        // The total of a request that names none; unset: the sum of its
        // connect, send and receive time-outs.
        std::optional<int> totalTimeout_ms;
        int maxRedirects = 3;
        HttpHeaders headers;
        // Applied to every reply's headers before the reply is handed out.
        std::function<void(HttpHeaders &)> responseHeaderFilter;
    };

    explicit HttpClient(Defaults defaults);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    const Defaults &defaults() const { return m_defaults; }

    // Sends one request; the client is kept alive until the exchange ends.
    // Throws HttpError for a status of 500 or above and every failure.
    static QCoro::Task<HttpResponse> send(std::shared_ptr<HttpClient> client, QByteArray method, QUrl url,
                                          QByteArray body, HttpOptions options);

    // Closes idle connections; requests in flight finish on theirs.
    void close();

    // Requests handed to Qt for `url`'s host and not yet finished.
    int inFlight(const QUrl &url) const;

private:
    struct HostTurns;
    class HostSlot;
    QCoro::Task<HostSlot> hostSlot(QUrl url, QPointer<HttpCancelToken> cancelToken, int wait_ms, QByteArray method);

    Defaults m_defaults;
    QNetworkAccessManager *m_manager;
    std::shared_ptr<QHash<QString, HostTurns>> m_hosts;
};

} // namespace kelzo
