#include "core/layout/commands/fetch_snippet.h"

#include "core/layout/commands/batch_command_patch.h"
#include "core/layout/commands/command_form_rules.h"

#include <QDebug>
#include <QUrl>
#include <exception>
#include <functional>

namespace kelzo::layout::fetch_snippet {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// "Name: value" of one line, or none for a line that names nothing.
std::optional<QPair<QString, QString>> headerLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    if (trimmed.isEmpty() || colon <= 0)
        return std::nullopt;
    return QPair<QString, QString>(trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed());
}

bool isCookieName(const QString &name)
{
    return name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0;
}

bool allCharsIn(const QString &text, QLatin1String extra)
{
    for (const QChar c : text) {
        const bool alnum = c.unicode() < 128 && c.isLetterOrNumber();
        if (!alnum && !extra.contains(c))
            return false;
    }
    return true;
}

QString fetchQuoted(const QString &text)
{
    return QLatin1Char('"') + escapeForFetchString(text) + QLatin1Char('"');
}

std::optional<QString> nonNegativeCheck(const QString &text, qint64 minimum)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<qint64> value = decimalInteger(text);
    if (!value || *value < minimum)
        return QStringLiteral("Enter a positive number");
    return std::nullopt;
}

// The three spellings of a key in a fetch options object, in the order tried.
QList<QRegularExpression> keyPatterns(const QString &key)
{
    const auto option = QRegularExpression::CaseInsensitiveOption;
    return {QRegularExpression(QLatin1Char('"') + key + QStringLiteral("\"\\s*:\\s*"), option),
            QRegularExpression(QLatin1Char('\'') + key + QStringLiteral("'\\s*:\\s*"), option),
            QRegularExpression(key + QStringLiteral("\\s*:\\s*"), option)};
}

bool restStartsWithNull(const QString &text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("null"));
}

// The first message of a check over numbered parts (from 1, empty ones
// counted but not checked), each trimmed.
std::optional<QString> firstFailingPart(const QStringList &parts,
                                        const std::function<std::optional<QString>(const QString &, const QString &)> &check)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty())
            continue;
        if (std::optional<QString> message = check(part, QString::number(i + 1)))
            return message;
    }
    return std::nullopt;
}

} // namespace

QString escapeForFetchString(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1String("\""), QLatin1String("\\\""));
    out.replace(QLatin1String("\n"), QLatin1String("\\n"));
    out.replace(QLatin1String("\r"), QLatin1String("\\r"));
    out.replace(QLatin1String("\t"), QLatin1String("\\t"));
    return out;
}

RequestHeaders headerLinesToList(const QString &text)
{
    RequestHeaders headers;
    for (const QString &line : text.split(u'\n'))
        if (const auto header = headerLine(line))
            setRequestHeader(headers, header->first, header->second);
    return headers;
}

QString constructRequest(const HttpFields &fields, const QString &deviceAddress)
{
    const QString method = fields.method ? httpMethodName(*fields.method).toUpper() : QStringLiteral("GET");
    QString url = fields.target.trimmed();
    if (url.isEmpty() || !(url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))) {
        QString host = url;
        if (host.isEmpty())
            host = deviceAddress.trimmed().isEmpty() ? QStringLiteral("localhost") : deviceAddress.trimmed();
        const qint64 port = decimalInteger(fields.port).value_or(80);
        const QString payload = fields.payload.trimmed();
        const QString path = payload.isEmpty() ? QString() : QLatin1Char('/') + payload;
        url = QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port) + path;
    }

    RequestHeaders headers = headerLinesToList(fields.headers);
    const QString cookies = fields.cookies.trimmed();
    if (!cookies.isEmpty())
        setRequestHeader(headers, QStringLiteral("Cookie"), cookies);

    std::optional<QString> body;
    const bool carriesBody = method == QLatin1String("POST") || method == QLatin1String("PUT") ||
                             method == QLatin1String("PATCH");
    if (carriesBody && !fields.payload.isEmpty())
        body = fields.payload;

    QString headersObject = QStringLiteral("{}");
    if (!headers.isEmpty()) {
        QStringList entries;
        for (const auto &header : headers)
            entries << QStringLiteral("    ") + fetchQuoted(header.first) + QStringLiteral(": ") + fetchQuoted(header.second);
        headersObject = QStringLiteral("{\n") + entries.join(QStringLiteral(",\n")) + QStringLiteral("\n  }");
    }
    QStringList lines;
    lines << QStringLiteral("fetch(") + fetchQuoted(url) + QStringLiteral(", {");
    lines << QStringLiteral("  method: \"") + method + QStringLiteral("\",");
    lines << QStringLiteral("  headers: ") + headersObject + (body ? QStringLiteral(",") : QString());
    if (body)
        lines << QStringLiteral("  body: ") + fetchQuoted(*body);
    lines << QStringLiteral("})");
    return lines.join(u'\n');
}

