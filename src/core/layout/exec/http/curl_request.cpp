#include "core/layout/exec/http/curl_request.h"

#include "core/layout/exec/exec_errors.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelzo::layout {

void setRequestHeader(RequestHeaders &headers, const QString &name, const QString &value)
{
    for (auto &header : headers) {
        if (header.first == name) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

bool isCurlRequest(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower == QLatin1String("curl") || lower.startsWith(QLatin1String("curl "));
}

QStringList parseCommandLineArguments(const QString &text)
{
    QStringList arguments;
    QString current;
    QChar quote;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (escaped) {
            current += c;
            escaped = false;
            continue;
        }
        if (c == QLatin1Char('\\') && !quote.isNull() && i + 1 < text.size()
            && (text.at(i + 1) == quote || text.at(i + 1) == QLatin1Char('\\'))) {
            escaped = true;
            continue;
        }
        if (quote.isNull()) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                       || c == QLatin1Char('\r')) {
                if (!current.isEmpty())
                    arguments.append(std::exchange(current, QString()));
            } else {
                current += c;
            }
        } else if (c == quote) {
            quote = QChar();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
}

std::optional<CurlParseResult> parseCurlRequest(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!isCurlRequest(trimmed))
        return std::nullopt;
    const QStringList args = parseCommandLineArguments(trimmed.mid(4).trimmed());
    CurlParseResult result;
    QStringList bodyParts;
    const auto valueOptions = [](const QString &a, std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (a == QLatin1String(name))
                return true;
        return false;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasNext = i + 1 < args.size();
        if (valueOptions(arg, {"-X", "--request"})) {
            if (hasNext)
                result.method = args.at(++i).toUpper();
        } else if (valueOptions(arg, {"-H", "--header"})) {
            if (hasNext) {
                const QString header = args.at(++i);
                const qsizetype colon = header.indexOf(QLatin1Char(':'));
                if (colon > 0)
                    setRequestHeader(result.headers, header.left(colon).trimmed(), header.mid(colon + 1).trimmed());
            }
        } else if (valueOptions(arg, {"-d", "--data", "--data-raw", "--data-ascii", "--data-binary"})) {
            if (hasNext)
                bodyParts.append(args.at(++i));
        } else if (arg == QLatin1String("--url")) {
            if (hasNext)
                result.url = args.at(++i);
        } else if (valueOptions(arg, {"-u", "--user", "-o", "--output"})) {
            if (hasNext)
                ++i;
        } else if (valueOptions(arg, {"-A", "--user-agent"})) {
            if (hasNext)
                setRequestHeader(result.headers, QStringLiteral("User-Agent"), args.at(++i));
        } else if (valueOptions(arg, {"-b", "--cookie"})) {
            if (hasNext)
                setRequestHeader(result.headers, QStringLiteral("Cookie"), args.at(++i));
        } else if (valueOptions(arg, {"-e", "--referer"})) {
            if (hasNext)
                setRequestHeader(result.headers, QStringLiteral("Referer"), args.at(++i));
        } else if (valueOptions(arg, {"-k", "--insecure", "-L", "--location", "-v", "--verbose", "-s", "--silent"})) {
            // no value
        } else if (arg.startsWith(QLatin1Char('-'))) {
            if (hasNext && !args.at(i + 1).startsWith(QLatin1Char('-')))
                ++i;
        } else if (result.url.isEmpty()) {
            result.url = arg;
        }
    }
    if (result.url.isEmpty())
        return std::nullopt;
    if (!bodyParts.isEmpty()) {
        result.body = bodyParts.join(QLatin1Char('&'));
        if (result.method == QLatin1String("GET"))
            result.method = QStringLiteral("POST");
    }
    return result;
}

HttpMethod parseHttpMethod(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("delete"))
        return HttpMethod::delete_;
    const auto method = httpMethodFromName(lower);
    return method.value_or(HttpMethod::get);
}

std::optional<QString> extractFetchBody(const QString &text)
{
    static const QRegularExpression start(QStringLiteral(R"x("?body"?\s*:\s*")x"));
    const auto match = start.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString body;
    for (qsizetype i = match.capturedEnd(); i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            if (next != QLatin1Char('"') && next != QLatin1Char('\\'))
                body += c;
            body += next;
            continue;
        }
        if (c == QLatin1Char('"'))
            break;
        body += c;
    }
    if (body.isEmpty())
        return std::nullopt;
    return body;
}

