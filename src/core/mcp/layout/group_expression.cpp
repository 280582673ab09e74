/*
 * Turns a group member's index into a placeholder's value by way of one index mapping, and writes
 * values as payload text. The mapping's operation, brought to its canonical name, picks the
 * branch: a variable or list lookup, an offset, a multiplication, or an expression with the index
 * put in for the word "index". An expression is worked out on its own text: an operator and its
 * two operands are replaced by their result until one number is left. groupValueText and
 * readNumber therefore have to agree, as what the one writes the other reads again. Nothing is
 * kept between calls.
 */
#include "core/mcp/layout/group_expression.h"

#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/variable_manager.h"
#include "core/mcp/layout/group_rules.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/mcp_protocol.h"
#include "platform/kelzo_exception.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelzo {

namespace {

// 2^63: the first real past the largest 64-bit integer.
constexpr double kInt64Bound = 9223372036854775808.0;

// Tells whether a whole real can be cast to qint64, as a cast from outside the range is undefined.
// The lower bound belongs to the range and the upper one does not: -2^63 is a 64-bit integer, 2^63
// is not. NaN fails both comparisons and is refused too.
bool fitsInt64(double value)
{
    return value >= -kInt64Bound && value < kInt64Bound;
}

KelzoException notANumber(const QString &text)
{
    return KelzoException(QStringLiteral("not a number: \"%1\"").arg(text));
}

// The integer reading is tried first, so "7" stays an integer and "7.0" becomes a real. Empty
// text, as a missing operand leaves it, ends in the exception.
Json readNumber(const QString &text)
{
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return Json(qint64(whole));
    // These three spellings are the ones groupValueText writes, so that an expression such as
    // "1/0", whose whole text becomes "Infinity", can still be read back.
    if (text == QLatin1String("Infinity"))
        return Json(std::numeric_limits<double>::infinity());
    if (text == QLatin1String("-Infinity"))
        return Json(-std::numeric_limits<double>::infinity());
    if (text == QLatin1String("NaN"))
        return Json(std::numeric_limits<double>::quiet_NaN());
    // Only plain decimal notation: the locale reader would also take "inf".
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('e')
            && c != QLatin1Char('E'))
            throw notANumber(text);
    const double real = QLocale::c().toDouble(text, &ok);
    if (!ok)
        throw notANumber(text);
    return Json(real);
}

bool isOperandChar(QChar c)
{
    return c.isDigit() || c == QLatin1Char('.');
}

// A division works on reals even for two integers: 6/2 gives 3.0 and 7/2 gives 3.5. The other
// operators stay with integers while the result fits; 9223372036854775807+1 does not fit and is
// worked out again as a real.
Json arithmetic(const Json &left, const Json &right, QChar op)
{
    if (op == QLatin1Char('/'))
        return Json(left.get<double>() / right.get<double>());
    if (left.is_number_integer() && right.is_number_integer()) {
        const qint64 a = left.get<qint64>(), b = right.get<qint64>();
        qint64 out = 0;
        const bool overflow = op == QLatin1Char('*')   ? __builtin_mul_overflow(a, b, &out)
                              : op == QLatin1Char('+') ? __builtin_add_overflow(a, b, &out)
                                                       : __builtin_sub_overflow(a, b, &out);
        if (!overflow)
            return Json(out);
    }
    const double a = left.get<double>(), b = right.get<double>();
    return Json(op == QLatin1Char('*') ? a * b : op == QLatin1Char('+') ? a + b : a - b);
}

// The first of the two characters, or -1.
qsizetype firstOf(const QString &text, QChar a, QChar b)
{
    // Left to right order needs the nearer of the two: "8/2*3" divides first and gives 4.0*3 =
    // 12.0.
    const qsizetype i = text.indexOf(a), j = text.indexOf(b);
    if (i < 0)
        return j;
    return j < 0 ? i : std::min(i, j);
}

// Both operands are read before the text changes, because their spans are positions in the old
// text. With position 3 in "1+2*3" the span "2*3" is replaced and "1+6" is left.
void applyOperator(QString &text, qsizetype position)
{
    const GroupOperand left = groupExtractNumber(text, position, -1);
    const GroupOperand right = groupExtractNumber(text, position, +1);
    const Json result = arithmetic(left.value, right.value, text.at(position));
    text.replace(left.start, right.end - left.start, groupValueText(result));
}

