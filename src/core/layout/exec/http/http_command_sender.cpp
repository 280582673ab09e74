#include "core/layout/exec/http/http_command_sender.h"

#include "core/common/detach.h"
#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/services/http/http_service.h"
#include "platform/app_paths.h"

#include <QDebug>
#include <algorithm>
#include <QPointer>
#include <QRegularExpression>

namespace kelzo::layout {

namespace {

void httpSenderLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("CommandExecutor: ") + line;
}

// Where a request goes, without what the command carries: path, query and
// user information may hold the payload or a token, so only their length.
QString httpUrlForLog(const QUrl &url)
{
    const QString rest = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    QString where = url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    if (!rest.isEmpty() && rest != QLatin1String("/"))
        where += QStringLiteral("/... (%1 chars)").arg(rest.size());
    return where;
}

// Header names with the length of each value; values never reach the log.
QString httpHeadersForLog(const HttpHeaders &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers)
        parts.append(QStringLiteral("%1 (%2 chars)").arg(QString::fromLatin1(name)).arg(value.size()));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString httpMethodText(HttpMethod method)
{
    return httpMethodName(method).toUpper();
}

bool httpCarriesBody(HttpMethod method)
{
    return method == HttpMethod::post || method == HttpMethod::put || method == HttpMethod::patch;
}

bool httpIsOneshot(const LayoutCommand &command)
{
    return command.connectionStrategy == ConnectionStrategy::httpOneshot;
}

QString httpPayloadText(const LayoutCommand &command)
{
    return command.payloadString ? *command.payloadString : LayoutCommand::hexToString(command.payload);
}

HttpResponseType httpResponseTypeOf(const QString &type)
{
    const QString lower = type.trimmed().toLower();
    return lower == QLatin1String("bytes") || lower == QLatin1String("binary") ? HttpResponseType::bytes
                                                                               : HttpResponseType::text;
}

HttpHeaders toHttpHeaderList(const RequestHeaders &headers)
{
    HttpHeaders out;
    for (const auto &[name, value] : headers)
        out.emplaceBack(name.toUtf8(), value.toUtf8());
    return out;
}

RequestHeaders httpCommandHeaders(const LayoutCommand &command)
{
    RequestHeaders out;
    if (command.httpHeaders && command.httpHeaders->is_object())
        for (auto it = command.httpHeaders->begin(); it != command.httpHeaders->end(); ++it)
            out.append({QString::fromStdString(it.key()), valueText(it.value())});
    // The command's own cookies go with it, after those of a "Cookie" header it
    // names; the connection's stored cookies are added to the same header later.
    const QString cookies = command.httpCookies.value_or(QString()).trimmed();
    if (!cookies.isEmpty()) {
        auto named = std::find_if(out.begin(), out.end(), [](const auto &header) {
            return header.first.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0;
        });
        if (named == out.end())
            out.append({QStringLiteral("Cookie"), cookies});
        else
            named->second = named->second.trimmed().isEmpty() ? cookies : named->second + QStringLiteral("; ") + cookies;
    }
    return out;
}

} // namespace

QString normalizeHeaderName(const QString &part)
{
    if (part.isEmpty())
        return part;
    return part.left(1).toUpper() + part.mid(1).toLower();
}

RequestHeaders normalizeHeaders(const RequestHeaders &headers)
{
    RequestHeaders out;
    for (const auto &[name, value] : headers) {
        const QString lower = name.toLower();
        QString normalized;
        if (lower == QLatin1String("referrer")) {
            normalized = QStringLiteral("Referer");
        } else {
            QStringList parts = lower.split(QLatin1Char('-'));
            for (QString &part : parts)
                part = normalizeHeaderName(part);
            normalized = parts.join(QLatin1Char('-'));
        }
        setRequestHeader(out, normalized, value);
    }
    return out;
}

bool matchesHttpReauthTrigger(const QString &text, const QString &pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!expression.isValid()) {
        httpSenderLog(QStringLiteral("Invalid regex pattern \"%1\", using string match").arg(pattern));
        return text.toLower().contains(pattern.toLower());
    }
    return expression.match(text).hasMatch();
}

