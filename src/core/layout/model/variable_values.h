#pragma once

// Coercion of values to a variable's type and matching of variable values
// against the option texts of list controls.
#include "core/common/json.h"
#include "core/layout/model/layout_variable.h"

#include <QStringList>
#include <optional>

namespace kelzo::layout {

// Comma-separated items, each trimmed; empty items stay.
Json splitListText(const QString &text);

Json coerceValueForVariableType(VariableType type, const Json &value);
std::optional<QString> matchVariableValueToOptionString(const std::optional<QString> &valueText,
                                                        const QStringList &options, VariableType type);
bool variableValueMatchesString(const Json &value, const QString &optionText, VariableType type);
int matchVariableValueToOptionIndex(const Json &value, const QStringList &options, VariableType type);

} // namespace kelzo::layout
