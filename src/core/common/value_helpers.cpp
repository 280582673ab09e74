#include "core/common/value_helpers.h"

#include "core/common/error_text.h"
#include "core/common/log.h"
#include "platform/kelzo_exception.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace kelzo {

namespace {

bool hasNonFinite(const Json &value)
{
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto &element : value)
            if (hasNonFinite(element))
                return true;
    }
    return false;
}

bool isJsonSpace(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// One pass over the text: outside quoted runs, drop white space and a comma
// that directly precedes a closing bracket. Quoted runs honour backslash
// escapes and are copied untouched.
QString stripLenient(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (inString) {
            out.append(c);
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (isJsonSpace(c))
            continue;
        if ((c == u'}' || c == u']') && !out.isEmpty() && out.back() == u',')
            out.chop(1);
        if (c == u'"')
            inString = true;
        out.append(c);
    }
    return out;
}

QString sanitizeSurrogates(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
        } else if (c.isSurrogate()) {
            out.append(QChar(0xFFFD));
        } else {
            out.append(c);
        }
    }
    return out;
}

int parseIntPart(const QString &part)
{
    bool ok = false;
    const int v = part.trimmed().toInt(&ok);
    if (!ok)
        throw KelzoException(QStringLiteral("Invalid radix-10 number: %1").arg(part));
    return v;
}

} // namespace

QString jsonEncode(const Json &value)
{
    if (hasNonFinite(value))
        throw KelzoException(QStringLiteral("Failed to encode JSON: a number that is not finite has no JSON form"));
    try {
        return QString::fromStdString(value.dump());
    } catch (const Json::exception &e) {
        throw KelzoException(QStringLiteral("Failed to encode JSON: ") + errorText(e));
    }
}

Json jsonDecode(const Json &value)
{
    if (!value.is_string())
        return value;
    return jsonDecode(QString::fromStdString(value.get<std::string>()));
}

Json jsonDecode(const QString &text)
{
    const QString stripped = stripLenient(text);
    if (stripped.isEmpty())
        return Json(std::string());
    try {
        return Json::parse(stripped.toStdString());
    } catch (const Json::exception &e) {
        const QString message = QStringLiteral("Failed to decode JSON: ") + errorText(e);
        qWarning().noquote() << message;
        throw KelzoException(message);
    }
}

std::optional<Json> decodedObject(const QString &text)
{
    try {
        if (Json decoded = jsonDecode(text); decoded.is_object())
            return decoded;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

QByteArray utf8Encode(const QString &text)
{
    return sanitizeSurrogates(text).toUtf8();
}

QString base64UrlEncode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(utf8Encode(text).toBase64())));
}

QMap<QString, QString> extractKeyValuePairs(const QString &text)
{
    static const QRegularExpression pair(QStringLiteral("\"([^\"]+)\":\"([^\"]*)\""));
    QMap<QString, QString> result;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result.insert(match.captured(1), match.captured(2));
    }
    return result;
}

QStringList filterAsciiAndSymbols(const QString &text)
{
    QString replaced;
    replaced.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E)
            replaced.append(c);
        else
            replaced.append(QStringLiteral("%%%"));
    }
    return replaced.split(QStringLiteral("%%%"), Qt::SkipEmptyParts);
}

QString removeNullCharacters(const QString &text)
{
    QString out = text;
    out.remove(QChar(0));
    return out;
}

QString intToIp(qint64 value)
{
    const quint32 v = static_cast<quint32>(value & 0xFFFFFFFF);
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

QList<int> getIPList(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() < 4)
        throw KelzoException(QStringLiteral("RangeError: address has fewer than four parts: %1").arg(text));
    QList<int> result;
    for (int i = 0; i < 4; ++i)
        result.append(parseIntPart(parts.at(i)));
    return result;
}

QString ipToHex(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString out;
    for (const QString &part : text.split(u'.'))
        out += QStringLiteral("%1").arg(parseIntPart(part), 2, 16, QLatin1Char('0'));
    return out;
}

QString replacePlaceholder(const QString &templ, const QStringList &parameters, MissingParameter missing)
{
    static const QRegularExpression placeholder(QStringLiteral("%\\([^)]+\\)"));
    QString out;
    qsizetype last = 0;
    qsizetype next = 0;
    for (auto it = placeholder.globalMatch(templ); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(templ).mid(last, match.capturedStart() - last);
        if (next < parameters.size())
            out += parameters.at(next++);
        else if (missing == MissingParameter::refuse)
            throw KelzoException(QStringLiteral("Not enough parameters provided for the template string"));
        else
            out += match.captured();
        last = match.capturedEnd();
    }
    out += QStringView(templ).mid(last);
    return out;
}

QString parseCcToTc(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Z]+[a-z]*|[a-z]+"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w == w.toUpper())
            words.append(w);
        else
            words.append(w.left(1).toUpper() + w.mid(1).toLower());
    }
    return words.join(u' ');
}

QString addLeadingZeros(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString boundedIdList(const QList<qint64> &ids, qsizetype shown)
{
    QStringList parts;
    for (qsizetype i = 0; i < ids.size() && i < shown; ++i)
        parts << QString::number(ids.at(i));
    QString text = parts.join(QStringLiteral(", "));
    if (ids.size() > shown)
        text += QStringLiteral(", … and %1 more").arg(ids.size() - shown);
    return text;
}

const QStringList &symbols()
{
    static const QStringList list = {
        QStringLiteral("!"), QStringLiteral("@"), QStringLiteral("#"), QStringLiteral("$"), QStringLiteral("%"),
        QStringLiteral("^"), QStringLiteral("&"), QStringLiteral("*"), QStringLiteral("("), QStringLiteral(")"),
        QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("+"), QStringLiteral("="), QStringLiteral("{"),
        QStringLiteral("}"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("|"), QStringLiteral("\\"),
        QStringLiteral(":"), QStringLiteral(";"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(","),
        QStringLiteral("."), QStringLiteral("?"), QStringLiteral("/"), QStringLiteral("\n"),
    };
    return list;
}

} // namespace kelzo