QString genericValueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_array()) {
        QStringList items;
        for (const Json &item : value)
            items.append(genericValueText(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.begin(); it != value.end(); ++it)
            pairs.append(QString::fromStdString(it.key()) + QStringLiteral(": ") + genericValueText(it.value()));
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return valueText(value);
}

QString parseHttpResponse(const HttpResponse &response, const QString &responseType, HttpMethod method)
{
    const QString type = responseType.trimmed().toLower();
    const QString prefix = QStringLiteral("HTTP %1 response (%2): ").arg(httpMethodText(method)).arg(response.statusCode);
    // Devices declare charsets they do not use: text is always read as UTF-8.
    const QString body = QString::fromUtf8(response.body);
    if (type == QLatin1String("plain") || type == QLatin1String("text") || type == QLatin1String("html")) {
        if (response.statusCode >= 200 && response.statusCode < 300) {
            if (body.trimmed().startsWith(QLatin1Char('<')))
                return prefix + QStringLiteral("HTML content (%1 chars)").arg(body.size());
            return prefix + body;
        }
        return prefix + body.left(200) + QStringLiteral("...");
    }
    if (type == QLatin1String("json")) {
        try {
            return prefix + genericValueText(jsonDecode(body));
        } catch (const std::exception &) {
            if (body.trimmed().startsWith(QLatin1Char('<')))
                return prefix + QStringLiteral("Received HTML instead of JSON (%1 chars)").arg(body.size());
            return prefix + QStringLiteral("Failed to parse JSON - ") + body;
        }
    }
    if (type == QLatin1String("bytes") || type == QLatin1String("binary"))
        return prefix + QStringLiteral("Binary data (%1 bytes)").arg(response.body.size());
    return prefix + body;
}

QString kitHttpHostAndPathToUrl(const QString &host, const QString &path)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        p = QStringLiteral("/");
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    QString h = host.trimmed();
    if (h.isEmpty())
        return p;
    if (!h.startsWith(QLatin1String("http://")) && !h.startsWith(QLatin1String("https://")))
        h.prepend(QStringLiteral("http://"));
    return QUrl(h).resolved(QUrl(p)).toString();
}

QString kitHttpPathToUrlPayload(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || p == QLatin1String("/"))
        return QString();
    return p.startsWith(QLatin1Char('/')) ? p.mid(1) : p;
}

QString httpCookieRoot(const AppPaths &paths)
{
    return paths.support() + QStringLiteral("/http_cookies");
}

HttpCommandTransport::HttpCommandTransport(QString cookieRoot, SecretStore *secrets, QObject *parent)
    : QObject(parent), m_connections(new HttpConnectionManager(std::move(cookieRoot), secrets, this))
{
}

QCoro::Task<CommandResponse> HttpCommandTransport::send(CommandRequest request)
{
    const CommandContext &context = request.context;
    if (context.layoutDeviceId && context.httpConnections && context.httpConnections->is_object()) {
        const QString layoutId = QString::number(*context.layoutDeviceId);
        if (m_connections->layoutId() != layoutId) {
            QPointer<HttpCommandTransport> self(this);
            co_await m_connections->loadFromMetadata(layoutId, *context.httpConnections);
            if (!self)
                throw CommandError(QStringLiteral("The command queue was closed"));
        }
    }
    co_return co_await sendForResponse(std::move(request.command), request.endpoint.host, request.endpoint.port);
}

