#pragma once

// The command editor's request text: the simple HTTP fields written out as a
// fetch() call, and a pasted fetch() call or curl line read back into them.
// The editor's reading rules are its own; the executor reads the stored text
// with its own parser when it sends. Also the checks and choices of the
// editor's HTTP section.
#include "core/common/json.h"
#include "core/layout/exec/http/curl_request.h"
#include "core/layout/model/layout_command.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout::fetch_snippet {

// The HTTP fields of the editor as texts, as the form holds them.
struct HttpFields
{
    QString target;
    QString port;
    QString payload;
    QString headers; // "Name: value" lines
    QString cookies; // "name=value; name=value"
    std::optional<HttpMethod> method;
    PayloadFormat payloadFormat = PayloadFormat::string;
};

// Backslash, double quote, line feed, carriage return and tab escaped for a
// double-quoted string.
QString escapeForFetchString(const QString &text);

// Header lines as an ordered list: blank lines, lines without a name and
// lines without ":" are dropped; a repeated name replaces the earlier value.
RequestHeaders headerLinesToList(const QString &text);

// The fields written out as a fetch() call. deviceAddress is the host used
// when the target is empty.
QString constructRequest(const HttpFields &fields, const QString &deviceAddress);

// Pieces of the fetch reader; each gives none when nothing usable is found.
// The quoted string at index; `end` receives the index after its closing quote.
std::optional<QString> extractQuotedStringAt(const QString &text, qsizetype index, qsizetype *end = nullptr);
std::optional<QString> extractQuotedStringAfter(const QString &text, const QRegularExpression &pattern);
std::optional<QString> extractFetchValue(const QString &text, const QString &key);
std::optional<QString> extractFetchBody(const QString &text);
// The inside of the braces opened just before start; none when unbalanced.
std::optional<QString> extractBracedBlock(const QString &text, qsizetype start);
// Adds one "Name: value" line per quoted header to lines; a cookie header
// sets cookies instead (which is emptied first).
void parseFetchHeadersBlock(const QString &block, QStringList &lines, QString &cookies);

void readFetchRequest(const QString &text, HttpFields &fields);
// False when the line is no curl request the parser can read.
bool readCurlRequest(const QString &text, HttpFields &fields);
// Chooses the reader by the text; an empty text changes nothing.
void readAdvancedRequest(const QString &text, HttpFields &fields);

// The header map a command stores; cookie lines are left to the cookie field.
std::optional<Json> parseHttpHeaders(const QString &text);
// A stored header map as editor lines.
QString headerLinesFromJson(const std::optional<Json> &headers);

std::optional<QString> validateHeaders(const QString &text);
std::optional<QString> validateCookies(const QString &text);
std::optional<QString> validateMaxRedirects(const QString &text);
std::optional<QString> validateRequestTimeout(const QString &text);

struct HttpFieldErrors
{
    std::optional<QString> headers, cookies, maxRedirects, requestTimeout;
    bool any() const { return headers || cookies || maxRedirects || requestTimeout; }
};
// In batch mode a no-change text passes and the numbers are not checked;
// "Max Redirects" is checked only while it is shown.
HttpFieldErrors checkHttpFields(const QString &headers, const QString &cookies, const QString &maxRedirects,
                                bool maxRedirectsShown, const QString &requestTimeout, bool batch);

struct HttpReauthChoice
{
    QString commandId;
    QString label; // name (METHOD)
    bool operator==(const HttpReauthChoice &) const = default;
};
// The HTTP commands of the layout in its order, without the edited one.
QList<HttpReauthChoice> httpReauthChoices(const QList<LayoutCommand> &commands,
                                          const std::optional<QString> &editedId);

} // namespace kelzo::layout::fetch_snippet
