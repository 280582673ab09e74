/*
 * Sends HTTP requests through one shared HttpClient, built at the first request and rebuilt after
 * the connection mode changes. The get and post calls funnel into send(), which refuses hosts that
 * can't be reached, awaits the client, and logs failures before passing them on. Switching the
 * mode only sets two flags and drops the client, so the new setting takes effect when client()
 * next runs. Requests already under way hold their own reference and finish on the old client.
 */
#include "core/services/http/http_service.h"

#include "core/common/error_text.h"

#include <QDebug>
#include <QRegularExpression>

namespace kelzo {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << QStringLiteral("HttpService: ") + line;
}

// A failure while closing is logged and goes no further, so callers can carry on with their own
// clean-up.
void closeClient(const std::shared_ptr<HttpClient> &client)
{
    try {
        client->close();
        log(QStringLiteral("All connections closed and instance reset"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Error closing connections: ") + errorText(e));
    }
}

} // namespace

std::shared_ptr<HttpClient> HttpService::client()
{
    if (!m_client) {
        HttpClient::Defaults defaults;
        defaults.headers.emplaceBack(QByteArray("User-Agent"), userAgent().toLatin1());
        // The header is fixed in the client's defaults, so a change of this flag needs a new
        // client to be seen.
        if (m_forceConnectionClose)
            defaults.headers.emplaceBack(QByteArray("Connection"), QByteArray("close"));
        defaults.responseHeaderFilter = &HttpService::sanitizeResponseBodyHeaders;
        m_client = std::make_shared<HttpClient>(std::move(defaults));
    }
    return m_client;
}

QString HttpService::userAgent()
{
    // The macros are set at compile time, so this names the Qt built against: a build with 6.5
    // gives "Qt/6.5 (QtNetwork)".
    return QStringLiteral("Qt/%1.%2 (QtNetwork)").arg(QT_VERSION_MAJOR).arg(QT_VERSION_MINOR);
}

HttpOptions HttpService::createOptions(QString contentType, HttpHeaders headers, std::optional<int> receiveTimeout_ms,
                                       std::optional<int> sendTimeout_ms)
{
    HttpOptions options;
    options.contentType = std::move(contentType);
    options.headers = std::move(headers);
    options.receiveTimeout_ms = receiveTimeout_ms;
    options.sendTimeout_ms = sendTimeout_ms;
    return options;
}

QCoro::Task<HttpResponse> HttpService::get(QString url, HttpOptions options)
{
    return send("GET", QStringLiteral("GET"), std::move(url), {}, std::move(options));
}

QCoro::Task<HttpResponse> HttpService::post(QString url, QByteArray data, HttpOptions options)
{
    return send("POST", QStringLiteral("POST"), std::move(url), std::move(data), std::move(options));
}

QCoro::Task<HttpResponse> HttpService::post(QString url, QString data, HttpOptions options)
{
    return post(std::move(url), data.toUtf8(), std::move(options));
}

QCoro::Task<HttpResponse> HttpService::getBinary(QString url, std::optional<HttpOptions> options)
{
    HttpOptions binary = options.value_or(HttpOptions{});
    // Overrides any response type the caller set; the other options are kept.
    binary.responseType = HttpResponseType::bytes;
    return send("GET", QStringLiteral("GET Binary"), std::move(url), {}, std::move(binary));
}

QCoro::Task<HttpResponse> HttpService::send(QByteArray method, QString logMethod, QString url, QByteArray body,
                                            HttpOptions options)
{
    // An invalid URL is not skipped here; it goes on to the client.
    if (shouldSkipNetworkRequest(url)) {
        const QString message = QStringLiteral("Skipped %1 request: host is clearly unusable for networking (%2)")
                                    .arg(QString::fromLatin1(method), url);
        log(message);
        throw HttpError(HttpErrorKind::connectionError, message, method, QUrl(url, QUrl::TolerantMode));
    }
    try {
        // The method and URL are copied, not moved, because the handler below still needs them
        // after the await.
        co_return co_await HttpClient::send(client(), method, QUrl(url, QUrl::TolerantMode), std::move(body),
                                            std::move(options));
    } catch (const HttpError &error) {
        // Only a plain GET logs its URL; "GET Binary" and "POST" leave it out.
        const QString where = logMethod == QLatin1String("GET") ? url + QLatin1Char(' ') : QString();
        const QString prefix = QStringLiteral("QtNetwork ") + logMethod + QLatin1Char(' ');
        qWarning().noquote() << prefix + QStringLiteral("Error: ") + where + error.message();
        // A status of 500 or above arrives here as an error, while 404, for example, returns as a
        // normal reply and is not logged.
        if (const auto &response = error.response()) {
            qWarning().noquote() << QStringLiteral("Response data: ") + where + response->text();
            qWarning().noquote() << QStringLiteral("Response headers: ") + where
                                        + describeHeadersForLog(response->headers);
        }
        // Rethrows the same error, so the caller still gets its kind and response.
        throw;
    }
}

void HttpService::enablePersistentConnections()
{
    m_persistentConnectionsEnabled = true;
    m_forceConnectionClose = false;
    m_client.reset();
    log(QStringLiteral("Persistent connections enabled"));
}

void HttpService::disablePersistentConnections()
{
    m_persistentConnectionsEnabled = false;
    m_forceConnectionClose = true;
    m_client.reset();
    log(QStringLiteral("Persistent connections disabled"));
}

QCoro::Task<void> HttpService::closeConnections()
{
    // The member is emptied before closing, so a later request builds a new client.
    if (const auto client = std::exchange(m_client, nullptr))
        closeClient(client);
    co_return;
}

void HttpService::onAppPaused()
{
    if (m_persistentConnectionsEnabled)
        return;
    disablePersistentConnections();
    log(QStringLiteral("App paused - connections will be closed"));
}

void HttpService::onAppResumed()
{
    if (!m_persistentConnectionsEnabled)
        return;
    enablePersistentConnections();
    log(QStringLiteral("App resumed - persistent connections enabled"));
}

void HttpService::onAppDisposed()
{
    // Keep a reference first: disabling resets the member, and there would be nothing left to
    // close.
    const auto client = m_client;
    disablePersistentConnections();
    if (client)
        closeClient(client);
    log(QStringLiteral("App disposed - all connections closed"));
}

bool HttpService::shouldSkipNetworkRequest(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isValid() && isClearlyUnusableHost(parsed.host());
}

void HttpService::sanitizeResponseBodyHeaders(HttpHeaders &headers)
{
    if (headers.isEmpty())
        return;
    // Only the first header of that name is repaired, as it is the one decoded.
    const auto find = [&headers](const char *name) {
        // The comparison is case-sensitive, so just the two spellings tried below are found.
        return std::find_if(headers.begin(), headers.end(), [name](const auto &h) { return h.first == name; });
    };
    auto it = find("content-type");
    if (it == headers.end())
        it = find("Content-Type");
    if (it == headers.end())
        return;
    const QString value = QString::fromLatin1(it->second);
    const QString repaired = sanitizeContentType(value);
    if (repaired != value)
        it->second = repaired.toLatin1();
}

QString HttpService::sanitizeContentType(const QString &value)
{
    // Matches a charset with no value, up to a semicolon or the end: "text/html; charset=" becomes
    // "text/html; charset=utf-8", while "charset=gbk" stays as it is.
    static const QRegularExpression emptyCharset(QStringLiteral("charset=\\s*(?=;|$)"));
    if (!value.contains(QLatin1String("charset=")))
        return value;
    QString out = value;
    out.replace(emptyCharset, QStringLiteral("charset=utf-8"));
    return out;
}

} // namespace kelzo
