#pragma once

// A test of a variable's current value that guards one macro step.
#include "core/common/json.h"

#include <QString>

namespace kelzo::layout {

enum class ConditionOperator { equals, notEquals, greaterThan, lessThan, greaterThanOrEqual, lessThanOrEqual, contains };

QString conditionOperatorName(ConditionOperator value);

class MacroCondition
{
public:
    QString variableId;
    ConditionOperator op = ConditionOperator::equals;
    Json value;

    static MacroCondition fromJson(const Json &object);
    Json toJson() const;
    bool evaluate(const Json &current) const;
    bool operator==(const MacroCondition &other) const = default;
};

} // namespace kelzo::layout
