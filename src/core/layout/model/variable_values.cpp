/*
 * Turns loosely typed JSON into the form a variable's type asks for, and finds which option of a
 * list control a value stands for. Coercion falls back to a plain default for unreadable input.
 * Both matchers compare by number where both sides read as numbers.
 */
#include "core/layout/model/variable_values.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

// Two integers compare as qint64, since a double merges neighbours above 2^53; any other pair
// compares as doubles, so 1 equals 1.0.
bool numbersEqual(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return a.get<qint64>() == b.get<qint64>();
    return a.get<double>() == b.get<double>();
}

Json coerceUnchecked(VariableType type, const Json &value)
{
    switch (type) {
    case VariableType::string:
        return value.is_null() ? Json("") : Json(valueText(value));
    case VariableType::number:
        if (value.is_number())
            return value;
        if (value.is_string()) {
            // Text that is no number becomes 0, the same as null or a list.
            const Json number = numberFromText(textOf(value));
            return number.is_null() ? Json(0) : number;
        }
        return Json(0);
    case VariableType::boolean:
        if (value.is_boolean())
            return value;
        if (value.is_string()) {
            // The text isn't trimmed: "TRUE" and "1" are true, " true" and "yes" are false.
            const QString text = textOf(value);
            return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
        }
        if (value.is_number())
            return value.get<double>() != 0.0;
        return false;
    case VariableType::list:
        if (value.is_array())
            return value;
        if (value.is_string())
            return splitListText(textOf(value));
        // A single value becomes a one-item list; null gives one empty text, not an empty list.
        return Json::array({value.is_null() ? std::string() : valueText(value).toStdString()});
    }
    return value;
}

} // namespace

Json splitListText(const QString &text)
{
    // "a, ,b" gives "a", "" and "b"; an empty text gives one empty item.
    Json list = Json::array();
    for (const QString &item : text.split(QLatin1Char(',')))
        list.push_back(item.trimmed());
    return list;
}

Json coerceValueForVariableType(VariableType type, const Json &value)
{
    try {
        return coerceUnchecked(type, value);
    } catch (const std::exception &) {
        // A conversion that throws hands the value back as it came, so the result can be of
        // another type.
        return value;
    }
}

std::optional<QString> matchVariableValueToOptionString(const std::optional<QString> &valueText,
                                                        const QStringList &options, VariableType type)
{
    if (!valueText)
        return std::nullopt;
    // Exact text goes first: with options "5.0" and "5", "5" picks "5". With "5.0" alone, the
    // number match returns the option's own spelling, "5.0".
    if (options.contains(*valueText))
        return valueText;
    if (type != VariableType::number)
        return std::nullopt;
    const Json wanted = numberFromText(*valueText);
    if (wanted.is_null())
        return std::nullopt;
    for (const QString &option : options) {
        const Json number = numberFromText(option);
        if (!number.is_null() && numbersEqual(number, wanted))
            return option;
    }
    return std::nullopt;
}

bool variableValueMatchesString(const Json &value, const QString &optionText, VariableType type)
{
    if (value.is_null() || optionText.isEmpty())
        return false;
    if (type == VariableType::number) {
        const Json q = numberFromText(optionText);
        if (!q.is_null()) {
            if (value.is_number())
                return numbersEqual(value, q);
            const Json r = numberFromText(valueText(value));
            if (!r.is_null())
                return numbersEqual(r, q);
        }
    }
    // Also reached for a number variable when either side is no number.
    return valueText(value) == optionText;
}

int matchVariableValueToOptionIndex(const Json &value, const QStringList &options, VariableType type)
{
    if (value.is_null())
        return -1;
    for (int i = 0; i < options.size(); ++i)
        if (variableValueMatchesString(value, options.at(i), type))
            return i;
    return -1;
}

} // namespace kelzo::layout
