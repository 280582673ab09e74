#include "core/devices/kv758/port_editor_helpers.h"

#include <QRegularExpression>
#include <algorithm>

namespace kelzo::porteditor {

bool aliasIsValid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_\\-]+$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

bool validateAlias(QStringList &invalidFields, const QString &text)
{
    const bool valid = aliasIsValid(text);
    if (valid)
        invalidFields.removeAll(kAlias);
    else if (!invalidFields.contains(kAlias))
        invalidFields.append(kAlias);
    return valid;
}

void markFieldChanged(QStringList &changedFields, const QString &field)
{
    if (!changedFields.contains(field))
        changedFields.append(field);
}

std::optional<qint64> decimalOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int suggestedNextInputId(const QStringList &types, const QStringList &inputIds)
{
    qint64 highest = 1;
    for (qsizetype i = 0; i < types.size() && i < inputIds.size(); ++i)
        if (types.at(i) == kInput)
            highest = std::max(highest, decimalOf(inputIds.at(i)).value_or(0));
    return int(std::min<qint64>(highest, kMaxVlan)) + 1;
}

} // namespace kelzo::porteditor
