#include "core/common/log.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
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

// Whether the line holds one of the words, in any letter case. An ASCII line
// (nearly every one) is lowered once into bytes and searched for each word,
// far quicker than as many case-blind searches of the text.
template <size_t N>
bool holdsAnyWord(const QString &line, const std::array<QLatin1StringView, N> &words)
{
    QByteArray lowered(line.size(), Qt::Uninitialized);
    char *out = lowered.data();
    for (const QChar c : line) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            return std::any_of(words.begin(), words.end(), [&line](QLatin1StringView word) {
                return line.contains(word, Qt::CaseInsensitive);
            });
        }
        *out++ = char(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
    const QByteArrayView text(lowered);
    return std::any_of(words.begin(), words.end(),
                       [&text](QLatin1StringView word) { return text.contains(QByteArrayView(word.data(), word.size())); });
}

} // namespace

void installLogHandler()
{
    qInstallMessageHandler(handler);
}

QString redactSecrets(const QString &line)
{
    static const QRegularExpression header(
        QStringLiteral("(?<![A-Za-z])((?:proxy-)?authorization|set-cookie|cookie|x-kelzo-sync-token)(\\s*[:=]\\s*)[^\\r\\n]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://)[^/@\\s:]*:[^/@\\s]*@"));
    // A credential word anywhere in a name ("api_token", "userPassword"),
    // then ":" or "=": what follows is a value, quoted or not, even where the
    // line reads as prose. Lines of this program never put words there.
    static const QRegularExpression keyValue(
        QStringLiteral("((?:password|passwd|psd|pwd|token|secret|client_?key|pair_?token)[\"']?\\s*[:=]\\s*)"
                       "(\"(?:[^\"\\\\]|\\\\.)*\"?|'[^']*'?|[^\\s&,;}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Most lines name none of these: they skip the three searches.
    static constexpr std::array<QLatin1StringView, 8> kHints{
        QLatin1StringView("authorization"), QLatin1StringView("cookie"), QLatin1StringView("token"),
        QLatin1StringView("pass"), QLatin1StringView("psd"), QLatin1StringView("pwd"), QLatin1StringView("secret"),
        QLatin1StringView("client")};
    const bool hinted = holdsAnyWord(line, kHints);
    const bool withUserInfo = line.contains(u'@') && line.contains(QLatin1StringView("://"));
    if (!hinted && !withUserInfo)
        return line;
    QString out = line;
    out.replace(header, QStringLiteral("\\1\\2***"));
    out.replace(userInfo, QStringLiteral("\\1***@"));
    out.replace(keyValue, QStringLiteral("\\1***"));
    return out;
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
