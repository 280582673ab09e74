#include "core/common/log.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace kelzo {

namespace {

constexpr qint64 kBudgetCharsPerSecond = 12000;

struct LogState {
    QMutex mutex;
    QMap<int, std::function<void(const QString &)>> observers;
    int nextId = 1;
    qint64 windowStart_ms = 0;
    qint64 windowChars = 0;
    qint64 suppressed = 0;
};

LogState &state()
{
    static LogState s;
    return s;
}

void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString line = redactSecrets(message);
    LogState &s = state();
    QList<std::function<void(const QString &)>> observers;
    QByteArray out;
    {
        QMutexLocker lock(&s.mutex);
        observers = s.observers.values();
        const qint64 now_ms = QDateTime::currentMSecsSinceEpoch();
        if (now_ms - s.windowStart_ms >= 1000) {
            if (s.suppressed > 0)
                out += QByteArray("(") + QByteArray::number(s.suppressed) + " log lines suppressed)\n";
            s.windowStart_ms = now_ms;
            s.windowChars = 0;
            s.suppressed = 0;
        }
        if (type == QtFatalMsg || s.windowChars + line.size() <= kBudgetCharsPerSecond) {
            s.windowChars += line.size();
            out += line.toUtf8() + '\n';
        } else {
            ++s.suppressed;
        }
    }
    if (!out.isEmpty()) {
        std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
        std::fflush(stderr);
    }
    for (const auto &observer : observers)
        observer(line);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

void installLogHandler()
{
    qInstallMessageHandler(handler);
}

namespace {

// The words of a name, in lower case: it is cut at every character that is
// not a letter and where a small letter meets a capital ("apiKey",
// "APIKey"). Each run of letters also stands whole ("sessiontoken",
// "tOkEn"), for names written without such cuts.
class Words
{
public:
    explicit Words(QStringView name)
    {
        qsizetype i = 0;
        while (i < name.size()) {
            if (!name[i].isLetter()) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < name.size() && name[end].isLetter())
                ++end;
            const QStringView run = name.sliced(i, end - i);
            m_lastRun = run.toString().toLower();
            qsizetype from = 0;
            for (qsizetype j = 1; j <= run.size(); ++j) {
                const bool cut = j == run.size()
                                 || (run[j].isUpper() && (run[j - 1].isLower()
                                                          || (j + 1 < run.size() && run[j + 1].isLower())));
                if (cut) {
                    m_lastWord = run.sliced(from, j - from).toString().toLower();
                    ++m_count;
                    from = j;
                }
            }
            i = end;
        }
    }
    int count() const { return m_count; }
    const QString &lastWord() const { return m_lastWord; }
    const QString &lastRun() const { return m_lastRun; }

private:
    int m_count = 0;
    QString m_lastWord;
    QString m_lastRun;
};

enum class NameKind {
    plain,
    credential,
    header,      // "Authorization", "Cookie": the value is the rest of the line
    authScheme,  // "auth": a credential only before a scheme ("Basic ...")
};

// What a name holds, judged by its last word ("password", "api_token",
// "X-Api-Key", "sessionToken") or, for a name written without cuts, its last
// run ("userpassword"). "key" counts only as the last word of a longer name:
// a bare "key" names a remote's key, and "hotkey" or "monkey" none at all.
NameKind credentialKind(QStringView name)
{
    static const QStringList kWords{
        QStringLiteral("password"),   QStringLiteral("passwords"),   QStringLiteral("passwd"),
        QStringLiteral("pwd"),        QStringLiteral("pass"),        QStringLiteral("passphrase"),
        QStringLiteral("psd"),        QStringLiteral("token"),       QStringLiteral("tokens"),
        QStringLiteral("secret"),     QStringLiteral("secrets"),     QStringLiteral("credential"),
        QStringLiteral("credentials"), QStringLiteral("pin"),         QStringLiteral("psk")};
    static const QStringList kHeaders{QStringLiteral("authorization"), QStringLiteral("cookie"), QStringLiteral("cookies")};
    // Endings of words written together ("userpassword", "pairtoken"); no
    // plain word ends in them.
    static const QStringList kEndings{QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("passphrase"),
                                      QStringLiteral("token"), QStringLiteral("secret"), QStringLiteral("pwd"),
                                      QStringLiteral("psk")};
    // Keys written as one word.
    static const QStringList kKeys{QStringLiteral("apikey"),    QStringLiteral("accesskey"),  QStringLiteral("secretkey"),
                                   QStringLiteral("privatekey"), QStringLiteral("clientkey"), QStringLiteral("authkey"),
                                   QStringLiteral("sessionkey"), QStringLiteral("pairingkey")};
    // Most names hold none of these: they are not cut into words.
    static constexpr std::array<QLatin1StringView, 11> kHints{
        QLatin1StringView("pass"),   QLatin1StringView("pwd"),    QLatin1StringView("psd"),
        QLatin1StringView("token"),  QLatin1StringView("secret"), QLatin1StringView("auth"),
        QLatin1StringView("cookie"), QLatin1StringView("credential"), QLatin1StringView("pin"),
        QLatin1StringView("key"),    QLatin1StringView("psk")};
    // A short plain name is lowered once rather than at each hint.
    constexpr qsizetype kShortName = 64;
    std::array<char, kShortName> lowered{};
    const bool plain = name.size() <= kShortName && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80;
    });
    if (plain) {
        for (qsizetype i = 0; i < name.size(); ++i)
            lowered[size_t(i)] = char(QChar::toLower(name[i].unicode()));
        const QLatin1StringView lower(lowered.data(), name.size());
        if (std::none_of(kHints.begin(), kHints.end(), [lower](QLatin1StringView hint) { return lower.contains(hint); }))
            return NameKind::plain;
    } else if (std::none_of(kHints.begin(), kHints.end(),
                            [name](QLatin1StringView hint) { return name.contains(hint, Qt::CaseInsensitive); })) {
        return NameKind::plain;
    }
    const Words words(name);
    if (words.count() == 0)
        return NameKind::plain;
    for (const QString *word : {&words.lastWord(), &words.lastRun()}) {
        if (kHeaders.contains(*word))
            return NameKind::header;
        if (kWords.contains(*word) || kKeys.contains(*word))
            return NameKind::credential;
        for (const QString &ending : kEndings)
            if (word->size() > ending.size() && word->endsWith(ending))
                return NameKind::credential;
    }
    const QString &last = words.lastWord();
    if ((last == QLatin1String("key") || last == QLatin1String("keys")) && words.count() > 1)
        return NameKind::credential;
    if (last == QLatin1String("auth") || words.lastRun() == QLatin1String("auth"))
        return NameKind::authScheme;
    return NameKind::plain;
}