QCoro::Task<CommandResponse> HttpCommandTransport::sendForResponse(LayoutCommand command, QString host, int port)
{
    const bool advanced = command.httpAdvancedRequest && !command.httpAdvancedRequest->isEmpty();
    httpSenderLog(QStringLiteral("_executeHttp: httpAdvancedRequest=")
        + (command.httpAdvancedRequest ? QStringLiteral("%1 chars").arg(command.httpAdvancedRequest->size())
                                       : QStringLiteral("null")));
    QString failure;
    try {
        if (advanced) {
            httpSenderLog(QStringLiteral("Using advanced HTTP path"));
            co_return co_await sendAdvanced(command, host, port);
        }
        httpSenderLog(QStringLiteral("Using regular HTTP path"));
        co_return co_await sendRegular(command, host, port);
    } catch (const HttpAuthException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("HTTP command failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

QCoro::Task<CommandResponse> HttpCommandTransport::sendRegular(LayoutCommand command, QString host, int port)
{
    // Payloads may carry credentials: only their length is logged.
    httpSenderLog(QStringLiteral("Regular HTTP - target=%1, payload=%2 chars").arg(host).arg(httpPayloadText(command).size()));
    const int effectivePort = int(command.port.value_or(port));
    const QString target = command.target.value_or(QString());
    QUrl url;
    QString connectionHost = host;
    int connectionPort = effectivePort;
    if (target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"))) {
        url = QUrl(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw CommandError(QStringLiteral("Invalid URL: ") + target);
        if (command.port) {
            url.setPort(int(*command.port));
            if (url.path().isEmpty())
                url.setPath(QStringLiteral("/"));
        }
        httpSenderLog(QStringLiteral("Using target as URL: ") + httpUrlForLog(url));
        connectionHost = url.host();
        connectionPort = command.port ? int(*command.port)
                                      : url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    } else {
        httpSenderLog(QStringLiteral("Building URL from IP/port/payload: %1:%2/...").arg(host).arg(effectivePort));
        url = QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(effectivePort) + httpPayloadText(command),
                   QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            throw CommandError(QStringLiteral("Invalid URL for host %1").arg(host));
    }
    RequestHeaders headers = httpCommandHeaders(command);
    if (httpIsOneshot(command))
        setRequestHeader(headers, QStringLiteral("Connection"), QStringLiteral("close"));
    headers = normalizeHeaders(headers);
    const HttpMethod method = command.httpMethod.value_or(HttpMethod::get);
    std::optional<QByteArray> body;
    if (httpCarriesBody(method)) {
        const QString text = command.payloadString && !command.payloadString->isEmpty()
                                 ? *command.payloadString
                                 : LayoutCommand::hexToString(command.payload);
        body = text.toUtf8();
    }
    co_return co_await exchange(command, method, url, body, toHttpHeaderList(headers), connectionHost, connectionPort,
                                false);
}

QCoro::Task<CommandResponse> HttpCommandTransport::sendAdvanced(LayoutCommand command, QString host, int port)
{
    QString failure;
    try {
        const QString text = *command.httpAdvancedRequest;
        QString urlText;
        HttpMethod method = HttpMethod::get;
        RequestHeaders headers;
        std::optional<QString> body;
        if (isCurlRequest(text)) {
            const auto parsed = parseCurlRequest(text);
            if (!parsed)
                throw CommandError(QStringLiteral("Invalid curl request: Could not parse"));
            urlText = parsed->url;
            headers = parsed->headers;
            body = parsed->body;
            method = parseHttpMethod(parsed->method);
            // curl sends its data as a form unless the text names a type.
            const bool typed = std::any_of(headers.cbegin(), headers.cend(), [](const auto &header) {
                return header.first.compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0;
            });
            if (body && !typed)
                headers.append({QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")});
        } else {
            const FetchRequest parsed = parseFetchRequest(text);
            urlText = parsed.url;
            method = parsed.method;
            headers = parsed.headers;
            body = parsed.body;
        }
        QStringList names;
        for (const auto &header : std::as_const(headers))
            names.append(header.first);
        httpSenderLog(QStringLiteral("Advanced HTTP parsed - method=%1, url=%2")
                          .arg(httpMethodName(method), httpUrlForLog(QUrl(urlText, QUrl::TolerantMode))));
        httpSenderLog(QStringLiteral("Advanced HTTP headers (%1): %2").arg(names.size()).arg(names.join(QStringLiteral(", "))));
        httpSenderLog(QStringLiteral("Advanced HTTP body: ")
            + (body ? QStringLiteral("%1 chars").arg(body->size()) : QStringLiteral("null")));
        headers = normalizeHeaders(headers);

        const QUrl url(urlText, QUrl::StrictMode);
        QString connectionHost = host;
        int connectionPort = port;
        if (url.isValid() && !url.host().isEmpty()) {
            connectionHost = url.host();
            const QString scheme = url.scheme().toLower();
            connectionPort = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : 0);
        }
        // GET, HEAD and OPTIONS go without a body.
        std::optional<QByteArray> bytes;
        if (body && (httpCarriesBody(method) || method == HttpMethod::delete_))
            bytes = body->toUtf8();
        const HttpHeaders httpHeaders = toHttpHeaderList(headers);
        httpSenderLog(QStringLiteral("Advanced HTTP - strategy=%1, making %2 request to %3")
                .arg(connectionStrategyName(command.connectionStrategy.value_or(ConnectionStrategy::httpManaged)),
                     httpMethodText(method), httpUrlForLog(url)));
        httpSenderLog(QStringLiteral("Advanced HTTP - options.headers=") + httpHeadersForLog(httpHeaders));
        co_return co_await exchange(command, method, url, bytes, httpHeaders, connectionHost, connectionPort, true);
    } catch (const HttpAuthException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("Advanced HTTP request failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

namespace {

// Holds the session until its request ends, even when the manager drops it.
QCoro::Task<> httpFinishOneshot(std::shared_ptr<HttpSession> session, QCoro::Task<HttpResponse> request,
                            QString failurePrefix)
{
    Q_UNUSED(session);
    try {
        co_await std::move(request);
    } catch (const std::exception &e) {
        qInfo().noquote() << failurePrefix + errorText(e);
    }
}

} // namespace

QCoro::Task<CommandResponse> HttpCommandTransport::exchange(const LayoutCommand &command, HttpMethod method, QUrl url,
                                                    std::optional<QByteArray> body, HttpHeaders headers,
                                                    QString connectionHost, int connectionPort, bool advanced)
{
    const std::shared_ptr<HttpSession> session = m_connections->getOrCreateConnection(connectionHost, connectionPort);
    HttpOptions options = HttpService::createOptions(QString(), std::move(headers), int(command.requestTimeout),
                                                     int(command.requestTimeout));
    options.responseType = httpResponseTypeOf(command.responseType);
    const QString name = httpMethodText(method);
    QCoro::Task<HttpResponse> request = session->send(name.toLatin1(), url, body.value_or(QByteArray()),
                                                      std::move(options), command.followRedirects,
                                                      int(command.maxRedirects));
    if (httpIsOneshot(command)) {
        const QString prefix = advanced ? QStringLiteral("CommandExecutor: Advanced HTTP oneshot %1 error (non-fatal): ")
                                        : QStringLiteral("HTTP oneshot %1 error (non-fatal): ");
        detach(httpFinishOneshot(session, std::move(request), prefix.arg(name)),
               QStringLiteral("HTTP oneshot %1").arg(name));
        if (advanced)
            co_return CommandResponse{QStringLiteral("HTTP %1 sent (oneshot)").arg(name), std::nullopt, std::nullopt};
        co_return CommandResponse{QStringLiteral("HTTP %1 sent (oneshot): %2 bytes")
                                      .arg(name)
                                      .arg(body ? QString::fromUtf8(*body).size() : 0),
                                  std::nullopt, std::nullopt};
    }
    HttpResponse response;
    try {
        response = co_await std::move(request);
    } catch (const HttpError &error) {
        const auto &failed = error.response();
        if (!failed || (failed->statusCode != 401 && failed->statusCode != 403))
            throw;
        response = *failed;
    }
    if (response.statusCode == 401 || response.statusCode == 403)
        throw HttpAuthException(response.statusCode, QStringLiteral("Authentication required"), connectionHost,
                                connectionPort);
    const QString pattern = command.reauthTriggerPattern.value_or(QString());
    if (!pattern.isEmpty() && matchesHttpReauthTrigger(QString::fromUtf8(response.body), pattern)) {
        httpSenderLog(advanced ? QStringLiteral("Reauth trigger pattern matched in advanced HTTP response")
                     : QStringLiteral("Reauth trigger pattern matched in response"));
        throw HttpAuthException(response.statusCode ? response.statusCode : 200,
                                QStringLiteral("Reauth triggered by response pattern"), connectionHost, connectionPort);
    }
    co_return CommandResponse{parseHttpResponse(response, command.responseType, method), response.statusCode,
                              QString::fromUtf8(response.body)};
}

} // namespace kelzo::layout