std::optional<QString> extractQuotedStringAt(const QString &text, qsizetype index, qsizetype *end)
{
    if (index < 0 || index >= text.size() || !isQuote(text.at(index)))
        return std::nullopt;
    const QChar quote = text.at(index);
    QString out;
    bool escaped = false;
    for (qsizetype i = index + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (escaped) {
            if (c != quote && c != u'\\')
                out += u'\\';
            out += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == quote) {
            if (end)
                *end = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    if (end)
        *end = text.size();
    return out;
}

std::optional<QString> extractQuotedStringAfter(const QString &text, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return extractQuotedStringAt(text, match.capturedEnd());
}

std::optional<QString> extractFetchValue(const QString &text, const QString &key)
{
    for (const QRegularExpression &pattern : keyPatterns(key)) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch() || match.capturedEnd() >= text.size())
            continue;
        const qsizetype end = match.capturedEnd();
        if (restStartsWithNull(text, end))
            return std::nullopt;
        if (isQuote(text.at(end)))
            return extractQuotedStringAt(text, end);
    }
    return std::nullopt;
}

std::optional<QString> extractFetchBody(const QString &text)
{
    for (const QRegularExpression &pattern : keyPatterns(QStringLiteral("body"))) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch() || match.capturedEnd() >= text.size())
            continue;
        const qsizetype end = match.capturedEnd();
        if (restStartsWithNull(text, end))
            return std::nullopt;
        for (qsizetype i = end; i < text.size(); ++i) {
            if (!isQuote(text.at(i)))
                continue;
            const std::optional<QString> body = extractQuotedStringAt(text, i);
            if (!body || body->isEmpty())
                return std::nullopt;
            return body;
        }
    }
    return std::nullopt;
}

std::optional<QString> extractBracedBlock(const QString &text, qsizetype start)
{
    int depth = 1;
    QString out;
    std::optional<QChar> quote;
    qsizetype i = start;
    while (i < text.size() && depth > 0) {
        const QChar c = text.at(i);
        if (quote) {
            out += c;
            if (c == u'\\' && i + 1 < text.size()) {
                out += text.at(i + 1);
                i += 2;
                continue;
            }
            if (c == *quote)
                quote.reset();
        } else if (isQuote(c)) {
            out += c;
            quote = c;
        } else if (c == u'{') {
            out += c;
            ++depth;
        } else if (c == u'}') {
            if (depth > 1)
                out += c;
            --depth;
        } else {
            out += c;
        }
        ++i;
    }
    if (depth != 0)
        return std::nullopt;
    return out;
}