McpToolException outOfRange(const Json &mapping)
{
    return McpToolException(QStringLiteral("kv2_execute_group_command: the index mapping of placeholder \"%1\" gives a value "
                                           "outside the 64-bit integer range")
                                .arg(layoutValueText(layoutValueAt(mapping, "placeholderName"))));
}

// The mapping's number under the key, none when absent; another kind fails.
std::optional<Json> mappingNumber(const Json &mapping, const char *key)
{
    const Json value = layoutValueAt(mapping, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw KelzoException(QStringLiteral("indexMapping %1 must be a number").arg(QLatin1String(key)));
    return value;
}

std::optional<QString> mappingText(const Json &mapping, const char *key)
{
    const Json value = layoutValueAt(mapping, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("indexMapping %1 must be a string").arg(QLatin1String(key)));
    return value.get<QString>();
}

// Starts from the index itself, which stays the value when no variable is named, the variable is
// unknown, its value is no list, or the index lies outside that list.
Json lookupValue(const Json &mapping, qint64 index, const GroupVariableEntry &variableEntry)
{
    Json value(index);
    if (const std::optional<QString> variableId = mappingText(mapping, "lookupVariableId")) {
        if (const Json *variable = variableEntry(*variableId)) {
            const Json list = layoutValueAt(*variable, "value");
            if (list.is_array() && index >= 0 && index < qint64(list.size()))
                value = list[size_t(index)];
        }
    }
    // The offset goes on before the multiplier, and both work on reals: a list entry 20 with
    // offset 5 and multiplier 2 gives (20 + 5) * 2 = 50.0. A text entry stays as it is, but an
    // offset or multiplier of the wrong kind throws even then.
    if (const std::optional<Json> offset = mappingNumber(mapping, "offset"); offset && value.is_number())
        value = Json(value.get<double>() + offset->get<double>());
    if (const std::optional<Json> multiplier = mappingNumber(mapping, "multiplier"); multiplier && value.is_number())
        value = Json(value.get<double>() * multiplier->get<double>());
    return value;
}

} // namespace

GroupOperand groupExtractNumber(const QString &text, qsizetype operatorPosition, int direction)
{
    GroupOperand operand;
    if (direction < 0) {
        qsizetype i = operatorPosition - 1;
        // Going left, a "-" belongs to the number when it opens the text or follows something
        // other than a digit or ")"; otherwise it is a subtraction and ends the operand. For the
        // "*" in "5-2*3" the operand is 2, in "5--2*3" it is -2.
        while (i >= 0) {
            const QChar c = text.at(i);
            if (isOperandChar(c))
                --i;
            else if (c == QLatin1Char('-') && (i == 0 || !(text.at(i - 1).isDigit() || text.at(i - 1) == QLatin1Char(')'))))
                --i;
            else
                break;
        }
        operand.start = i + 1;
        operand.end = operatorPosition;
    } else {
        // Going right, one leading "-" is taken as the sign, so "2*-3" reads -3 here.
        qsizetype j = operatorPosition + 1;
        if (j < text.size() && text.at(j) == QLatin1Char('-'))
            ++j;
        while (j < text.size() && isOperandChar(text.at(j)))
            ++j;
        operand.start = operatorPosition + 1;
        operand.end = j;
    }
    operand.value = readNumber(text.mid(operand.start, operand.end - operand.start));
    return operand;
}

Json groupEvaluateSimpleExpression(const QString &given)
{
    QString text = given;
    text.remove(QLatin1Char(' '));
    while (text.contains(QLatin1Char('('))) {
        // The last "(" opens an innermost bracket, so the text up to the next ")" has no further
        // opening one. "2*(3+4)" evaluates "3+4" by recursion and goes on as "2*7".
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        // A "(" that is not closed stays in the text, where no operand can take it in, and the
        // final reading then throws.
        if (close < 0)
            break;
        const Json inner = groupEvaluateSimpleExpression(text.mid(open + 1, close - open - 1));
        text.replace(open, close - open + 1, groupValueText(inner));
    }
    // The search starts afresh after each step, since the replacement moves everything to the
    // right of it.
    for (qsizetype op = firstOf(text, QLatin1Char('*'), QLatin1Char('/')); op >= 0;
         op = firstOf(text, QLatin1Char('*'), QLatin1Char('/')))
        applyOperator(text, op);
    // A "-" in first place is the sign of the whole, not an operator.
    auto additive = [&text] {
        const qsizetype plus = text.indexOf(QLatin1Char('+')), minus = text.indexOf(QLatin1Char('-'), 1);
        return plus < 0 ? minus : minus < 0 ? plus : std::min(plus, minus);
    };
    for (qsizetype op = additive(); op >= 0; op = additive())
        applyOperator(text, op);
    return readNumber(text);
}

