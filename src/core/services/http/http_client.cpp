#include "core/services/http/http_client.h"

#include "core/common/ipv4_text.h"
#include "core/common/lan_socket.h"
#include "core/common/signal_latch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace kelzo {

bool isClearlyUnusableHost(const QString &host)
{
    // Four numbers like an address, one over 255 (the demo's 999.999.999.999 among them).
    return hasDottedQuadShape(host) && !isIpv4(host);
}

namespace {

// One request waiting for its host: released when it is given a place
// (granted) or when it is cancelled.
struct HostTurn {
    SignalLatch latch;
    bool granted = false;
};

} // namespace

// The requests of one host: how many Qt has, and who waits for a place.
struct HttpClient::HostTurns {
    int active = 0;
    std::deque<std::shared_ptr<HostTurn>> waiting;
};

// A request's place among those Qt has for its host; leaving it hands the
// place to the first request waiting.
class HttpClient::HostSlot
{
public:
    HostSlot(std::shared_ptr<QHash<QString, HostTurns>> hosts, QString key) : m_hosts(std::move(hosts)), m_key(std::move(key)) {}
    HostSlot(HostSlot &&other) noexcept : m_hosts(std::move(other.m_hosts)), m_key(std::move(other.m_key)) {}
    HostSlot(const HostSlot &) = delete;
    HostSlot &operator=(const HostSlot &) = delete;
    HostSlot &operator=(HostSlot &&) = delete;
    ~HostSlot()
    {
        if (!m_hosts)
            return;
        const auto it = m_hosts->find(m_key);
        if (it == m_hosts->end())
            return;
        HostTurns &turns = it.value();
        // The place passes straight on, so no later request can take it first.
        while (!turns.waiting.empty()) {
            const std::shared_ptr<HostTurn> next = std::move(turns.waiting.front());
            turns.waiting.pop_front();
            if (!next->latch.isReleased()) {
                next->granted = true;
                next->latch.release();
                return;
            }
        }
        if (--turns.active <= 0)
            m_hosts->erase(it);
    }

private:
    std::shared_ptr<QHash<QString, HostTurns>> m_hosts;
    QString m_key;
};

