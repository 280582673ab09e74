#include "core/layout/model/macro_condition.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

const char *const operatorNames[] = {"equals",   "notEquals",          "greaterThan",    "lessThan",
                                     "greaterThanOrEqual", "lessThanOrEqual", "contains"};

bool numberEqualsText(const Json &number, const Json &text)
{
    const Json parsed = numberFromText(textOf(text));
    if (parsed.is_null())
        return false;
    return parsed == number;
}

bool looselyEqual(const Json &a, const Json &b)
{
    if (a == b)
        return true;
    if (a.is_number() && b.is_string())
        return numberEqualsText(a, b);
    if (b.is_number() && a.is_string())
        return numberEqualsText(b, a);
    return false;
}

} // namespace

QString conditionOperatorName(ConditionOperator value)
{
    return QString::fromLatin1(operatorNames[int(value)]);
}

MacroCondition MacroCondition::fromJson(const Json &object)
{
    MacroCondition condition;
    condition.variableId = requireText(object, "variableId");
    const QString op = requireText(object, "operator");
    for (int i = 0; i < int(std::size(operatorNames)); ++i)
        if (op == QLatin1String(operatorNames[i]))
            condition.op = ConditionOperator(i);
    condition.value = jsonMember(object, "value");
    return condition;
}

Json MacroCondition::toJson() const
{
    Json object = Json::object();
    object["variableId"] = variableId;
    object["operator"] = conditionOperatorName(op);
    object["value"] = value;
    return object;
}

bool MacroCondition::evaluate(const Json &current) const
{
    try {
        switch (op) {
        case ConditionOperator::equals:
            return looselyEqual(current, value);
        case ConditionOperator::notEquals:
            return !looselyEqual(current, value);
        case ConditionOperator::contains:
            return current.is_string() && value.is_string() && textOf(current).contains(textOf(value));
        default:
            break;
        }
        if (!current.is_number() || !value.is_number())
            return false;
        // Integers compare exactly; with a decimal on either side as reals.
        const bool integers = current.is_number_integer() && value.is_number_integer();
        const auto compare = [&](auto a, auto b) {
            switch (op) {
            case ConditionOperator::greaterThan:
                return a > b;
            case ConditionOperator::lessThan:
                return a < b;
            case ConditionOperator::greaterThanOrEqual:
                return a >= b;
            default:
                return a <= b;
            }
        };
        return integers ? compare(current.get<qint64>(), value.get<qint64>())
                        : compare(current.get<double>(), value.get<double>());
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace kelzo::layout
