#pragma once

// Editing rules of the port editor of the switch matrices: the alias
// pattern, the change marks of a row and the next free input id.
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/matrix/port_list.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::vlanswitch {

inline const QString kAlias = QStringLiteral("alias");
inline const QString kType = QStringLiteral("type");
inline const QString kInputId = QStringLiteral("inputID");

inline const QString kInput = QStringLiteral("Input");
inline const QString kOutput = QStringLiteral("Output");
inline const QString kSwitch = QStringLiteral("Switch");
inline const QString kTrunk = QStringLiteral("Trunk");
// A role the switch named that the program does not know.
inline const QString kUnknown = QStringLiteral("Unknown");

// The type a row shows for a port's role, and back; a management port is a
// plain switch port.
QString typeOfRole(PortRole role);
PortRole roleOfType(const QString &type);

// Empty, or letters, digits, "_" and "-" only (the text as typed).
bool aliasIsValid(const QString &text);
// Flags or unflags "alias" in a row's invalid fields.
void flagName(QStringList &invalidFields, bool valid);
// Adds the field to a row's changed fields once.
void markFieldChanged(QStringList &changedFields, const QString &field);
// The largest input id of the Input rows (a text that is not a number counts
// as 0, at least 1) plus 1. `types` and `inputIds` are per row.
int suggestedNextInputId(const QStringList &types, const QStringList &inputIds);
// A trimmed decimal text as a number; nothing when it is not one.
std::optional<qint64> decimalOf(const QString &text);

} // namespace kelzo::vlanswitch