namespace {

// A request whose total ran out before the host had a connection for it.
HttpError occupiedError(int total_ms, const QByteArray &method, const QUrl &url)
{
    HttpError error(HttpErrorKind::exchangeTimeout,
                    QStringLiteral("No connection to the host came free within %1 ms: its earlier requests held them all")
                        .arg(total_ms),
                    method, url);
    error.setPeerFailure(PeerFailure::occupied);
    return error;
}

QString connectionHostKey(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

} // namespace

HttpClient::HttpClient(Defaults defaults)
    : m_defaults(std::move(defaults)), m_manager(new QNetworkAccessManager),
      m_hosts(std::make_shared<QHash<QString, HostTurns>>())
{
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // A manager outliving the application is left to the process's end.
    if (QCoreApplication::instance())
        m_manager->deleteLater();
}

void HttpClient::close()
{
    m_manager->clearConnectionCache();
}

int HttpClient::inFlight(const QUrl &url) const
{
    const auto it = m_hosts->constFind(connectionHostKey(url));
    return it == m_hosts->constEnd() ? 0 : it->active;
}

QCoro::Task<HttpClient::HostSlot> HttpClient::hostSlot(QUrl url, QPointer<HttpCancelToken> cancelToken,
                                                       std::optional<int> wait_ms, QByteArray method)
{
    const QString key = connectionHostKey(url);
    const std::shared_ptr<QHash<QString, HostTurns>> hosts = m_hosts;
    HostTurns &turns = (*hosts)[key];
    if (turns.active < kConnectionsPerHost && turns.waiting.empty()) {
        ++turns.active;
        co_return HostSlot(hosts, key);
    }
    auto turn = std::make_shared<HostTurn>();
    turns.waiting.push_back(turn);
    // However the wait ends (given up, cancelled, or the task dropped), a
    // place handed over is passed on and a waiter that got none leaves the line.
    struct Leave {
        std::shared_ptr<QHash<QString, HostTurns>> hosts;
        QString key;
        std::shared_ptr<HostTurn> turn;
        bool taken = false;
        ~Leave()
        {
            if (taken)
                return;
            if (turn->granted) {
                HostSlot passOn(hosts, key);
                return;
            }
            const auto it = hosts->find(key);
            if (it == hosts->end())
                return;
            std::erase(it->waiting, turn);
            if (it->active <= 0 && it->waiting.empty())
                hosts->erase(it);
        }
    } leave{hosts, key, turn};
    QObject frame;
    if (cancelToken) {
        if (cancelToken->isCancelled())
            turn->latch.release();
        else
            QObject::connect(cancelToken.data(), &HttpCancelToken::cancelled, &frame, [turn] { turn->latch.release(); },
                             Qt::QueuedConnection);
    }
    // The wait is part of the request's total, where it has one; without,
    // it lasts while the requests ahead of it do, each of which ends when
    // its own exchange stops progressing.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &frame, [turn] { turn->latch.release(); });
    if (wait_ms)
        deadline.start(std::max(0, *wait_ms));
    if (!turn->latch.isReleased())
        co_await qCoro(&turn->latch, &SignalLatch::released);
    deadline.stop();
    if (!turn->granted) {
        if (cancelToken && cancelToken->isCancelled())
            throw HttpError(HttpErrorKind::cancel, QStringLiteral("Operation canceled"), method, url);
        throw occupiedError(wait_ms.value_or(0), method, url);
    }
    leave.taken = true;
    co_return HostSlot(hosts, key);
}

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Which time-out applies to the silence the watch timer measures, and how far
// the exchange got: what a time-out says depends on it.
struct ExchangeWatch {
    HttpErrorKind phase = HttpErrorKind::connectionTimeout;
    int limit_ms = 0;
    std::optional<HttpErrorKind> expired;
    int expiredAfter_ms = 0;
    QString refusedRedirect;
    // Qt made a connection to dial.
    bool dialled = false;
    // The request went out on a connection: the wait is no longer the connect's.
    bool sent() const { return phase != HttpErrorKind::connectionTimeout; }
    // Some of the reply came back.
    bool answered = false;
    // The reply came too slowly: the bytes of its last window.
    std::optional<qint64> slowBytes;
    // The reply was larger than it may be: what it announced, or what came.
    std::optional<qint64> announcedBytes;
    std::optional<qint64> broughtBytes;
};

HttpHeaders mergedHeaders(const HttpHeaders &defaults, const HttpOptions &options)
{
    HttpHeaders headers = defaults;
    const auto put = [&headers](const QByteArray &name, const QByteArray &value) {
        for (auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header = {name, value};
                return;
            }
        }
        headers.emplaceBack(name, value);
    };
    for (const auto &[name, value] : options.headers)
        put(name, value);
    if (!options.contentType.isEmpty() && !findHeader(headers, "Content-Type"))
        put("Content-Type", options.contentType.toUtf8());
    return headers;
}

// What a time-out says, by how far the exchange got when it ran out. `place`
// is the address a host given by name was dialled at.
HttpError timeoutError(const ExchangeWatch &watch, const QByteArray &method, const QUrl &url, const QString &place)
{
    const HttpErrorKind kind = *watch.expired;
    const int after_ms = watch.expiredAfter_ms;
    PeerFailure failure = PeerFailure::silent;
    QString message;
    if (!watch.sent()) {
        failure = PeerFailure::noAnswer;
        message = QStringLiteral("Connection timed out after %1 ms").arg(after_ms)
                  + (place.isEmpty() ? QString() : QStringLiteral(" at ") + place);
    } else if (watch.slowBytes) {
        failure = PeerFailure::tooSlow;
        message = QStringLiteral("Receiving too slowly: %1 bytes came in the last %2 ms, and the reply was not complete")
                      .arg(*watch.slowBytes)
                      .arg(after_ms);
    } else if (kind == HttpErrorKind::sendTimeout) {
        message = QStringLiteral("Sending timed out after %1 ms").arg(after_ms);
    } else if (kind == HttpErrorKind::receiveTimeout) {
        failure = watch.answered ? PeerFailure::tooSlow : PeerFailure::silent;
        message = QStringLiteral("Receiving timed out after %1 ms").arg(after_ms);
    } else if (watch.answered) {
        failure = PeerFailure::tooSlow;
        message = QStringLiteral("The exchange took longer than %1 ms: the reply was not complete").arg(after_ms);
    } else {
        message = QStringLiteral("The exchange took longer than %1 ms: no reply came").arg(after_ms);
    }
    HttpError error(kind, message, method, url);
    error.setPeerFailure(failure);
    return error;
}