FetchRequest parseFetchRequest(const QString &text)
{
    static const QRegularExpression urlPattern(QStringLiteral(R"x(fetch\s*\(\s*"([^"]+)")x"));
    static const QRegularExpression methodPattern(QStringLiteral(R"x("?method"?\s*:\s*"(\w+)")x"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression headersPattern(QStringLiteral(R"x("?headers"?\s*:\s*\{([\s\S]*?)\})x"));
    static const QRegularExpression headerPattern(QStringLiteral(R"x("([^"]+)":\s*"([^"]*)")x"));
    static const QRegularExpression referrerPattern(QStringLiteral(R"x("?referr?er"?\s*:\s*"([^"]*)")x"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const auto url = urlPattern.match(text);
    if (!url.hasMatch())
        throw CommandError(QStringLiteral("Invalid fetch request: Could not parse URL"));
    FetchRequest request;
    request.url = url.captured(1);
    if (const auto method = methodPattern.match(text); method.hasMatch())
        request.method = parseHttpMethod(method.captured(1));
    if (const auto headers = headersPattern.match(text); headers.hasMatch()) {
        auto it = headerPattern.globalMatch(headers.captured(1));
        while (it.hasNext()) {
            const auto header = it.next();
            setRequestHeader(request.headers, header.captured(1), header.captured(2));
        }
    }
    if (request.method == HttpMethod::post || request.method == HttpMethod::put || request.method == HttpMethod::patch)
        request.body = extractFetchBody(text);
    if (const auto referrer = referrerPattern.match(text); referrer.hasMatch() && !referrer.captured(1).isEmpty()) {
        // The referrer replaces one given in the headers object, whatever its case.
        for (qsizetype i = request.headers.size() - 1; i >= 0; --i)
            if (request.headers.at(i).first.compare(QLatin1String("referer"), Qt::CaseInsensitive) == 0)
                request.headers.removeAt(i);
        setRequestHeader(request.headers, QStringLiteral("Referer"), referrer.captured(1));
    }
    return request;
}

UrlComponents parseUrlComponents(const QString &url)
{
    UrlComponents out;
    out.fullUrl = url;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || url.isEmpty()) {
        out.scheme = QStringLiteral("http");
        out.host = url;
        out.port = 80;
        out.path = QStringLiteral("/");
        return out;
    }
    out.scheme = parsed.scheme();
    out.host = parsed.host();
    out.port = parsed.port(out.scheme == QLatin1String("https") ? 443 : 80);
    out.path = parsed.path(QUrl::FullyEncoded);
    if (out.path.isEmpty())
        out.path = QStringLiteral("/");
    out.query = parsed.query(QUrl::FullyEncoded);
    return out;
}

namespace {

// Fills each "{{name}}" the lookup knows with what `put` makes of its value
// at that position of the text; unknown placeholders stay.
QString fillEach(const QString &text, const PlaceholderLookup &lookup,
                 const std::function<QString(qsizetype at, const QString &value)> &put)
{
    static const QRegularExpression placeholder(QStringLiteral(R"x(\{\{([^{}]+)\}\})x"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const auto value = lookup(match.captured(1));
        out += value ? put(match.capturedStart(), *value) : match.captured(0);
    }
    out += text.mid(last);
    return out;
}

QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString fillPlaceholders(const QString &text, const PlaceholderLookup &lookup, bool percentEncode)
{
    return fillEach(text, lookup, [percentEncode](qsizetype, const QString &value) {
        return percentEncode ? percentEncoded(value) : value;
    });
}

QString fillUrlPlaceholders(const QString &url, const PlaceholderLookup &lookup)
{
    static const QRegularExpression hostText(QStringLiteral(R"x(^[A-Za-z0-9._~:\[\]-]*$)x"));
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, authorityStart);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    return fillEach(url, lookup, [authorityEnd](qsizetype at, const QString &value) {
        return at < authorityEnd && hostText.match(value).hasMatch() ? value : percentEncoded(value);
    });
}

PlaceholderLookup lookupThroughResolver(std::function<QString(const QString &text)> resolve)
{
    return [resolve = std::move(resolve)](const QString &name) -> std::optional<QString> {
        const QString token = QStringLiteral("{{") + name + QStringLiteral("}}");
        const QString filled = resolve(token);
        if (filled == token)
            return std::nullopt;
        return filled;
    };
}

namespace {

QString curlQuoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString curlOneLine(QString value)
{
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

} // namespace

QString fillAdvancedRequestPlaceholders(const QString &text, const PlaceholderLookup &lookup)
{
    if (!text.contains(QLatin1String("{{")))
        return text;
    QString url;
    QString method;
    RequestHeaders headers;
    std::optional<QString> body;
    if (isCurlRequest(text)) {
        const auto parsed = parseCurlRequest(text);
        if (!parsed)
            return fillPlaceholders(text, lookup, true);
        url = parsed->url;
        method = parsed->method;
        headers = parsed->headers;
        body = parsed->body;
    } else {
        try {
            const FetchRequest parsed = parseFetchRequest(text);
            url = parsed.url;
            method = httpMethodName(parsed.method).toUpper();
            headers = parsed.headers;
            body = parsed.body;
        } catch (const CommandError &) {
            return fillPlaceholders(text, lookup, true);
        }
    }
    QStringList parts{QStringLiteral("curl"), QStringLiteral("-X"), curlQuoted(method)};
    parts << QStringLiteral("--url") << curlQuoted(fillUrlPlaceholders(url, lookup));
    for (const auto &[name, value] : std::as_const(headers)) {
        const QString filledName = curlOneLine(fillPlaceholders(name, lookup, false)).remove(QLatin1Char(':'));
        parts << QStringLiteral("-H")
              << curlQuoted(filledName + QStringLiteral(": ") + curlOneLine(fillPlaceholders(value, lookup, false)));
    }
    if (body)
        parts << QStringLiteral("--data-raw") << curlQuoted(fillPlaceholders(*body, lookup, false));
    return parts.join(QLatin1Char(' '));
}

} // namespace kelzo::layout
