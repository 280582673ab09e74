#pragma once

// Requests pasted as a curl command line or a browser-style fetch call: the
// parsers, the URL helpers of the command editor, and the substitution of
// placeholder values into a parsed request (never into its raw text).
#include "core/layout/model/layout_command.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo::layout {

// Header names as written, in the order first given; a later equal name
// replaces the value.
using RequestHeaders = QList<QPair<QString, QString>>;
void setRequestHeader(RequestHeaders &headers, const QString &name, const QString &value);

struct CurlParseResult
{
    QString url;
    QString method = QStringLiteral("GET");
    RequestHeaders headers;
    std::optional<QString> body;
};

struct FetchRequest
{
    QString url;
    HttpMethod method = HttpMethod::get;
    RequestHeaders headers;
    std::optional<QString> body;
};

struct UrlComponents
{
    QString scheme;
    QString host;
    int port = 80;
    QString path;
    QString query;
    QString fullUrl;
};

bool isCurlRequest(const QString &text);
std::optional<CurlParseResult> parseCurlRequest(const QString &text);
// Shell-like splitting of a command line: quotes group, backslash escapes
// only the open quote or a backslash inside quotes.
QStringList parseCommandLineArguments(const QString &text);
// Throws CommandError "Invalid fetch request: Could not parse URL".
FetchRequest parseFetchRequest(const QString &text);
std::optional<QString> extractFetchBody(const QString &text);
HttpMethod parseHttpMethod(const QString &name);
UrlComponents parseUrlComponents(const QString &url);

// Gives the value of a placeholder name ("name" or "var:id"), or none when
// nothing fills it.
using PlaceholderLookup = std::function<std::optional<QString>(const QString &name)>;

// Fills "{{name}}" placeholders of a text. With `percentEncode` every value is
// percent-encoded so that it stays one path segment or query value.
QString fillPlaceholders(const QString &text, const PlaceholderLookup &lookup, bool percentEncode);

// Fills the placeholders of a URL: a value in the scheme, host and port part
// is kept when it is host text ("10.0.0.5", "[fe80::1]:8080", "tv.local") and
// percent-encoded otherwise, so that it cannot bring a path or a user; a value
// in the path, query or fragment is percent-encoded, so that it stays one
// segment or one query value.
QString fillUrlPlaceholders(const QString &url, const PlaceholderLookup &lookup);

// The lookup of a resolver that fills a whole text: a name is filled when the
// resolver turns "{{name}}" into something else.
PlaceholderLookup lookupThroughResolver(std::function<QString(const QString &text)> resolve);

// Fills the placeholders of an advanced request inside its parsed fields: the
// URL as fillUrlPlaceholders does, headers (line breaks removed) and body as
// they are. Gives an equivalent curl text whose arguments are each quoted, so
// that no value can add an option or change the URL's host or path. A text
// that does not parse is filled as it stands (its send fails the same way).
QString fillAdvancedRequestPlaceholders(const QString &text, const PlaceholderLookup &lookup);

} // namespace kelzo::layout