// A reply given up for its size, in words of what it did.
HttpError tooLargeError(const ExchangeWatch &watch, qint64 maxBytes, const QByteArray &method, const QUrl &url)
{
    const QString bound = QStringLiteral("the %1 bytes (%2 MB) one reply may bring")
                              .arg(maxBytes)
                              .arg(double(maxBytes) / (1024 * 1024), 0, 'f', 1);
    const QString message
        = watch.announcedBytes
              ? QStringLiteral("The reply announced %1 bytes, more than %2: it was not read").arg(*watch.announcedBytes).arg(bound)
              : QStringLiteral("The reply went on past %1 (%2 bytes came, and it had not ended): it was given up")
                    .arg(bound)
                    .arg(watch.broughtBytes.value_or(0));
    return HttpError(HttpErrorKind::replyTooLarge, message, method, url);
}

// A host given by name whose address could not be found or reached.
HttpError unfoundError(const LanAddress &found, const QByteArray &method, const QUrl &url)
{
    QString message = found.why;
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    const HttpErrorKind kind = found.lookupTimedOut || found.timedOut ? HttpErrorKind::connectionTimeout
                                                                      : HttpErrorKind::connectionError;
    HttpError error(kind, message, method, url);
    error.setPeerFailure(found.failure);
    return error;
}

QString placeOf(const QHostAddress &address, int port)
{
    const QString text = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return text + QLatin1Char(':') + QString::number(port);
}

int defaultPortOf(const QUrl &url)
{
    return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
}

// A failure before anything of the request went out: another address of
// the name may still take it.
bool failedBeforeSending(const HttpError &error)
{
    switch (error.peerFailure()) {
    case PeerFailure::noAnswer:
    case PeerFailure::refused:
    case PeerFailure::noRoute:
        return error.kind() == HttpErrorKind::connectionTimeout || error.kind() == HttpErrorKind::connectionError;
    default:
        return false;
    }
}

PeerFailure transportFailureOf(QNetworkReply *r, const ExchangeWatch &watch)
{
    const QNetworkReply::NetworkError error = r->error();
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return PeerFailure::refused;
    case QNetworkReply::RemoteHostClosedError:
        return PeerFailure::reset;
    case QNetworkReply::HostNotFoundError:
        return PeerFailure::nameNotFound;
    case QNetworkReply::TimeoutError:
        return PeerFailure::noAnswer;
    case QNetworkReply::UnknownNetworkError:
        // Qt's word for any other socket failure: no route, or (once it
        // dialled) a connection reset under the request.
        if (r->errorString().contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
            return PeerFailure::noRoute;
        return watch.dialled ? PeerFailure::reset : PeerFailure::none;
    default:
        return PeerFailure::none;
    }
}

QNetworkRequest httpClientRequest(const QUrl &url, const HttpOptions &options, const HttpClient::Defaults &defaults)
{
    QNetworkRequest request(url);
    // Redirects from https to http are not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, options.followRedirects
                                                                       ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                       : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(defaults.maxRedirects);
    // Devices keep sessions in cookies that their callers manage.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // HTTP/2 would lower-case the header names.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &[name, value] : mergedHeaders(defaults.headers, options))
        request.setRawHeader(name, value);
    return request;
}

// The reply as a response, when a status came back at all.
std::optional<HttpResponse> httpClientResponse(QNetworkReply *r, const HttpOptions &options,
                                               const HttpClient::Defaults &defaults)
{
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    HttpResponse out;
    out.statusCode = status.toInt();
    out.reasonPhrase = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.url = r->url();
    out.headers = r->rawHeaderPairs();
    if (defaults.responseHeaderFilter)
        defaults.responseHeaderFilter(out.headers);
    if (r->isOpen())
        out.body = r->readAll();
    out.type = options.responseType;
    return out;
}