Json groupApplyIndexMappingOperation(const Json &mapping, qint64 index, const Json &layout)
{
    // The pointer handed back points into the given layout and is used up before this call
    // returns. A layout that is no object or has no list of variables counts as having no entry,
    // which leaves a lookup at its index.
    return groupApplyIndexMappingOperation(mapping, index, [&layout](const QString &variableId) -> const Json * {
        const auto variables = layout.is_object() ? layout.find("variables") : layout.end();
        if (variables == layout.end() || !variables->is_array())
            return nullptr;
        for (const Json &variable : *variables)
            if (variable.is_object() && layoutValueAt(variable, "id") == Json(variableId))
                return &variable;
        return nullptr;
    });
}

Json groupApplyIndexMappingOperation(const Json &mapping, qint64 index, const GroupVariableEntry &variableEntry)
{
    // The name is made canonical here as well, so a stored "MULTIPLIER" still reaches the multiply
    // branch. An operation with no branch gives the index back, as do an absent offset, multiplier
    // or expression.
    const QString operation = layoutCanonicalIndexOperationType(layoutValueAt(mapping, "operationType"));
    if (operation == QLatin1String("lookup"))
        return lookupValue(mapping, index, variableEntry);
    if (operation == QLatin1String("offset")) {
        const std::optional<Json> offset = mappingNumber(mapping, "offset");
        if (!offset)
            return Json(index);
        qint64 out = 0;
        if (offset->is_number_integer()) {
            if (__builtin_add_overflow(index, offset->get<qint64>(), &out))
                throw outOfRange(mapping);
            return Json(out);
        }
        // The offset is cut toward zero before the addition: index 3 gives 4 with offset 1.9 and 2
        // with -1.9. The range test has to come before the cast.
        const double whole = std::trunc(offset->get<double>());
        if (!fitsInt64(whole) || __builtin_add_overflow(index, qint64(whole), &out))
            throw outOfRange(mapping);
        return Json(out);
    }
    if (operation == QLatin1String("multiply")) {
        const std::optional<Json> multiplier = mappingNumber(mapping, "multiplier");
        if (!multiplier)
            return Json(index);
        qint64 out = 0;
        if (multiplier->is_number_integer()) {
            if (__builtin_mul_overflow(index, multiplier->get<qint64>(), &out))
                throw outOfRange(mapping);
            return Json(out);
        }
        // Here the product is cut and not the multiplier: 3 * 1.5 = 4.5 gives 4, where cutting the
        // multiplier first would give 3.
        const double product = std::trunc(double(index) * multiplier->get<double>());
        if (!fitsInt64(product))
            throw outOfRange(mapping);
        return Json(qint64(product));
    }
    if (operation == QLatin1String("listLookup")) {
        // A list entry is picked as a tap picks it.
        layout::IndexMapping list;
        list.operationType = layout::IndexOperationType::listLookup;
        list.listValues = mappingText(mapping, "listValues");
        return layout::CommandTemplateResolver().applyIndexOperation(index, list);
    }
    if (operation == QLatin1String("expression")) {
        const std::optional<QString> expression = mappingText(mapping, "expression");
        if (!expression)
            return Json(index);
        QString text = *expression;
        // With index 3, "index*2+1" becomes "3*2+1" and gives 7.
        text.replace(QStringLiteral("index"), QString::number(index));
        try {
            return groupEvaluateSimpleExpression(text);
        } catch (const std::exception &) {
            // Text that cannot be evaluated falls back to the index. An expression field that is
            // not a text has thrown before the try and reaches the caller.
            return Json(index);
        }
    }
    return Json(index);
}

QString groupValueText(const Json &value)
{
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    // The ".0" on a whole real also keeps it a real inside an expression: "3.0" does not read as
    // an integer, so the steps after a division go on in reals.
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (std::isnan(real))
            return QStringLiteral("NaN");
        if (std::isinf(real))
            return real > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        // Whole reals below 1e21 in plain digits, as the payloads always
        // showed them (2.0, 36893488147419103232.0).
        if (std::trunc(real) == real && std::fabs(real) < 1e21)
            return QString::number(real, 'f', 0) + QStringLiteral(".0");
        return QString::number(real, 'g', QLocale::FloatingPointShortest);
    }
    return layoutValueText(value);
}

} // namespace kelzo
