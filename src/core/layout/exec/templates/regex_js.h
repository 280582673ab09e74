#pragma once

// Regular expressions that users, peers and agents write, with the
// JavaScript meaning of their syntax (no flags): "." stops at line ends, "$"
// is the end of the text, "\s" includes the Unicode blanks, "[^]" is any
// character, "\uXXXX" escapes. Matching runs under the engine's step budget,
// so a pathological pattern fails quickly instead of holding the event loop.
#include "platform/kelzo_exception.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace kelzo::layout {

class RegexError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

class JsRegExp
{
public:
    explicit JsRegExp(const QString &source);

    bool isValid() const { return m_re.isValid(); }
    QString errorString() const { return m_re.errorString(); }
    int captureCount() const { return m_re.captureCount(); }
    QString source() const { return m_source; }

    // The groups of the first match at or after offset (group 0 first; a
    // group that took no part is none), or none when nothing matches.
    // Throws RegexError for an invalid pattern or one that exceeds the budget.
    std::optional<QList<std::optional<QString>>> exec(const QString &text, qsizetype offset = 0) const;

    // The same pattern in the syntax of the matching engine.
    static QString translate(const QString &source);

private:
    QString m_source;
    QRegularExpression m_re;
};

} // namespace kelzo::layout
