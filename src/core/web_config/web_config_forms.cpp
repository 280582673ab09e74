/*
 * Decodes what a browser posts, from raw bytes to checked text to fields or JSON. Percent decoding
 * and the UTF-8 check meet in formComponent, which both decodeForm and parseSubmitBody use, so
 * malformed text throws on either path. parseSubmitBody calls quoteBareKeys only when the text
 * does not parse as it came.
 */
#include "core/web_config/web_config_forms.h"

#include "platform/kelzo_exception.h"

#include <QStringDecoder>
#include <optional>

namespace kelzo::webconfig {

namespace {

QString utf8OrThrow(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw KelzoException(QStringLiteral("The request is not valid UTF-8 text"));
    return text;
}

QString formComponent(QByteArray raw)
{
    // Plus signs must be replaced before the percent decoding, or an encoded plus would turn into
    // a blank too: "a+b%2Bc" gives "a b+c".
    raw.replace('+', ' ');
    return utf8OrThrow(QByteArray::fromPercentEncoding(raw));
}

bool isWordChar(QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()); }

} // namespace

QList<QPair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    // Splitting comes before decoding, so a %26 inside a value does not start a new field.
    for (const QByteArray &part : body.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            continue;
        fields.append({formComponent(part.left(eq)), formComponent(part.mid(eq + 1))});
    }
    return fields;
}

QString quoteBareKeys(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // Copy quoted text as it is, escapes included.
            qsizetype j = i + 1;
            while (j < n && text.at(j) != u'"')
                j += text.at(j) == u'\\' ? 2 : 1;
            // The limit covers an unclosed quote and a backslash as last character, which both
            // carry j to or past the end.
            j = std::min(j + 1, n);
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(text.at(j)))
                ++j;
            const QStringView word = QStringView(text).mid(i, j - i);
            // The colon must follow directly: {id:5} becomes {"id":5}, while words such as true or
            // null before a comma stay bare.
            if (j < n && text.at(j) == u':') {
                out += u'"';
                out += word;
                out += u'"';
            } else {
                out += word;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Json parseSubmitBody(const QByteArray &body)
{
    // A page from before the entries carried stamps sends the version of the
    // whole list first and counts on it being checked; that version is gone,
    // so its list is not applied unchecked but the page is sent to reload.
    if (body.startsWith("version="))
        throw KelzoException(QStringLiteral("This page is from an older version of the program; reload it."));
    QByteArray raw = body;
    if (raw.startsWith("data="))
        raw = raw.mid(5);
    // The rest is decoded as one value and not split at "&", so a bare "&" inside the JSON
    // survives.
    const QString text = formComponent(raw);
    auto parseList = [](const QString &candidate) -> std::optional<Json> {
        Json parsed = Json::parse(candidate.toStdString(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array())
            return std::nullopt;
        // Callers can rely on every entry being an object; an empty list passes.
        for (const Json &entry : parsed)
            if (!entry.is_object())
                return std::nullopt;
        return parsed;
    };
    if (auto list = parseList(text))
        return *list;
    if (auto list = parseList(quoteBareKeys(text)))
        return *list;
    throw KelzoException(QStringLiteral("The submitted data is not a JSON list of device objects"));
}

} // namespace kelzo::webconfig
