#pragma once

// How a button group member's index becomes a placeholder's value: the
// group's index mapping operations with their small arithmetic expressions,
// as the group command tool resolves them on the stored layout.
#include "core/common/json.h"

#include <QString>
#include <functional>

namespace kelzo {

// The operand beside an operator: its text span [start, end) and its value
// (an integer when it reads as one, else a real).
struct GroupOperand {
    qsizetype start = 0;
    qsizetype end = 0;
    Json value;
};

// direction -1 reads the operand left of the operator, +1 the one right of
// it. Throws KelzoException when the operand does not read as a number.
GroupOperand groupExtractNumber(const QString &text, qsizetype operatorPosition, int direction);
// Brackets, then * and /, then + and -, left to right; an integer step that
// overflows goes on as a real, a division always gives a real. Throws
// KelzoException for text it cannot read.
Json groupEvaluateSimpleExpression(const QString &text);
// The value of the mapping's placeholder for that index (integer, real or
// text). An offset or multiply result outside the 64-bit range is refused
// (McpToolException naming the placeholder); a mapping field of the wrong
// kind throws KelzoException.
Json groupApplyIndexMappingOperation(const Json &mapping, qint64 index, const Json &layout);
// The same, with the layout's variable entry of an id (null when it has none)
// given by the caller.
using GroupVariableEntry = std::function<const Json *(const QString &variableId)>;
Json groupApplyIndexMappingOperation(const Json &mapping, qint64 index, const GroupVariableEntry &variableEntry);
// The value as it is written into a payload: digits, a real with at least one
// digit after the point (2.0), Infinity or NaN, a text unchanged.
QString groupValueText(const Json &value);

} // namespace kelzo