// A name of several credentials ("passwords", "api_keys"), whose value may
// be a count of them.
bool namesSeveral(QStringView name)
{
    static const QStringList kPlurals{QStringLiteral("passwords"), QStringLiteral("tokens"), QStringLiteral("secrets"),
                                      QStringLiteral("credentials"), QStringLiteral("keys"), QStringLiteral("pins"),
                                      QStringLiteral("passphrases")};
    return kPlurals.contains(Words(name).lastWord());
}

// The names that say what a value beside them is: `name=password value=…`,
// `<input type="password" value="…">`.
bool isNamingName(QStringView name)
{
    return name.compare(u"type", Qt::CaseInsensitive) == 0 || name.compare(u"name", Qt::CaseInsensitive) == 0
           || name.compare(u"id", Qt::CaseInsensitive) == 0 || name.compare(u"key", Qt::CaseInsensitive) == 0;
}

bool isNameChar(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-'
           || u == u'.';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

namespace {

// Masks credentials in one pass over the text, by hand rather than by
// pattern: no length of value makes it slower than linear or makes it give up.
class SecretMask
{
public:
    explicit SecretMask(const QString &text) : m_s(text.constData()), m_n(text.size()), m_text(text) {}

    QString run()
    {
        qsizetype i = 0;
        while (i < m_n) {
            if (i >= m_contentFrom) {
                i = afterTagContent(i);
                continue;
            }
            const char16_t c = m_s[i].unicode();
            char16_t decoded = 0;
            if (c == u':') {
                i = startsAt(i, u"://") ? afterScheme(i) : i + 1;
            } else if (c == u'-' && startsAt(i, u"-----BEGIN")) {
                i = afterPemBegin(i);
            } else if (c == u'<') {
                if (i + 1 < m_n && m_s[i + 1].unicode() < 0x80 && m_s[i + 1].isLetter())
                    lookAtTag(i);
                ++i;
            } else if (isNameChar(c) || ((c == u'\\' || c == u'%') && escapedNameCharAt(i, &decoded))) {
                bool escaped = false;
                const qsizetype end = nameEnd(i, &escaped);
                i = afterName(i, end, escaped);
            } else if (c == u'\\') {
                while (i < m_n && m_s[i] == u'\\')
                    ++i;
            } else if (c == u'%' && i + 2 < m_n && hexValue(m_s[i + 1]) >= 0 && hexValue(m_s[i + 2]) >= 0) {
                // An encoded character between names ("%22", "%7B").
                i += 3;
            } else {
                ++i;
            }
        }
        if (!m_masked)
            return m_text;
        m_out += QStringView(m_s + m_copied, m_n - m_copied);
        return m_out;
    }

private:
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }
    static bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

    bool startsAt(qsizetype i, QStringView what) const
    {
        return i + what.size() <= m_n && QStringView(m_s + i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    }

    void mask(qsizetype from, qsizetype to)
    {
        if (!m_masked)
            m_out.reserve(m_n);
        m_masked = true;
        m_out += QStringView(m_s + m_copied, from - m_copied);
        m_out += QLatin1StringView("***");
        m_copied = to;
    }

    // A name character written as a JSON escape of "p" (behind any number of
    // backslashes, as in a string inside a string) or "%70": its length, and
    // the character in `decoded`; 0 for none.
    qsizetype escapedNameCharAt(qsizetype i, char16_t *decoded) const
    {
        qsizetype j = i;
        int digits = 2;
        if (m_s[i] == u'%') {
            ++j;
        } else {
            while (j < m_n && m_s[j] == u'\\')
                ++j;
            if (j == i || j >= m_n || m_s[j] != u'u')
                return 0;
            ++j;
            digits = 4;
        }
        if (j + digits > m_n)
            return 0;
        int value = 0;
        for (int d = 0; d < digits; ++d) {
            const int hex = hexValue(m_s[j + d]);
            if (hex < 0)
                return 0;
            value = value * 16 + hex;
        }
        if (!isNameChar(char16_t(value)))
            return 0;
        *decoded = char16_t(value);
        return j + digits - i;
    }

    qsizetype nameEnd(qsizetype i, bool *escaped) const
    {
        char16_t decoded = 0;
        while (i < m_n) {
            if (isNameChar(m_s[i].unicode())) {
                ++i;
                continue;
            }
            const qsizetype length = m_s[i] == u'\\' || m_s[i] == u'%' ? escapedNameCharAt(i, &decoded) : 0;
            if (length == 0)
                break;
            *escaped = true;
            i += length;
        }
        return i;
    }

    QString decodedName(qsizetype start, qsizetype end) const
    {
        QString name;
        char16_t decoded = 0;
        for (qsizetype i = start; i < end;) {
            if (isNameChar(m_s[i].unicode())) {
                name += m_s[i++];
            } else {
                i += escapedNameCharAt(i, &decoded);
                name += QChar(decoded);
            }
        }
        return name;
    }

    // "scheme://user:password@": the user information goes.
    qsizetype afterScheme(qsizetype i)
    {
        const qsizetype from = i + 3;
        qsizetype end = from;
        bool colon = false;
        while (end < m_n && m_s[end] != u'/' && m_s[end] != u'@' && m_s[end] != u'?' && m_s[end] != u'#'
               && !m_s[end].isSpace()) {
            colon = colon || m_s[end] == u':';
            ++end;
        }
        if (end < m_n && m_s[end] == u'@' && colon) {
            mask(from, end);
            return end;
        }
        return from;
    }

    // A line break, plain or escaped inside a string ("\n", "\\r\\n"): its
    // length, or 0.
    qsizetype lineBreakAt(qsizetype i) const
    {
        if (m_s[i] == u'\n')
            return 1;
        if (m_s[i] == u'\r')
            return i + 1 < m_n && m_s[i + 1] == u'\n' ? 2 : 1;
        qsizetype j = i;
        while (j < m_n && m_s[j] == u'\\')
            ++j;
        return j > i && j < m_n && (m_s[j] == u'n' || m_s[j] == u'r') ? j + 1 - i : 0;
    }

    // "-----BEGIN RSA PRIVATE KEY-----": everything up to its END line goes,
    // or the rest of the text when there is none.
    qsizetype afterPemBegin(qsizetype i)
    {
        constexpr qsizetype kLongestLabel = 80;
        qsizetype j = i + 10;
        while (j < m_n && j - i < kLongestLabel && (m_s[j].isLetterOrNumber() || m_s[j] == u' '))
            ++j;
        if (!startsAt(j, u"-----"))
            return i + 5;
        qsizetype from = j + 5;
        while (from < m_n) {
            const qsizetype lineBreak = lineBreakAt(from);
            if (lineBreak == 0)
                break;
            from += lineBreak;
        }
        const qsizetype endMark = QStringView(m_s + from, m_n - from).indexOf(u"-----END");
        const qsizetype endLine = endMark < 0 ? m_n : from + endMark;
        qsizetype to = endLine;
        if (endMark >= 0) {
            if (to > from && m_s[to - 1] == u'\n') {
                --to;
                if (to > from && m_s[to - 1] == u'\r')
                    --to;
            } else if (to - 2 >= from && m_s[to - 1] == u'n' && m_s[to - 2] == u'\\') {
                to -= 2;
                while (to > from && m_s[to - 1] == u'\\')
                    --to;
            }
        }
        if (to > from)
            mask(from, to);
        return std::max(endLine, to);
    }

    // An element that names a credential in an attribute
    // (<input type="password" value="...">, <entry key="password">...</entry>):
    // its "value" attribute and its text are the credential. Looked at up to
    // the tag's end, and never past the next "<", so no text is looked at
    // twice by two tags.
    void lookAtTag(qsizetype open)
    {
        qsizetype j = open + 1;
        while (j < m_n && (isNameChar(m_s[j].unicode()) || m_s[j] == u':'))
            ++j;
        bool credential = false;
        while (j < m_n && m_s[j] != u'>' && m_s[j] != u'<') {
            if (!isNameChar(m_s[j].unicode())) {
                ++j;
                continue;
            }
            const qsizetype nameStart = j;
            while (j < m_n && isNameChar(m_s[j].unicode()))
                ++j;
            const QStringView attribute(m_s + nameStart, j - nameStart);
            qsizetype k = j;
            while (k < m_n && m_s[k].isSpace())
                ++k;
            if (k >= m_n || m_s[k] != u'=')
                continue;
            ++k;
            while (k < m_n && (m_s[k].isSpace() || m_s[k] == u'\\'))
                ++k;
            qsizetype valueStart = k;
            if (k < m_n && (m_s[k] == u'"' || m_s[k] == u'\'')) {
                const QChar quote = m_s[k];
                valueStart = ++k;
                while (k < m_n && m_s[k] != quote && m_s[k] != u'<')
                    ++k;
            } else {
                while (k < m_n && !m_s[k].isSpace() && m_s[k] != u'>' && m_s[k] != u'<')
                    ++k;
            }
            qsizetype valueEnd = k;
            while (valueEnd > valueStart && m_s[valueEnd - 1] == u'\\')
                --valueEnd;
            if (k < m_n && (m_s[k] == u'"' || m_s[k] == u'\''))
                ++k;
            j = k;
            const bool naming = isNamingName(attribute);
            credential = credential
                         || (naming
                             && credentialKind(QStringView(m_s + valueStart, valueEnd - valueStart)) == NameKind::credential);
        }
        m_tagStart = open;
        m_tagEnd = j;
        m_tagCredential = credential;
        if (!credential || j >= m_n || m_s[j] != u'>' || m_s[j - 1] == u'/')
            return;
        m_contentFrom = j + 1;
        m_contentTo = elementTextEnd(m_contentFrom);
    }

    // Where the text of an element that begins at `from` ends: after its
    // CDATA section, or at the next tag.
    qsizetype elementTextEnd(qsizetype from) const
    {
        if (startsAt(from, u"<![CDATA[")) {
            const qsizetype close = QStringView(m_s + from, m_n - from).indexOf(u"]]>");
            return close < 0 ? m_n : from + close + 3;
        }
        qsizetype to = from;
        while (to < m_n && m_s[to] != u'<')
            ++to;
        return to;
    }

    qsizetype afterTagContent(qsizetype i)
    {
        const qsizetype from = std::max(i, m_contentFrom);
        const qsizetype to = m_contentTo;
        m_contentFrom = kNowhere;
        if (from >= to)
            return i;
        if (std::any_of(m_s + from, m_s + to, [](QChar c) { return !c.isSpace(); }))
            mask(from, to);
        return to;
    }

    // A quote as it closes a name or opens a value: plain, escaped inside a
    // string (any depth), URL-encoded, or an HTML entity. Its length, or 0;
    // `backslashes` is how many stand before a plain quote.
    qsizetype quoteAt(qsizetype i, qsizetype *backslashes = nullptr) const
    {
        qsizetype j = i;
        while (j < m_n && m_s[j] == u'\\')
            ++j;
        if (j < m_n && (m_s[j] == u'"' || (j == i && m_s[j] == u'\''))) {
            if (backslashes)
                *backslashes = j - i;
            return j - i + 1;
        }
        if (startsAt(i, u"%22"))
            return 3;
        if (startsAt(i, u"&quot;"))
            return 6;
        return 0;
    }

    // ":" or "=", plain or URL-encoded; never "::" or "==". Its length, or 0.
    qsizetype separatorAt(qsizetype i, bool *encoded) const
    {
        if (i < m_n && (m_s[i] == u':' || m_s[i] == u'=')) {
            if (i + 1 < m_n && m_s[i + 1] == m_s[i])
                return 0;
            *encoded = false;
            return 1;
        }
        if (startsAt(i, u"%3A") || startsAt(i, u"%3D")) {
            *encoded = true;
            return 3;
        }
        return 0;
    }

    // curl's "-u user:password" ("--user", "--proxy-user", "-U"): the
    // password goes. -1 when the name is no such option.
    qsizetype afterUserOption(qsizetype start, qsizetype end)
    {
        const QStringView option(m_s + start, end - start);
        const bool longForm = option == u"--user" || option == u"--proxy-user";
        if ((!longForm && option != u"-u" && option != u"-U") || (start > 0 && !m_s[start - 1].isSpace()))
            return -1;
        qsizetype k = end;
        if (longForm && k < m_n && m_s[k] == u'=') {
            ++k;
        } else {
            if (k >= m_n || !isSpace(m_s[k]))
                return -1;
            while (k < m_n && isSpace(m_s[k]))
                ++k;
        }
        QChar quote;
        if (k < m_n && (m_s[k] == u'"' || m_s[k] == u'\''))
            quote = m_s[k++];
        qsizetype colon = -1;
        qsizetype j = k;
        while (j < m_n && !isLineEnd(m_s[j]) && (quote.isNull() ? !m_s[j].isSpace() : m_s[j] != quote)) {
            if (colon < 0 && m_s[j] == u':')
                colon = j;
            ++j;
        }
        if (colon < 0 || colon + 1 >= j)
            return -1;
        mask(colon + 1, j);
        return j;
    }

    // The column of a name that opens its line as in YAML or a header
    // ("  api_key: ...", "- passwords:"), or -1.
    qsizetype columnOf(qsizetype start) const
    {
        qsizetype i = start;
        while (i > 0 && (isSpace(m_s[i - 1]) || m_s[i - 1] == u'-'))
            --i;
        if (i > 0 && !isLineEnd(m_s[i - 1]))
            return -1;
        return start - i;
    }

    // "Basic ...", "Bearer ...", "Digest ..." at i, quoted or not.
    bool schemeAt(qsizetype i) const
    {
        i += quoteAt(i);
        for (const QStringView scheme : {QStringView(u"basic "), QStringView(u"bearer "), QStringView(u"digest ")})
            if (startsAt(i, scheme))
                return true;
        return false;
    }

    qsizetype afterName(qsizetype start, qsizetype end, bool escaped)
    {
        QString decoded;
        QStringView name(m_s + start, end - start);
        if (escaped) {
            decoded = decodedName(start, end);
            name = decoded;
        }
        if (m_s[start] == u'-')
            if (const qsizetype after = afterUserOption(start, end); after >= 0)
                return after;
        // <password>...</password>
        if (start > 0 && m_s[start - 1] == u'<' && end < m_n && m_s[end] == u'>') {
            if (credentialKind(name) != NameKind::credential)
                return end;
            const qsizetype close = elementTextEnd(end + 1);
            if (close > end + 1)
                mask(end + 1, close);
            return close;
        }
        qsizetype k = end;
        qsizetype nameQuoteBackslashes = 0;
        const qsizetype closing = quoteAt(k, &nameQuoteBackslashes);
        k += closing;
        while (k < m_n && isSpace(m_s[k]))
            ++k;
        bool encoded = false;
        const qsizetype separator = separatorAt(k, &encoded);
        if (separator == 0)
            return end;
        const bool inTag = start > m_tagStart && start < m_tagEnd;
        const bool namedValue = name.compare(u"value", Qt::CaseInsensitive) == 0
                                && ((inTag && m_tagCredential) || start < m_namedCredentialUntil);
        const NameKind kind = namedValue ? NameKind::credential : credentialKind(name);
        if (kind == NameKind::plain) {
            if (isNamingName(name))
                lookAtNaming(k + separator);
            return end;
        }
        const bool colon = m_s[k] == u':' || (encoded && m_s[k + 2].toLower() == u'a');
        k += separator;
        while (k < m_n && isSpace(m_s[k]))
            ++k;
        if (kind == NameKind::authScheme && !schemeAt(k))
            return k;
        const bool bare = closing == 0 && !encoded && !inTag;
        const qsizetype column = bare && colon ? columnOf(start) : -1;
        if (k >= m_n || isLineEnd(m_s[k]))
            return column >= 0 ? afterBlock(k, column, true) : k;
        if (startsAt(k, u"***"))
            return k;
        ValueEnd until = ValueEnd::token;
        if (bare && kind != NameKind::credential)
            until = ValueEnd::wholeLine;
        else if (bare && colon)
            until = ValueEnd::line;
        const qsizetype valueEnd =
            endOfValue(k, encoded, closing > 0 ? nameQuoteBackslashes : 0, until, namesSeveral(name));
        if (valueEnd < 0)
            return k;
        if (namedValue)
            m_namedCredentialUntil = -1;
        mask(k, valueEnd);
        if (column >= 0 && (valueEnd >= m_n || isLineEnd(m_s[valueEnd])))
            return afterBlock(valueEnd, column, false);
        return valueEnd;
    }

    // After `name=` (or `"name": `) at i: a credential word there makes the
    // next "value" of its line a credential (`name=password value=…`); any
    // other word ends what an earlier one said.
    void lookAtNaming(qsizetype i)
    {
        while (i < m_n && isSpace(m_s[i]))
            ++i;
        if (i < m_n)
            i += quoteAt(i);
        qsizetype end = i;
        while (end < m_n && isNameChar(m_s[end].unicode()))
            ++end;
        m_namedCredentialUntil = -1;
        if (end == i || credentialKind(QStringView(m_s + i, end - i)) != NameKind::credential)
            return;
        m_namedCredentialUntil = lineEndFrom(end);
    }

    // The end of the line that holds i. A line is walked once however many
    // names on it ask (a form of a thousand fields named "password").
    qsizetype lineEndFrom(qsizetype i)
    {
        if (i >= m_lineWalkedFrom && i <= m_lineEnd)
            return m_lineEnd;
        qsizetype end = i;
        while (end < m_n && !isLineEnd(m_s[end]))
            ++end;
        m_lineWalkedFrom = i;
        m_lineEnd = end;
        return end;
    }

    // The lines under a name that opens its line and are indented below it
    // (YAML's list, mapping or text of that name) belong to its value; so do
    // the items of a list at its own indentation when nothing follows the
    // name. Each such line's text goes; `i` is the end of the name's line.
    qsizetype afterBlock(qsizetype i, qsizetype column, bool nothingAfterName)
    {
        qsizetype resume = i;
        while (i < m_n) {
            i += lineBreakAt(i);
            const qsizetype lineStart = i;
            qsizetype text = i;
            while (text < m_n && isSpace(m_s[text]))
                ++text;
            qsizetype end = text;
            while (end < m_n && !isLineEnd(m_s[end]))
                ++end;
            if (text == end) {
                // A blank line: the block may go on below it.
                if (end >= m_n)
                    break;
                i = end;
                continue;
            }
            const qsizetype indent = text - lineStart;
            const bool item = m_s[text] == u'-' && (text + 1 == end || isSpace(m_s[text + 1]));
            if (indent < column || (indent == column && !(nothingAfterName && item)))
                break;
            qsizetype from = text;
            if (item) {
                ++from;
                while (from < end && isSpace(m_s[from]))
                    ++from;
            }
            if (from < end)
                mask(from, end);
            resume = i = end;
        }
        return resume;
    }

    // How far an unquoted value goes: a word ("password=s3cret&user=a", a
    // JSON number), the rest of the line but a string's end (after a bare
    // name and ":"), or the whole rest of the line (a header of
    // credentials).
    enum class ValueEnd { token, line, wholeLine };

    // Where the value that starts at i ends; -1 for a value that only says
    // what went wrong or how things stand ("token: expired", "passwords: 3
    // saved"), which stays.
    qsizetype endOfValue(qsizetype i, bool encoded, qsizetype level, ValueEnd until, bool several) const
    {
        qsizetype backslashes = 0;
        if (const qsizetype open = quoteAt(i, &backslashes)) {
            if (m_s[i + open - 1] == u'"')
                return endOfQuoted(i + open, backslashes);
            if (m_s[i] == u'\'')
                return endOfPlain(i + 1, u"'");
            const QStringView quote(m_s + i, open);
            return endOfPlain(i + open, quote);
        }
        if (m_s[i] == u'[' || m_s[i] == u'{')
            return endOfNested(i, level);
        qsizetype j = i;
        if (until == ValueEnd::wholeLine) {
            while (j < m_n && !isLineEnd(m_s[j]))
                ++j;
        } else if (until == ValueEnd::line) {
            j = endOfLineValue(i);
        } else {
            while (j < m_n) {
                const QChar c = m_s[j];
                if (c.isSpace() || c == u'&' || c == u',' || c == u';' || c == u'}' || c == u']' || c == u'"'
                    || c == u'\'' || c == u'<' || c == u'>')
                    break;
                if (encoded && c == u'%' && (startsAt(j, u"%26") || startsAt(j, u"%20") || startsAt(j, u"%2C")
                                             || startsAt(j, u"%3B") || startsAt(j, u"%22") || startsAt(j, u"%7D")))
                    break;
                ++j;
            }
        }
        return isStatusOrCount(i, j, several) ? -1 : j;
    }

    // The rest of the line, up to a quote or a line break written inside a
    // string ("\"", "\n") when the line is a string's text.
    qsizetype endOfLineValue(qsizetype i) const
    {
        qsizetype j = i;
        while (j < m_n && !isLineEnd(m_s[j]) && m_s[j] != u'"') {
            if (m_s[j] != u'\\') {
                ++j;
                continue;
            }
            qsizetype run = j;
            while (run < m_n && m_s[run] == u'\\')
                ++run;
            if (run < m_n && (m_s[run] == u'"' || m_s[run] == u'n' || m_s[run] == u'r'))
                return j;
            j = run;
        }
        return j;
    }

    // After the opening quote of a string written with `level` backslashes
    // before its quotes: the end of its closing quote, or of the text.
    qsizetype endOfQuoted(qsizetype i, qsizetype level) const
    {
        const qsizetype period = 2 * (level + 1);
        qsizetype run = 0;
        for (qsizetype j = i; j < m_n; ++j) {
            if (m_s[j] == u'\\') {
                ++run;
                continue;
            }
            if (m_s[j] == u'"' && run % period == level)
                return j + 1;
            run = 0;
        }
        return m_n;
    }

    qsizetype endOfPlain(qsizetype i, QStringView quote) const
    {
        const qsizetype found = QStringView(m_s + i, m_n - i).indexOf(quote, 0, Qt::CaseInsensitive);
        return found < 0 ? m_n : i + found + quote.size();
    }

    // An array or object: to its closing bracket, strings inside skipped.
    qsizetype endOfNested(qsizetype i, qsizetype level) const
    {
        qsizetype depth = 0;
        qsizetype j = i;
        while (j < m_n) {
            const QChar c = m_s[j];
            qsizetype backslashes = 0;
            if (c == u'[' || c == u'{') {
                ++depth;
            } else if (c == u']' || c == u'}') {
                if (--depth == 0)
                    return j + 1;
            } else if ((c == u'\\' || c == u'"') && quoteAt(j, &backslashes) && backslashes == level
                       && m_s[j + backslashes] == u'"') {
                j = endOfQuoted(j + backslashes + 1, level);
                continue;
            }
            ++j;
        }
        return m_n;
    }

    // A value made of nothing but words saying what went wrong or how things
    // stand ("expired", "wrong", "none.", "not set"), after a count of them
    // where it begins with one ("3 saved"). After a name of several
    // credentials, counts may stand anywhere among them, joined by "of",
    // "and", commas ("2 refreshed, 0 failed", "0 of 3 kept"), and a count may
    // stand alone ("passwords: 3"); after a name of one, a lone number is
    // what a PIN is. One that only begins with such a word ("none_of_it") is
    // a value.
    bool isStatusOrCount(qsizetype from, qsizetype to, bool several) const
    {
        static constexpr std::array<std::u16string_view, 40> kWords{
            u"denied",  u"rejected", u"forbidden", u"invalid",   u"unauthorized", u"unauthorised", u"required",
            u"expired", u"missing",  u"refused",   u"timed",     u"timeout",      u"closed",       u"not",
            u"none",    u"null",     u"out",       u"saved",     u"stored",       u"set",          u"unset",
            u"empty",   u"cleared",  u"changed",   u"kept",      u"removed",      u"found",        u"wrong",
            u"incorrect", u"failed", u"refreshed", u"renewed",   u"revoked",      u"rotated",      u"loaded",
            u"added",   u"deleted",  u"skipped",   u"ok",        u"valid"};
        static constexpr std::array<std::u16string_view, 3> kJoins{u"of", u"and", u"or"};
        const auto isOneOf = [](QStringView word, const auto &known) {
            return std::any_of(known.begin(), known.end(), [word](std::u16string_view k) {
                return word.compare(QStringView(k.data(), qsizetype(k.size())), Qt::CaseInsensitive) == 0;
            });
        };
        while (to > from && m_s[to - 1].isSpace())
            --to;
        if (to > from && (m_s[to - 1] == u'.' || m_s[to - 1] == u'!'))
            --to;
        int counts = 0;
        int states = 0;
        int words = 0;
        for (qsizetype i = from; i < to;) {
            qsizetype end = i;
            while (end < to && !isSpace(m_s[end]))
                ++end;
            qsizetype wordEnd = end;
            if (wordEnd > i && (m_s[wordEnd - 1] == u',' || m_s[wordEnd - 1] == u';'))
                --wordEnd;
            const QStringView word(m_s + i, wordEnd - i);
            if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); })) {
                if (!several && words > 0)
                    return false;
                ++counts;
            } else if (isOneOf(word, kWords)) {
                ++states;
            } else if (!several || words == 0 || !isOneOf(word, kJoins)) {
                return false;
            }
            ++words;
            for (i = end; i < to && isSpace(m_s[i]);)
                ++i;
        }
        return states > 0 || (several && counts == 1 && words == 1);
    }

    static constexpr qsizetype kNowhere = std::numeric_limits<qsizetype>::max();

    const QChar *m_s;
    qsizetype m_n;
    const QString &m_text;
    QString m_out;
    qsizetype m_copied = 0;
    bool m_masked = false;
    // The last tag looked at: from its "<" to its ">" (or where the look stopped).
    qsizetype m_tagStart = -1;
    qsizetype m_tagEnd = -1;
    bool m_tagCredential = false;
    // The text of an element that names a credential, masked once reached.
    qsizetype m_contentFrom = kNowhere;
    qsizetype m_contentTo = kNowhere;
    // A "value" before this names a credential (`name=password value=…`).
    qsizetype m_namedCredentialUntil = -1;
    // No line ends between these two; m_lineEnd is a line end or the text's end.
    qsizetype m_lineWalkedFrom = -1;
    qsizetype m_lineEnd = -1;
};

} // namespace

QString redactSecrets(const QString &line)
{
    try {
        return SecretMask(line).run();
    } catch (...) {
        // Never the line as it is: it may hold what could not be masked.
        return QStringLiteral("(a log line withheld: it could not be checked for secrets)");
    }
}

int addLogObserver(std::function<void(const QString &)> observer)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    const int id = s.nextId++;
    s.observers.insert(id, std::move(observer));
    return id;
}

void removeLogObserver(int id)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.observers.remove(id);
}

} // namespace kelzo
