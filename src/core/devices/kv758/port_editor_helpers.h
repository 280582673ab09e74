#pragma once

// Editing rules shared by the port editors of the switch matrices (the
// KV-758, the KV-759 and the fabric switches): the alias pattern, the change
// marks of a row, the next free input id and the VLAN range a switch takes.
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::porteditor {

inline const QString kAlias = QStringLiteral("alias");
inline const QString kType = QStringLiteral("type");
inline const QString kInputId = QStringLiteral("inputID");

inline const QString kInput = QStringLiteral("Input");
inline const QString kOutput = QStringLiteral("Output");
inline const QString kSwitch = QStringLiteral("Switch");

// VLAN 1 means unrouted; 4095 is reserved by the switches.
inline constexpr int kMinVlan = 2;
inline constexpr int kMaxVlan = 4094;
inline bool vlanInRange(qint64 vlan)
{
    return vlan >= kMinVlan && vlan <= kMaxVlan;
}

// Empty, or letters, digits, "_" and "-" only (the text as typed).
bool aliasIsValid(const QString &text);
// Flags or unflags "alias" in a row's invalid fields; returns the validity.
bool validateAlias(QStringList &invalidFields, const QString &text);
// Adds the field to a row's changed fields once.
void markFieldChanged(QStringList &changedFields, const QString &field);
// The largest input id of the Input rows (a text that is not a number counts
// as 0, at least 1) plus 1. `types` and `inputIds` are per row.
int suggestedNextInputId(const QStringList &types, const QStringList &inputIds);
// A trimmed decimal text as a number; nothing when it is not one.
std::optional<qint64> decimalOf(const QString &text);

} // namespace kelzo::porteditor
