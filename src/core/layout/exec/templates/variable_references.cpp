/*
 * Builds a new string from the stretches between the matches and the callback's answers. Matching
 * runs on the original text, so a form inside an answer is not expanded.
 */
#include "core/layout/exec/templates/variable_references.h"

#include <QRegularExpression>

namespace kelzo::layout {

QString replaceVariableReferences(const QString &text,
                                  const std::function<QString(const QString &name, const QString &reference)> &replacement)
{
    static const QRegularExpression pattern(QStringLiteral("\\{\\{var:([^}]+)\\}\\}"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replacement(match.captured(1), match.captured(0));
        last = match.capturedEnd();
    }
    // The rest after the last match, or the whole text when there was none.
    out += QStringView(text).mid(last);
    return out;
}

} // namespace kelzo::layout
