#pragma once

#include "core/common/lan_socket.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QUrl>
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
// out.
//
// A request ends when its device stops, never while it works: the connect,
// the send and the wait for the reply each have their limit on silence, and
// a reply that has begun must keep coming at a least rate (a low-speed
// limit), however long it takes in all. A total limit on the whole
// exchange, counted from the start of the wait for a connection, stands
// only where a caller names one. What one reply may bring is bounded too, so
// a reply without end cannot grow without end.
//
// A host given by name is looked up first; of a name with several
// addresses the first that takes a connection is used (findLanAddress).
class HttpClient
{
public:
    // The connections Qt opens to one host (scheme, host and port).
    static constexpr int kConnectionsPerHost = 6;
    static constexpr qint64 kDefaultMaxReplyBytes = 32 * 1024 * 1024;

    struct Defaults {
        int connectTimeout_ms = 5000;
        int sendTimeout_ms = 5000;
        int receiveTimeout_ms = 5000;
        // The total of a request that names none; unset: none.
        std::optional<int> totalTimeout_ms;
        // Once a reply has begun, at least this many bytes a second,
        // averaged over a window as long as the request's receive time-out
        // (at least a second); a slower reply is given up as too slow.
        int lowSpeedLimit_Bps = 100;
        // The most bytes of body one reply may bring: a reply that never
        // ends, however steadily it comes, is given up here rather than
        // growing without bound. Ample for every reply a device sends
        // (pages, status, configuration, camera stills); a request that
        // needs more names its own (HttpOptions::maxReplyBytes).
        qint64 maxReplyBytes = kDefaultMaxReplyBytes;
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
    // Where one attempt of a request goes: its URL (with the address of a
    // name there when that address must be dialled), the address a host
    // given by name is dialled at, and what is left of the connect limit.
    struct Dial {
        QUrl url;
        QString place;
        int connect_ms = 0;
        // The address is the name's last one, untried now.
        bool remembered = false;
    };
    static QCoro::Task<HttpResponse> exchange(std::shared_ptr<HttpClient> client, QByteArray method, QUrl url, Dial dial,
                                              QByteArray body, HttpOptions options, std::optional<int> totalLeft_ms,
                                              int total_ms);
    // A place among the host's connections, waited for at most `wait_ms` when given.
    QCoro::Task<HostSlot> hostSlot(QUrl url, QPointer<HttpCancelToken> cancelToken, std::optional<int> wait_ms,
                                   QByteArray method);

    Defaults m_defaults;
    QNetworkAccessManager *m_manager;
    // The address of each name with several that took its last connection.
    LanAddressMemory m_addresses;
    std::shared_ptr<QHash<QString, HostTurns>> m_hosts;
};

} // namespace kelzo
