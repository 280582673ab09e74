#pragma once

// Small pure helpers shared by every layer: the lenient JSON reader, address
// checks, encodings used by device logins and commands, and text utilities.
#include "core/common/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

// Strict encoding; throws KelzoException("Failed to encode JSON: ...").
QString jsonEncode(const Json &value);

// Lenient decoding of JSON text: white space and trailing commas outside
// quoted text are dropped, text that is left empty decodes to the empty text.
// A value that is not text is given back unchanged. Throws
// KelzoException("Failed to decode JSON: ...") and logs the same line.
Json jsonDecode(const Json &value);
Json jsonDecode(const QString &text);
// The object a text holds, read as jsonDecode reads it; none for a text that
// holds anything else or does not decode.
std::optional<Json> decodedObject(const QString &text);

QByteArray utf8Encode(const QString &text);
QString base64UrlEncode(const QString &text);
QMap<QString, QString> extractKeyValuePairs(const QString &text);
QStringList filterAsciiAndSymbols(const QString &text);
QString removeNullCharacters(const QString &text);

template <typename List>
List getBytesFromByteArray(const List &list, qsizetype start, std::optional<qsizetype> end = std::nullopt)
{
    const qsizetype size = list.size();
    if (start >= size)
        return {};
    if (end && *end >= start && *end < size)
        return list.mid(start, *end - start + 1);
    return list.mid(start);
}

QString intToIp(qint64 value);
// Throws KelzoException for a part that is not an integer or fewer than four parts.
QList<int> getIPList(const QString &text);
// Throws KelzoException for a part that is not an integer.
QString ipToHex(const QString &text);

// What filling a template does with a `%(name)` that no parameter is left for.
enum class MissingParameter {
    keepPlaceholder, // the placeholder stays as it stands
    refuse,          // throws KelzoException: the text would be incomplete
};
// Each `%(name)` of the template in turn takes the next parameter.
QString replacePlaceholder(const QString &templ, const QStringList &parameters,
                           MissingParameter missing = MissingParameter::keepPlaceholder);
QString parseCcToTc(const QString &text);
QString addLeadingZeros(qint64 value);
// "3, 7, 9" or "3, 7, 9, … and 120 more": the first `shown` ids and a count
// of the rest, for a line of bounded length.
QString boundedIdList(const QList<qint64> &ids, qsizetype shown = 10);

// Characters refused in port and preset names, in their fixed order.
const QStringList &symbols();

} // namespace kelzo
