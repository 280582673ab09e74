#include "core/common/log.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdio>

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
            m_runs << run.toString().toLower();
            qsizetype from = 0;
            for (qsizetype j = 1; j <= run.size(); ++j) {
                const bool cut = j == run.size()
                                 || (run[j].isUpper() && (run[j - 1].isLower()
                                                          || (j + 1 < run.size() && run[j + 1].isLower())));
                if (cut) {
                    m_words << run.sliced(from, j - from).toString().toLower();
                    from = j;
                }
            }
            i = end;
        }
    }
    bool has(QStringView word) const { return m_words.contains(word) || m_runs.contains(word); }
    const QStringList &words() const { return m_words; }
    const QStringList &runs() const { return m_runs; }

private:
    QStringList m_words;
    QStringList m_runs;
};

// A name that holds a credential word: "password", "api_token", "X-Api-Key",
// "sessionToken". "key" counts only as the last word of a longer name: a bare
// "key" names a remote's key.
bool isCredentialName(QStringView name)
{
    static const QStringList kWords{
        QStringLiteral("password"),    QStringLiteral("passwords"),   QStringLiteral("passwd"),
        QStringLiteral("pwd"),         QStringLiteral("pass"),        QStringLiteral("passphrase"),
        QStringLiteral("psd"),         QStringLiteral("token"),       QStringLiteral("tokens"),
        QStringLiteral("secret"),      QStringLiteral("secrets"),     QStringLiteral("authorization"),
        QStringLiteral("auth"),        QStringLiteral("cookie"),      QStringLiteral("cookies"),
        QStringLiteral("credential"),  QStringLiteral("credentials"), QStringLiteral("pin")};
    // Endings of words written together ("userpassword", "pairtoken").
    static const QStringList kEndings{QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("passphrase"),
                                      QStringLiteral("token"), QStringLiteral("secret"), QStringLiteral("pwd")};
    // Most names hold none of these: they are not cut into words.
    static constexpr std::array<QLatin1StringView, 10> kHints{
        QLatin1StringView("pass"),   QLatin1StringView("pwd"),    QLatin1StringView("psd"),
        QLatin1StringView("token"),  QLatin1StringView("secret"), QLatin1StringView("auth"),
        QLatin1StringView("cookie"), QLatin1StringView("credential"), QLatin1StringView("pin"),
        QLatin1StringView("key")};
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
            return false;
    } else if (std::none_of(kHints.begin(), kHints.end(),
                            [name](QLatin1StringView hint) { return name.contains(hint, Qt::CaseInsensitive); })) {
        return false;
    }
    const Words words(name);
    if (words.words().isEmpty())
        return false;
    for (const QString &word : words.words() + words.runs()) {
        if (kWords.contains(word))
            return true;
        for (const QString &ending : kEndings)
            if (word.size() > ending.size() && word.endsWith(ending))
                return true;
    }
    const QString &last = words.words().last();
    if ((last == QLatin1String("key") || last == QLatin1String("keys")) && words.words().size() > 1)
        return true;
    const QString &lastRun = words.runs().last();
    return lastRun.size() > 3 && lastRun.endsWith(QLatin1String("key"));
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
            if (m_s[i] == u':' && startsAt(i, u"://")) {
                i = afterScheme(i);
            } else if (isNameChar(m_s[i])) {
                qsizetype end = i;
                while (end < m_n && isNameChar(m_s[end]))
                    ++end;
                i = afterName(i, end);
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
    static bool isNameChar(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
               || u == u'-' || u == u'.';
    }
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

    qsizetype afterName(qsizetype start, qsizetype end)
    {
        // <password>...</password>
        if (start > 0 && m_s[start - 1] == u'<' && end < m_n && m_s[end] == u'>') {
            if (!isCredentialName(QStringView(m_s + start, end - start)))
                return end;
            qsizetype close = end + 1;
            while (close < m_n && m_s[close] != u'<')
                ++close;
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
        const QStringView name(m_s + start, end - start);
        if (!isCredentialName(name))
            return end;
        const bool colon = m_s[k] == u':' || (encoded && m_s[k + 2].toLower() == u'a');
        k += separator;
        while (k < m_n && isSpace(m_s[k]))
            ++k;
        if (k >= m_n || isLineEnd(m_s[k]) || startsAt(k, u"***"))
            return k;
        const qsizetype valueEnd = endOfValue(k, encoded, closing > 0 ? nameQuoteBackslashes : 0,
                                              wholeLineValue(start, name, closing > 0 || encoded, colon));
        if (valueEnd < 0)
            return k;
        mask(k, valueEnd);
        return valueEnd;
    }

    // A header of credentials, or a name that opens its line as in a header
    // or YAML ("X-Api-Key: ...", "passphrase: ..."): its value is the rest of
    // the line.
    bool wholeLineValue(qsizetype start, QStringView name, bool quotedOrEncoded, bool colon) const
    {
        if (quotedOrEncoded)
            return false;
        const Words words(name);
        if (words.has(u"authorization") || words.has(u"cookie"))
            return true;
        if (!colon)
            return false;
        qsizetype i = start;
        while (i > 0 && (isSpace(m_s[i - 1]) || m_s[i - 1] == u'-'))
            --i;
        return i == 0 || isLineEnd(m_s[i - 1]);
    }

    // Where the value that starts at i ends; -1 for a value that is a word
    // saying what went wrong ("token: expired"), which stays.
    qsizetype endOfValue(qsizetype i, bool encoded, qsizetype level, bool wholeLine) const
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
        if (startsWithStatusWord(i))
            return -1;
        qsizetype j = i;
        if (wholeLine) {
            while (j < m_n && !isLineEnd(m_s[j]))
                ++j;
            return j;
        }
        while (j < m_n) {
            const QChar c = m_s[j];
            if (c.isSpace() || c == u'&' || c == u',' || c == u';' || c == u'}' || c == u']' || c == u'"'
                || c == u'\'' || c == u'<')
                break;
            if (encoded && c == u'%' && (startsAt(j, u"%26") || startsAt(j, u"%20") || startsAt(j, u"%2C")
                                         || startsAt(j, u"%3B") || startsAt(j, u"%22") || startsAt(j, u"%7D")))
                break;
            ++j;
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

    bool startsWithStatusWord(qsizetype i) const
    {
        static constexpr std::array<std::u16string_view, 16> kWords{
            u"denied",  u"rejected", u"forbidden", u"invalid", u"unauthorized", u"unauthorised", u"required", u"expired",
            u"missing", u"refused",  u"timed",     u"timeout", u"closed",       u"not",          u"none",     u"null"};
        for (const std::u16string_view word : kWords) {
            const qsizetype size = qsizetype(word.size());
            if (startsAt(i, QStringView(word.data(), size)) && (i + size == m_n || !m_s[i + size].isLetterOrNumber()))
                return true;
        }
        return false;
    }

    const QChar *m_s;
    qsizetype m_n;
    const QString &m_text;
    QString m_out;
    qsizetype m_copied = 0;
    bool m_masked = false;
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
