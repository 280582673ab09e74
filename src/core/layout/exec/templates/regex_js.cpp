/*
 * Rewrites a JavaScript pattern into the syntax of QRegularExpression, compiles it in the
 * constructor and runs it on demand. The translation walks the source with one cursor, which the
 * escape helper also moves, so every branch has to leave it past what it consumed. Translating
 * refuses nothing itself: a malformed pattern gives text that the engine marks invalid, and exec
 * turns that into a RegexError quoting the original source.
 */
#include "core/layout/exec/templates/regex_js.h"

namespace kelzo::layout {

namespace {

// Written without brackets, so the list can join a class that is already open or be wrapped into
// one of its own.
const QLatin1String kJsSpaces("\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                              "\\x{205F}\\x{3000}\\x{FEFF}");
const QLatin1String kJsDot("[^\\n\\r\\x{2028}\\x{2029}]");

bool isHex(const QString &text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i)
        if (!isxdigit(text.at(i).toLatin1()) || text.at(i).unicode() > 0x7f)
            return false;
    return true;
}

// One escape sequence starting at the backslash at i; advances i past it.
QString translateEscape(const QString &source, qsizetype &i, bool inClass)
{
    if (i + 1 >= source.size()) {
        ++i;
        return QStringLiteral("\\"); // left dangling, so the pattern is refused
    }
    const QChar c = source.at(i + 1);
    i += 2;
    switch (c.unicode()) {
    case 'u':
        if (isHex(source, i, 4)) {
            const QString hex = source.mid(i, 4);
            i += 4;
            return QStringLiteral("\\x{") + hex + QLatin1Char('}');
        }
        return QStringLiteral("u");
    case 'x':
        if (isHex(source, i, 2)) {
            const QString hex = source.mid(i, 2);
            i += 2;
            return QStringLiteral("\\x{") + hex + QLatin1Char('}');
        }
        return QStringLiteral("x");
    case 's':
        return inClass ? QString(kJsSpaces) : QLatin1Char('[') + kJsSpaces + QLatin1Char(']');
    case 'S':
        // A negated list cannot be spliced into a surrounding class, so inside one the engine's
        // own "\S" is used.
        return inClass ? QStringLiteral("\\S") : QStringLiteral("[^") + kJsSpaces + QLatin1Char(']');
    case 'v':
        // The engine reads "\v" as a set of vertical blanks, while JavaScript means the vertical
        // tab alone.
        return QStringLiteral("\\x{0B}");
    default:
        // Letters that are no escape in JavaScript stand for themselves there.
        if (c.isLetter() && !QStringLiteral("dDwWbBnrtfck").contains(c))
            return QString(c);
        return QStringLiteral("\\") + c;
    }
}

} // namespace

QString JsRegExp::translate(const QString &source)
{
    QString out;
    out.reserve(source.size() * 2);
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\\')) {
            out += translateEscape(source, i, false);
        } else if (c == QLatin1Char('.')) {
            out += kJsDot;
            ++i;
        } else if (c == QLatin1Char('$')) {
            // The engine's "$" would also match before a line break that ends the text.
            out += QStringLiteral("\\z");
            ++i;
        } else if (c == QLatin1Char('[')) {
            // A character class: "[]" matches nothing and "[^]" anything.
            if (source.mid(i, 2) == QLatin1String("[]")) {
                // An empty negative lookahead fails at every position.
                out += QStringLiteral("(?!)");
                i += 2;
                continue;
            }
            if (source.mid(i, 3) == QLatin1String("[^]")) {
                out += QStringLiteral("(?s:.)");
                i += 3;
                continue;
            }
            out += QLatin1Char('[');
            ++i;
            if (i < source.size() && source.at(i) == QLatin1Char('^')) {
                out += QLatin1Char('^');
                ++i;
            }
            while (i < source.size() && source.at(i) != QLatin1Char(']')) {
                const QChar d = source.at(i);
                if (d == QLatin1Char('\\')) {
                    out += translateEscape(source, i, true);
                } else if (d == QLatin1Char('[')) {
                    // Unescaped, a "[" followed by ":" could open a named class such as
                    // "[:alpha:]" in the engine.
                    out += QStringLiteral("\\[");
                    ++i;
                } else {
                    out += d;
                    ++i;
                }
            }
            // A class left open gets no closing bracket, so the engine refuses the pattern.
            if (i < source.size()) {
                out += QLatin1Char(']');
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// An invalid pattern does not throw here; isValid reports it, and exec throws.
JsRegExp::JsRegExp(const QString &source) : m_source(source), m_re(translate(source)) {}

std::optional<QList<std::optional<QString>>> JsRegExp::exec(const QString &text, qsizetype offset) const
{
    if (!m_re.isValid())
        throw RegexError(QStringLiteral("Invalid regular expression /%1/: %2").arg(m_source, m_re.errorString()));
    const QRegularExpressionMatch match = m_re.match(text, offset);
    // A valid pattern whose match is not valid ran out of its step budget.
    if (!match.isValid())
        throw RegexError(QStringLiteral("Regular expression /%1/ is too costly to match on this text").arg(m_source));
    if (!match.hasMatch())
        return std::nullopt;
    QList<std::optional<QString>> groups;
    // The list has an entry for each group of the pattern, matched or not: "(a)|(b)" on "b" gives
    // "b", none, "b". A group that matched nothing but took part gives an empty text.
    for (int g = 0; g <= m_re.captureCount(); ++g)
        groups << (match.capturedStart(g) < 0 ? std::nullopt : std::optional<QString>(match.captured(g)));
    return groups;
}

} // namespace kelzo::layout
