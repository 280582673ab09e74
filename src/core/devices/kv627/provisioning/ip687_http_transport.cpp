/*
 * Sends one HTTP/1.1 request over its own TCP connection and returns the parsed reply. The public
 * functions look up the local address to bind, then start request(), which connects, writes the
 * bytes from requestBytes() and feeds what arrives to an Ip687HttpReplyReader. The exchange ends
 * when the reader has a whole reply or refuses it, the unit closes, or the time runs out. The
 * failures found on the way are thrown as an HttpError that names the method and URL.
 */
#include "core/devices/kv627/provisioning/ip687_http_transport.h"

#include "core/common/tcp_turns.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv627/provisioning/ip687_http_reply_reader.h"
#include "platform/services.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace kelzo::kv627 {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPostTimeout{10000};

// Time left for the next step, at least 1 ms even after expiry. With a 4000 ms timeout, a connect
// that took 1500 leaves 2500 for the reply.
milliseconds remaining(const QDeadlineTimer &deadline)
{
    return milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

QByteArray requestBytes(const QByteArray &method, const QUrl &url, const QByteArray &body, const HttpOptions &options)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\nAccept: */*\r\n";
    if (!options.contentType.isEmpty())
        out += "Content-Type: " + options.contentType.toLatin1() + "\r\n";
    for (const auto &[name, value] : options.headers)
        out += name + ": " + value + "\r\n";
    // A POST with an empty body, such as the restart, still announces Content-Length: 0.
    if (method == "POST" || !body.isEmpty())
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

// Arguments are taken by value, because the coroutine can outlive the call that starts it and
// references could dangle across its awaits.
QCoro::Task<HttpResponse> request(QByteArray method, QUrl url, QByteArray body, HttpOptions options,
                                  std::optional<QString> bindAddress, milliseconds timeout)
{
    const auto fail = [&](HttpErrorKind kind, const QString &why, std::optional<HttpResponse> response = std::nullopt) {
        return HttpError(kind, QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(method), url.toString(QUrl::RemoveUserInfo), why),
                         method, url, std::move(response));
    };
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        throw fail(HttpErrorKind::unknown, QStringLiteral("not an http address"));
    const QDeadlineTimer deadline(timeout);
    auto socket = std::make_unique<QTcpSocket>();
    // Binding must precede the connect; port 0 lets the system choose the local port.
    if (bindAddress && !socket->bind(QHostAddress(*bindAddress), 0))
        throw fail(HttpErrorKind::connectionError, QStringLiteral("cannot send from %1 (%2)").arg(*bindAddress, socket->errorString()));
    TcpTurns turns(std::move(socket));
    if (const std::optional<QString> cause = co_await turns.connectTo(url.host(), quint16(url.port(80)), remaining(deadline)))
        throw fail(deadline.hasExpired() ? HttpErrorKind::connectionTimeout : HttpErrorKind::connectionError, *cause);

    Ip687HttpReplyReader reader;
    std::optional<QString> unreadable;
    TcpTurns::Rule rule;
    rule.firstReply = remaining(deadline);
    rule.limit = rule.firstReply;
    // Runs as chunks are read. A zero wait ends the exchange, both for a whole reply and for one
    // the reader refuses; none lets it go on. The refusal is kept in unreadable and thrown after
    // the exchange.
    rule.onRead = [&](const QByteArray &chunk, const QByteArray &) -> std::optional<milliseconds> {
        try {
            if (reader.append(chunk))
                return milliseconds(0);
        } catch (const KelzoException &e) {
            unreadable = e.message();
            return milliseconds(0);
        }
        return std::nullopt;
    };
    const TcpTurns::Turn turn = co_await turns.exchange(requestBytes(method, url, body, options), rule);
    turns.abort();
    // Tested before turn.end, since a refused reply also stops the exchange through the zero wait
    // and would pass for a whole one.
    if (unreadable)
        throw fail(HttpErrorKind::unknown, *unreadable);
    switch (turn.end) {
    case TcpTurns::End::ended:
        break;
    case TcpTurns::End::closed:
        // A close is the proper end of a body without a length, so finish() decides whether the
        // reply is whole or cut short.
        try {
            reader.finish();
        } catch (const KelzoException &e) {
            throw fail(HttpErrorKind::connectionError, e.message());
        }
        break;
    case TcpTurns::End::silent:
    case TcpTurns::End::outOfTime:
        throw fail(HttpErrorKind::receiveTimeout, QStringLiteral("no whole reply within %1 ms").arg(timeout.count()));
    case TcpTurns::End::failed:
        throw fail(HttpErrorKind::connectionError, turn.error);
    }
    HttpResponse response = reader.response();
    response.url = url;
    // The error carries the response, so a caller can still read the page the unit sent.
    if (response.statusCode >= 500)
        throw fail(HttpErrorKind::badResponse, QStringLiteral("status %1").arg(response.statusCode), response);
    co_return response;
}

} // namespace

std::optional<QString> localAddressForTargetSubnet(const NetworkInfo *network, const QString &target)
{
    if (!network || target.split(QLatin1Char('.')).size() != 4)
        return std::nullopt;
    const std::optional<QString> prefix = ip694::LocalIpv4::ipv4Slash24Prefix(target);
    if (!prefix)
        return std::nullopt;
    for (const InterfaceAddress &entry : network->ipv4Addresses()) {
        if (entry.loopback || entry.address.isLinkLocal())
            continue;
        const QString text = entry.address.toString();
        if (text.startsWith(*prefix))
            return text;
    }
    // Without a bind address, request() leaves the choice of card to the system.
    return std::nullopt;
}

QCoro::Task<HttpResponse> ip687HttpGet(const NetworkInfo *network, QUrl url, milliseconds timeout, std::optional<HttpOptions> options)
{
    std::optional<QString> bind = localAddressForTargetSubnet(network, url.host());
    HttpOptions given = options.value_or(HttpOptions{});
    return request("GET", std::move(url), {}, std::move(given), std::move(bind), timeout);
}

QCoro::Task<HttpResponse> ip687HttpPost(const NetworkInfo *network, QUrl url, QByteArray body, HttpOptions options)
{
    // Host and timeout are read first, because the URL and options are moved into the request
    // below.
    std::optional<QString> bind = localAddressForTargetSubnet(network, url.host());
    const milliseconds timeout = options.receiveTimeout_ms ? milliseconds(*options.receiveTimeout_ms) : kPostTimeout;
    return request("POST", std::move(url), std::move(body), std::move(options), std::move(bind), timeout);
}

} // namespace kelzo::kv627
