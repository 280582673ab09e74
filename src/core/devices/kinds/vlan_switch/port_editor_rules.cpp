#include "core/devices/kinds/vlan_switch/port_editor_rules.h"

#include <QRegularExpression>
#include <algorithm>

namespace kelzo::vlanswitch {

QString typeOfRole(PortRole role)
{
    switch (role) {
    case PortRole::input: return kInput;
    case PortRole::output: return kOutput;
    case PortRole::trunk: return kTrunk;
    case PortRole::management: break;
    }
    return kSwitch;
}

PortRole roleOfType(const QString &type)
{
    if (type == kInput)
        return PortRole::input;
    if (type == kOutput)
        return PortRole::output;
    if (type == kTrunk)
        return PortRole::trunk;
    return PortRole::management;
}

bool aliasIsValid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_\\-]+$"));
    return text.isEmpty() || pattern.match(text).hasMatch();
}

void flagName(QStringList &invalidFields, bool valid)
{
    if (valid)
        invalidFields.removeAll(kAlias);
    else if (!invalidFields.contains(kAlias))
        invalidFields.append(kAlias);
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

} // namespace kelzo::vlanswitch