// Throws the error the ended exchange amounts to, if any.
void throwHttpClientFailure(QNetworkReply *r, const ExchangeWatch &watch, const std::optional<HttpResponse> &response,
                            const HttpClient::Defaults &defaults, qint64 maxReplyBytes, const QByteArray &method,
                            const QUrl &url, const QString &place)
{
    if (!watch.refusedRedirect.isEmpty())
        throw HttpError(HttpErrorKind::connectionError, watch.refusedRedirect, method, url);
    if (watch.announcedBytes || watch.broughtBytes)
        throw tooLargeError(watch, maxReplyBytes, method, url);
    if (watch.expired)
        throw timeoutError(watch, method, url, place);

    const QNetworkReply::NetworkError error = r->error();
    if (error == QNetworkReply::TooManyRedirectsError)
        throw HttpError(HttpErrorKind::tooManyRedirects,
                        QStringLiteral("More than %1 redirects").arg(defaults.maxRedirects), method, url, response);
    if (error == QNetworkReply::OperationCanceledError)
        throw HttpError(HttpErrorKind::cancel, r->errorString(), method, url);
    // Content and server errors are only Qt's reading of the status.
    const bool transportError = (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
                                || error == QNetworkReply::ProtocolFailure;
    if (transportError || !response) {
        QString message = r->errorString();
        if (!place.isEmpty() && !watch.answered)
            message += QStringLiteral(" at ") + place;
        HttpError failed(HttpErrorKind::connectionError, message, method, url, response);
        failed.setPeerFailure(transportFailureOf(r, watch));
        throw failed;
    }
    if (response->statusCode >= 500)
        throw HttpError(HttpErrorKind::badResponse,
                        QStringLiteral("The server answered with status %1").arg(response->statusCode), method, url,
                        response);
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(std::shared_ptr<HttpClient> client, QByteArray method, QUrl url,
                                           QByteArray body, HttpOptions options)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(HttpErrorKind::connectionError,
                        QStringLiteral("Not an http or https URL: ") + url.toString(), method, url);

    const Defaults &defaults = client->m_defaults;
    const int connect_ms = options.connectTimeout_ms.value_or(defaults.connectTimeout_ms);
    std::optional<int> total_ms;
    if (options.totalTimeout_ms && *options.totalTimeout_ms > 0)
        total_ms = options.totalTimeout_ms;
    else if (defaults.totalTimeout_ms && *defaults.totalTimeout_ms > 0)
        total_ms = defaults.totalTimeout_ms;

    // A named total runs from here: a request that waits for a place among
    // the host's connections waits out of its own time.
    QElapsedTimer started;
    started.start();
    const auto totalLeft = [&started, total_ms]() -> std::optional<int> {
        if (!total_ms)
            return std::nullopt;
        return *total_ms - int(started.elapsed());
    };
    const HostSlot place = co_await client->hostSlot(url, options.cancelToken, total_ms, method);
    if (total_ms && *totalLeft() <= 0)
        throw occupiedError(*total_ms, method, url);

    const QString host = url.host();
    const quint16 port = quint16(url.port(defaultPortOf(url)));
    for (int attempt = 0;; ++attempt) {
        Dial dial{url, QString(), connect_ms, false};
        if (!isAddressLiteral(host)) {
            int limit_ms = connect_ms;
            if (const std::optional<int> left = totalLeft())
                limit_ms = std::max(0, std::min(limit_ms, *left));
            SignalLatch giveUp;
            if (options.cancelToken) {
                if (options.cancelToken->isCancelled())
                    giveUp.release();
                else
                    QObject::connect(options.cancelToken.data(), &HttpCancelToken::cancelled, &giveUp,
                                     [&giveUp] { giveUp.release(); }, Qt::QueuedConnection);
            }
            const LanAddress found
                = co_await findLanAddress(host, port, std::chrono::milliseconds(limit_ms), &giveUp, &client->m_addresses);
            if (giveUp.isReleased())
                throw HttpError(HttpErrorKind::cancel, QStringLiteral("Operation canceled"), method, url);
            if (!found.found())
                throw unfoundError(found, method, url);
            dial.place = placeOf(found.address, port);
            dial.remembered = found.remembered;
            dial.connect_ms = int(connectTimeLeft(std::chrono::milliseconds(connect_ms), found.spent).count());
            if (found.dialAddress)
                dial.url.setHost(found.address.toString());
        }
        std::optional<HttpError> unreached;
        const std::optional<int> exchangeLeft = totalLeft();
        const int namedTotal_ms = total_ms.value_or(0);
        try {
            HttpResponse response = co_await exchange(client, method, url, dial, body, options, exchangeLeft,
                                                      namedTotal_ms);
            co_return response;
        } catch (const HttpError &error) {
            if (dial.place.isEmpty() || !failedBeforeSending(error))
                throw;
            unreached = error;
        }
        // The address of the name's last connection no longer takes one:
        // the next search tries them all.
        client->m_addresses.forget(host, port);
        const std::optional<int> left = totalLeft();
        if (attempt > 0 || !dial.remembered || (left && *left <= 0))
            throw *unreached;
    }
}

QCoro::Task<HttpResponse> HttpClient::exchange(std::shared_ptr<HttpClient> client, QByteArray method, QUrl url,
                                               Dial dial, QByteArray body, HttpOptions options,
                                               std::optional<int> totalLeft_ms, int total_ms)
{
    const Defaults &defaults = client->m_defaults;
    const int connect_ms = dial.connect_ms;
    const int send_ms = options.sendTimeout_ms.value_or(defaults.sendTimeout_ms);
    const int receive_ms = options.receiveTimeout_ms.value_or(defaults.receiveTimeout_ms);
    QNetworkRequest request = httpClientRequest(dial.url, options, defaults);
    // Dialled at one address of a name: the certificate is still the name's.
    if (dial.url.host() != url.host() && url.scheme().toLower() == QLatin1String("https"))
        request.setPeerVerifyName(url.host());

    // A request without a body goes without an upload: Qt then reports when
    // its head went out on the connection, as for a GET, where for an empty
    // upload it reports one done before it even connects.
    QNetworkReply *sent = nullptr;
    if (method == "GET" && body.isEmpty()) {
        sent = client->m_manager->get(request);
    } else if (body.isEmpty()) {
        if (!request.hasRawHeader("Content-Length"))
            request.setRawHeader("Content-Length", "0");
        sent = client->m_manager->sendCustomRequest(request, method);
    } else {
        sent = client->m_manager->sendCustomRequest(request, method, body);
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(sent);
    QNetworkReply *r = reply.get();
    auto watch = std::make_shared<ExchangeWatch>();
    // Every connection below ends with this frame, before the reply is deleted.
    QObject frame;

    QTimer silence;
    silence.setSingleShot(true);
    const auto arm = [watch, &silence](HttpErrorKind phase, int limit_ms) {
        if (watch->expired)
            return;
        watch->phase = phase;
        watch->limit_ms = limit_ms;
        if (limit_ms > 0)
            silence.start(limit_ms);
        else
            silence.stop();
    };
    const auto expire = [watch, r](HttpErrorKind kind, int after_ms) {
        if (r->isFinished() || watch->expired)
            return;
        watch->expired = kind;
        watch->expiredAfter_ms = after_ms;
        r->abort();
    };
    QObject::connect(&silence, &QTimer::timeout, &frame, [watch, expire] { expire(watch->phase, watch->limit_ms); });
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, &frame, [expire, total_ms] { expire(HttpErrorKind::exchangeTimeout, total_ms); });
    if (totalLeft_ms)
        total.start(std::max(0, *totalLeft_ms));

    // Once the reply has begun, every window must bring at least the low
    // speed's bytes: a reply that keeps coming, but too slowly, ends here
    // rather than at some total.
    // A small reply may come slowly and still end: within as long as its
    // limits add up to, no reply is given up for its rate, only for silence.
    const int window_ms = std::max(receive_ms, 1000);
    const qint64 floor = std::max<qint64>(1, qint64(defaults.lowSpeedLimit_Bps) * window_ms / 1000);
    const qint64 grace_ms = qint64(connect_ms) + send_ms + receive_ms;
    QElapsedTimer begun;
    begun.start();
    auto received = std::make_shared<qint64>(0);
    auto windowStart = std::make_shared<qint64>(0);
    QTimer lowSpeed;
    lowSpeed.setInterval(window_ms);
    QObject::connect(&lowSpeed, &QTimer::timeout, &frame,
                     [watch, expire, received, windowStart, floor, window_ms, grace_ms, &begun] {
        const qint64 moved = *received - *windowStart;
        // Nothing at all is silence, which the receive time-out judges.
        if (moved == 0)
            return;
        if (moved < floor && begun.elapsed() >= grace_ms) {
            watch->slowBytes = moved;
            expire(HttpErrorKind::receiveTimeout, window_ms);
            return;
        }
        *windowStart = *received;
    });
    // However steadily a reply comes, it may bring only so much: one that
    // announces more is not read, one that goes on past the bound is given up.
    const qint64 maxReplyBytes = options.maxReplyBytes.value_or(0) > 0 ? *options.maxReplyBytes : defaults.maxReplyBytes;
    // The length a reply to HEAD announces is that of a body it does not send.
    const bool bodiless = method == "HEAD";
    const auto oversized = [watch, r, maxReplyBytes, bodiless](qint64 announced, qint64 brought) {
        if (r->isFinished() || watch->expired)
            return;
        if (announced > maxReplyBytes && !bodiless)
            watch->announcedBytes = announced;
        else if (brought > maxReplyBytes)
            watch->broughtBytes = brought;
        else
            return;
        watch->expired = HttpErrorKind::replyTooLarge;
        r->abort();
    };
    QObject::connect(r, &QNetworkReply::downloadProgress, &frame, [received, oversized, r](qint64 bytes, qint64 size) {
        *received = bytes;
        oversized(size, std::max(bytes, r->bytesAvailable()));
    });

    // The connect lasts until the request has gone out on it (Qt reports
    // when a connection starts and when the request was sent, with or without
    // a body); from then on the wait is for the reply.
    const bool hasBody = !body.isEmpty();
    arm(HttpErrorKind::connectionTimeout, connect_ms);
    QObject::connect(r, &QNetworkReply::socketStartedConnecting, &frame, [watch, arm, connect_ms] {
        if (watch->expired)
            return;
        // A new connection: nothing went out on it yet, whatever Qt reported
        // of a body it took before it had one.
        watch->dialled = true;
        arm(HttpErrorKind::connectionTimeout, connect_ms);
    });
    const auto receiving = [arm, receive_ms] { arm(HttpErrorKind::receiveTimeout, receive_ms); };
    QObject::connect(r, &QNetworkReply::requestSent, &frame, receiving);
    QObject::connect(r, &QNetworkReply::uploadProgress, &frame, [watch, arm, send_ms, receiving](qint64 sent, qint64 size) {
        if (watch->expired)
            return;
        if (sent < size) {
            arm(HttpErrorKind::sendTimeout, send_ms);
        } else {
            receiving();
        }
    });
    // Qt may send a small body with the head and then report only (0, 0): callers see real
    // counts, and a completed exchange always ends with the whole body reported as sent.
    auto lastReported = std::make_shared<qint64>(-1);
    if (options.onSendProgress)
        QObject::connect(r, &QNetworkReply::uploadProgress, &frame,
                         [progress = options.onSendProgress, lastReported](qint64 sent, qint64 size) {
                             if (size <= 0)
                                 return;
                             *lastReported = sent;
                             progress(sent, size);
                         });
    if (options.cancelToken) {
        if (options.cancelToken->isCancelled())
            r->abort();
        else
            // Aborted from the event loop, not inside the caller's cancel.
            QObject::connect(options.cancelToken.data(), &HttpCancelToken::cancelled, &frame, [r] { r->abort(); },
                             Qt::QueuedConnection);
    }
    const auto answered = [watch, receiving, &lowSpeed, received, windowStart, oversized, r] {
        if (watch->expired)
            return;
        const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
        oversized(announced.isValid() ? announced.toLongLong() : -1, r->bytesAvailable());
        if (watch->expired)
            return;
        receiving();
        watch->answered = true;
        if (!lowSpeed.isActive()) {
            *windowStart = *received;
            lowSpeed.start();
        }
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, &frame, answered);
    QObject::connect(r, &QNetworkReply::readyRead, &frame, answered);
    QObject::connect(r, &QNetworkReply::redirected, &frame,
                     [r, watch, arm, connect_ms, method, &lowSpeed, received](const QUrl &target) {
                         if (isClearlyUnusableHost(target.host())) {
                             watch->refusedRedirect = QStringLiteral("Refused redirect of %1 request: host is clearly "
                                                                     "unusable for networking (%2)")
                                                          .arg(QString::fromLatin1(method), target.toString());
                             r->abort();
                             return;
                         }
                         watch->dialled = watch->answered = false;
                         lowSpeed.stop();
                         *received = 0;
                         arm(HttpErrorKind::connectionTimeout, connect_ms);
                     });

    co_await r;
    silence.stop();
    total.stop();
    lowSpeed.stop();
    // A reply that came whole between two reports may still be too large.
    if (!watch->expired && r->isOpen() && r->bytesAvailable() > maxReplyBytes)
        watch->broughtBytes = r->bytesAvailable();
    if (options.onSendProgress && hasBody && r->error() == QNetworkReply::NoError && *lastReported != body.size())
        options.onSendProgress(body.size(), body.size());

    std::optional<HttpResponse> response;
    if (!watch->broughtBytes && !watch->announcedBytes)
        response = httpClientResponse(r, options, defaults);
    // Dialled at an address of the name: the reply is the name's.
    if (response && dial.url.host() != url.host() && response->url.host() == dial.url.host())
        response->url.setHost(url.host());
    throwHttpClientFailure(r, *watch, response, defaults, maxReplyBytes, method, url, dial.place);
    co_return std::move(*response);
}

} // namespace kelzo