void parseFetchHeadersBlock(const QString &block, QStringList &lines, QString &cookies)
{
    cookies.clear();
    const qsizetype n = block.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = block.at(i);
        if (!isQuote(c)) {
            // Separators, and unquoted names, which are not read.
            ++i;
            continue;
        }
        QString name;
        for (++i; i < n && block.at(i) != c; ++i) {
            if (block.at(i) == u'\\' && i + 1 < n) {
                const QChar next = block.at(i + 1);
                if (!isQuote(next))
                    name += u'\\';
                name += next;
                ++i;
            } else {
                name += block.at(i);
            }
        }
        ++i;
        while (i < n && (block.at(i) == u' ' || block.at(i) == u'\t' || block.at(i) == u':'))
            ++i;
        if (i >= n)
            break;
        if (!isQuote(block.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = n;
        const QString value = extractQuotedStringAt(block, i, &end).value_or(QString());
        i = end;
        if (isCookieName(name))
            cookies = value;
        else
            lines << name + QStringLiteral(": ") + value;
    }
}

void readFetchRequest(const QString &text, HttpFields &fields)
{
    static const QRegularExpression fetchStart(QStringLiteral(R"(fetch\s*\(\s*)"));
    static const QRegularExpression headersStart(QStringLiteral(R"(["']?headers["']?\s*:\s*\{)"));

    const std::optional<QString> url = extractQuotedStringAfter(text, fetchStart);
    if (url && !url->isEmpty()) {
        const QUrl parsed(*url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.authority().isEmpty()) {
            fields.target = *url;
        } else {
            const QString scheme = parsed.scheme().toLower();
            const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
            fields.target = web ? *url : parsed.host();
            const int defaultPort = scheme == QLatin1String("https") ? 443 : (scheme == QLatin1String("http") ? 80 : -1);
            const int port = parsed.port(-1);
            fields.port = port >= 0 && port != defaultPort ? QString::number(port) : QString();
        }
    }

    const std::optional<QString> method = extractFetchValue(text, QStringLiteral("method"));
    fields.method = method && !method->isEmpty() ? parseHttpMethod(*method) : HttpMethod::get;

    QStringList lines;
    const QRegularExpressionMatch headers = headersStart.match(text);
    if (headers.hasMatch())
        if (const std::optional<QString> block = extractBracedBlock(text, headers.capturedEnd()))
            parseFetchHeadersBlock(*block, lines, fields.cookies);
    fields.headers = lines.join(u'\n');

    const std::optional<QString> referrer = extractFetchValue(text, QStringLiteral("referrer"));
    if (referrer && !referrer->isEmpty()) {
        if (!fields.headers.isEmpty())
            fields.headers += u'\n';
        fields.headers += QStringLiteral("Referer: ") + *referrer;
    }

    fields.payloadFormat = PayloadFormat::string;
    fields.payload = extractFetchBody(text).value_or(QString());
}

bool readCurlRequest(const QString &text, HttpFields &fields)
{
    const std::optional<CurlParseResult> result = parseCurlRequest(text);
    if (!result) {
        qWarning().noquote() << QStringLiteral("Failed to parse curl request");
        return false;
    }
    fields.target = result->url;
    const UrlComponents url = parseUrlComponents(result->url);
    const bool explicitPort = (url.scheme == QLatin1String("http") && url.port != 80) ||
                              (url.scheme == QLatin1String("https") && url.port != 443);
    fields.port = explicitPort ? QString::number(url.port) : QString();
    fields.method = parseHttpMethod(result->method);
    QStringList lines;
    for (const auto &header : result->headers) {
        if (isCookieName(header.first))
            fields.cookies = header.second;
        else
            lines << header.first + QStringLiteral(": ") + header.second;
    }
    fields.headers = lines.join(u'\n');
    fields.payloadFormat = PayloadFormat::string;
    fields.payload = result->body.value_or(QString());
    return true;
}

void readAdvancedRequest(const QString &text, HttpFields &fields)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    try {
        if (isCurlRequest(trimmed))
            readCurlRequest(trimmed, fields);
        else
            readFetchRequest(trimmed, fields);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Error parsing advanced HTTP request: ") + QString::fromUtf8(error.what());
    }
}

std::optional<Json> parseHttpHeaders(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    Json map = Json::object();
    for (const QString &line : text.split(u'\n')) {
        const auto header = headerLine(line);
        if (header && !isCookieName(header->first))
            map[header->first.toStdString()] = header->second;
    }
    if (map.empty())
        return std::nullopt;
    return map;
}

QString headerLinesFromJson(const std::optional<Json> &headers)
{
    if (!headers || !headers->is_object())
        return {};
    QStringList lines;
    for (auto it = headers->begin(); it != headers->end(); ++it) {
        const QString value = it.value().is_string() ? it.value().get<QString>()
                                                     : QString::fromStdString(it.value().dump());
        lines << QString::fromStdString(it.key()) + QStringLiteral(": ") + value;
    }
    return lines.join(u'\n');
}

std::optional<QString> validateHeaders(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return firstFailingPart(text.split(u'\n'), [](const QString &line, const QString &n) -> std::optional<QString> {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            return QStringLiteral("Line ") + n + QStringLiteral(": Invalid format. Use \"HeaderName: value\"");
        if (isCookieName(line.left(colon).trimmed()))
            return QStringLiteral("Line ") + n + QStringLiteral(": Use the Cookies field for Cookie headers");
        return std::nullopt;
    });
}

std::optional<QString> validateCookies(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!allCharsIn(trimmed, QLatin1String("_-.=; ")))
        return QStringLiteral("Invalid characters. Use format: name=value; name=value");
    return firstFailingPart(trimmed.split(u';'), [](const QString &part, const QString &n) -> std::optional<QString> {
        const qsizetype equals = part.indexOf(u'=');
        if (equals <= 0)
            return QStringLiteral("Cookie ") + n + QStringLiteral(": Invalid format. Use \"name=value\"");
        const QString name = part.left(equals).trimmed();
        if (!allCharsIn(name, QLatin1String("_-.")))
            return QStringLiteral("Cookie ") + n + QStringLiteral(": Invalid cookie name \"") + name +
                   QLatin1Char('"');
        return std::nullopt;
    });
}

std::optional<QString> validateMaxRedirects(const QString &text)
{
    return nonNegativeCheck(text, 0);
}

std::optional<QString> validateRequestTimeout(const QString &text)
{
    return nonNegativeCheck(text, 1);
}

HttpFieldErrors checkHttpFields(const QString &headers, const QString &cookies, const QString &maxRedirects,
                                bool maxRedirectsShown, const QString &requestTimeout, bool batch)
{
    HttpFieldErrors errors;
    if (!(batch && isBatchNoChangeText(headers)))
        errors.headers = validateHeaders(headers);
    if (!(batch && isBatchNoChangeText(cookies)))
        errors.cookies = validateCookies(cookies);
    if (!batch) {
        if (maxRedirectsShown)
            errors.maxRedirects = validateMaxRedirects(maxRedirects);
        errors.requestTimeout = validateRequestTimeout(requestTimeout);
    }
    return errors;
}

QList<HttpReauthChoice> httpReauthChoices(const QList<LayoutCommand> &commands,
                                          const std::optional<QString> &editedId)
{
    QList<HttpReauthChoice> choices;
    for (const LayoutCommand &command : commands) {
        if (command.protocol != Protocol::http || (editedId && command.id == *editedId))
            continue;
        const QString method = command.httpMethod ? httpMethodName(*command.httpMethod).toUpper() : QStringLiteral("GET");
        choices.append({command.id, command.name + QStringLiteral(" (") + method + QLatin1Char(')')});
    }
    return choices;
}

} // namespace kelzo::layout::fetch_snippet
