#pragma once

#include <QString>
#include <QStringList>

namespace kelzo {

// "A", "A and B", "A, B and C", with the word given for the last join.
inline QString listInWords(QStringList items, const QString &lastJoin)
{
    if (items.size() < 2)
        return items.join(QString());
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + u' ' + lastJoin + u' ' + last;
}

} // namespace kelzo
