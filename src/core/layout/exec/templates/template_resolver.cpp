/*
 * Fills templates by text replacement and evaluates the small arithmetic that index placeholders
 * may hold. resolveTemplate turns a mapping into a JSON value with applyIndexOperation and into
 * text with templateValueText, and leaves layout variables to the last step. The evaluator works
 * on the expression text itself: it computes one operator, writes the result back over its
 * operands and repeats until a single number is left. Integers stay exact while they fit 64 bits.
 * Malformed expressions throw, and the expression operation answers that with the plain index.
 */
#include "core/layout/exec/templates/template_resolver.h"

#include "core/layout/exec/templates/variable_references.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_manager.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kelzo::layout {

namespace {

// A number of the expression evaluator: integers stay apart from reals.
struct Number
{
    // Tells which of the two fields below holds the value; the other stays 0.
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
    double asReal() const { return isInteger ? double(integer) : real; }
};

// Keeps infinities and NaN out of the expression text, so "1/0" throws here.
Number fromReal(double value)
{
    if (!std::isfinite(value))
        throw LayoutFormatError(QStringLiteral("Non-finite expression result"));
    return Number{false, 0, value};
}

// The text goes back into the expression and is parsed again, so the kind of number must survive:
// 6/2 is written as "3.0" and stays a real.
QString numberText(const Number &n)
{
    return n.isInteger ? QString::number(n.integer) : valueText(Json(n.real));
}

// The dot alone decides the kind: "4" is an integer, "4.0" a real. A leading plus is refused,
// although Qt's own conversions accept it, and so is an integer beyond 64 bits.
Number parseNumber(const QString &text)
{
    bool ok = false;
    if (!text.contains(QLatin1Char('.'))) {
        const qint64 value = text.toLongLong(&ok);
        if (ok && !text.startsWith(QLatin1Char('+')))
            return Number{true, value, 0};
        throw LayoutFormatError(QStringLiteral("Invalid number \"%1\"").arg(text));
    }
    const double value = text.toDouble(&ok);
    if (!ok || text.startsWith(QLatin1Char('+')) || text == QLatin1String("-."))
        throw LayoutFormatError(QStringLiteral("Invalid number \"%1\"").arg(text));
    return Number{false, 0, value};
}

bool isNumberChar(QChar c) { return c.isDigit() || c == QLatin1Char('.'); }

struct Operand
{
    // The number with its range in the text, end exclusive, so that the caller can write a result
    // over it.
    Number value;
    qsizetype start = 0;
    qsizetype end = 0;
};

// The operand left (direction -1) or right (+1) of the operator at position.
Operand extractNumber(const QString &text, qsizetype position, int direction)
{
    qsizetype start = position;
    qsizetype end = position;
    if (direction < 0) {
        end = position;
        start = position;
        while (start > 0) {
            const QChar c = text.at(start - 1);
            if (isNumberChar(c)) {
                --start;
                continue;
            }
            if (c == QLatin1Char('-')) {
                const qsizetype at = start - 1;
                // A minus is a sign at the start of the text or after another operator, and a
                // subtraction after a digit or ")". For the "*" in "2--3*4" the left operand is
                // -3; in "2-3*4" it is 3.
                const bool sign = at == 0 || (!text.at(at - 1).isDigit() && text.at(at - 1) != QLatin1Char(')'));
                if (sign)
                    start = at;
            }
            break;
        }
    } else {
        start = position + 1;
        end = start;
        // One leading minus belongs to the right operand, so "2*-3" multiplies by -3.
        if (end < text.size() && text.at(end) == QLatin1Char('-'))
            ++end;
        while (end < text.size() && isNumberChar(text.at(end)))
            ++end;
    }
    const QString operand = text.mid(start, end - start);
    // Reached by text such as "*3" or "4+", where one side of the operator is missing.
    if (operand.isEmpty() || operand == QLatin1String("-"))
        throw LayoutFormatError(QStringLiteral("Operator without operand"));
    return Operand{parseNumber(operand), start, end};
}

Number combine(QChar op, const Number &a, const Number &b)
{
    // Division gives a real even for two integers; evaluateSimpleExpression turns a whole result
    // back into an integer at the end.
    if (op == QLatin1Char('/'))
        return fromReal(a.asReal() / b.asReal());
    if (a.isInteger && b.isInteger) {
        qint64 result = 0;
        const bool overflow = op == QLatin1Char('*')   ? __builtin_mul_overflow(a.integer, b.integer, &result)
                              : op == QLatin1Char('+') ? __builtin_add_overflow(a.integer, b.integer, &result)
                                                       : __builtin_sub_overflow(a.integer, b.integer, &result);
        // On overflow the integers are not wrapped: the operation is done again in reals below, at
        // the cost of exactness.
        if (!overflow)
            return Number{true, result, 0};
    }
    const double x = a.asReal();
    const double y = b.asReal();
    return fromReal(op == QLatin1Char('*') ? x * y : op == QLatin1Char('+') ? x + y : x - y);
}

// The earlier position of the two characters, or -1 when neither occurs. fromB lets the caller
// skip a minus that is the sign of the first number.
qsizetype firstOf(const QString &text, QChar a, QChar b, qsizetype fromB = 0)
{
    const qsizetype i = text.indexOf(a);
    const qsizetype j = text.indexOf(b, fromB);
    if (i < 0)
        return j;
    if (j < 0)
        return i;
    return std::min(i, j);
}

Number evaluate(QString text)
{
    text.remove(QLatin1Char(' '));
    while (text.contains(QLatin1Char('('))) {
        // The last "(" has no other after it, so the next ")" is its partner. In "2*(3+4)" they
        // are at 2 and 6, the inner text gives 7 and the expression becomes "2*7".
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        // An unmatched "(" stays in the text and makes the number parsing below throw.
        if (close < 0)
            break;
        const Number inner = evaluate(text.mid(open + 1, close - open - 1));
        text.replace(open, close - open + 1, numberText(inner));
    }
    // Products and quotients go first, leftmost first, so "8/4*2" is 4 and not 1.
    while (text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('/'))) {
        const qsizetype at = firstOf(text, QLatin1Char('*'), QLatin1Char('/'));
        const Operand left = extractNumber(text, at, -1);
        const Operand right = extractNumber(text, at, +1);
        const Number result = combine(text.at(at), left.value, right.value);
        text.replace(left.start, right.end - left.start, numberText(result));
    }
    // The search for a minus starts at 1, because one at 0 is a sign. "7-10" becomes "-3", which
    // has no operator left, and the loop ends.
    while (text.contains(QLatin1Char('+')) || text.indexOf(QLatin1Char('-'), 1) >= 1) {
        const qsizetype at = firstOf(text, QLatin1Char('+'), QLatin1Char('-'), 1);
        const Operand left = extractNumber(text, at, -1);
        const Operand right = extractNumber(text, at, +1);
        const Number result = combine(text.at(at), left.value, right.value);
        text.replace(left.start, right.end - left.start, numberText(result));
    }
    return parseNumber(text);
}

} // namespace

// Containers are written recursively and their texts carry no quotes: an object with k holding the
// list 1, "a" gives "{k: [1, a]}".
QString templateValueText(const Json &value)
{
    if (value.is_object()) {
        QStringList pairs;
        for (auto it = value.begin(); it != value.end(); ++it)
            pairs << QString::fromStdString(it.key()) + QStringLiteral(": ") + templateValueText(it.value());
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList items;
        for (const Json &item : value)
            items << templateValueText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return valueText(value);
}

Json CommandTemplateResolver::normalizeIndexResult(double value)
{
    // The bound lies just under the largest qint64, so the conversion cannot overflow. 3.0 becomes
    // 3, while 2.5 stays a real.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.2e18)
        return Json(qint64(value));
    return Json(value);
}

Json CommandTemplateResolver::evaluateSimpleExpression(const QString &expression)
{
    // Layout text may come from a peer or an agent and is evaluated once per
    // member: long or deeply nested text is refused before any work.
    if (expression.size() > kMaxExpressionLength)
        throw LayoutFormatError(QStringLiteral("Expression too long"));
    // Counts the parentheses open at this point: sixteen nested ones pass, the seventeenth throws.
    int depth = 0;
    for (const QChar c : expression) {
        if (c == QLatin1Char('(') && ++depth > kMaxExpressionDepth)
            throw LayoutFormatError(QStringLiteral("Expression nested too deeply"));
        if (c == QLatin1Char(')'))
            --depth;
    }
    const Number n = evaluate(expression);
    return n.isInteger ? Json(n.integer) : normalizeIndexResult(n.real);
}

// A mapping that lacks the parameter its operation needs gives the index unchanged.
Json CommandTemplateResolver::applyIndexOperation(qint64 index, const IndexMapping &mapping) const
{
    switch (mapping.operationType) {
    case IndexOperationType::direct:
        return Json(index);
    case IndexOperationType::lookup: {
        Json result(index);
        if (mapping.lookupVariableId && m_variables) {
            const auto variable = m_variables->getVariable(*mapping.lookupVariableId);
            // An unknown variable, one that is no list, or an index outside the list leaves the
            // index itself as the result.
            if (variable && variable->type == VariableType::list && variable->value().is_array()) {
                const Json &list = variable->value();
                if (index >= 0 && index < qint64(list.size()))
                    result = list[size_t(index)];
            }
        }
        // The offset is added before the multiplier applies, both in reals: element 3 with offset
        // 1 and multiplier 2 gives 8.0. A text element passes through untouched.
        if (mapping.offset && result.is_number())
            result = Json(result.get<double>() + *mapping.offset);
        if (mapping.multiplier && result.is_number())
            result = Json(result.get<double>() * *mapping.multiplier);
        return result;
    }
    case IndexOperationType::offset:
        if (!mapping.offset)
            return Json(index);
        // The offset loses its fraction towards zero before it is added, so 1.9 adds 1 and -1.9
        // subtracts 1.
        return Json(index + qint64(std::trunc(*mapping.offset)));
    case IndexOperationType::multiply:
        if (!mapping.multiplier)
            return Json(index);
        // Here the product is cut, not the factor: index 3 times 1.5 is 4.5 and gives 4.
        return Json(qint64(std::trunc(double(index) * *mapping.multiplier)));
    case IndexOperationType::expression: {
        if (!mapping.expression)
            return Json(index);
        QString text = *mapping.expression;
        // Whole words only: with index 7, "index*2" becomes "7*2", while "index2" stays as it is.
        text.replace(QRegularExpression(QStringLiteral("\\bindex\\b")), QString::number(index));
        try {
            return evaluateSimpleExpression(text);
        } catch (const std::exception &) {
            // A bad expression falls back to the index, so the rest of the template is still
            // filled.
            return Json(index);
        }
    }
    case IndexOperationType::listLookup: {
        if (!mapping.listValues || mapping.listValues->isEmpty())
            return Json(index);
        const QStringList items = mapping.listValues->split(QLatin1Char('|'));
        // Positions count from zero: "a|b|c" with index 1 gives "b". Past either end the result is
        // an empty text, not the index.
        if (index >= 0 && index < items.size())
            return Json(items.at(index));
        return Json(QString());
    }
    }
    return Json(index);
}

QString CommandTemplateResolver::resolveLayoutVariables(const QString &text) const
{
    if (!m_variables || !text.contains(QLatin1String("{{var:")))
        return text;
    return replaceVariableReferences(text, [this](const QString &name, const QString &reference) {
        const QString id = name.trimmed();
        // A blank name keeps its form in the text, whereas an unknown or null variable is replaced
        // by nothing.
        if (id.isEmpty())
            return reference;
        const auto variable = m_variables->getVariable(id);
        return variable && !variable->value().is_null() ? templateValueText(variable->value()) : QString();
    });
}

QString CommandTemplateResolver::resolveTemplate(const QList<IndexMapping> &mappings, const QString &templateText,
                                                 const Json &customValueMappings,
                                                 const std::optional<ComponentIndexValues> &componentIndexValues) const
{
    if (!templateText.contains(QLatin1String("{{")))
        return templateText;
    QString text = templateText;
    for (const IndexMapping &mapping : mappings) {
        const QString token = QStringLiteral("{{") + mapping.placeholderName + QStringLiteral("}}");
        if (!text.contains(token))
            continue;
        const bool hasKey = componentIndexValues && componentIndexValues->contains(mapping.indexName);
        // An own value of 0 counts as not set, and the placeholder stays. A 0 that comes from
        // componentIndexValues is used.
        if (!hasKey && mapping.indexValue == 0) {
            qInfo().noquote() << QStringLiteral("CommandTemplateResolver: no value for indexName \"%1\" (placeholder "
                                                "\"%2\"). Leaving placeholder unreplaced.")
                                     .arg(mapping.indexName, mapping.placeholderName);
            continue;
        }
        const qint64 index = hasKey ? componentIndexValues->value(mapping.indexName) : mapping.indexValue;
        text.replace(token, templateValueText(applyIndexOperation(index, mapping)));
    }
    if (customValueMappings.is_object()) {
        // Each entry works on the text the one before it left: with a holding "{{b}}" and b
        // holding 1, in that order, "{{a}}" ends as "1".
        for (auto it = customValueMappings.begin(); it != customValueMappings.end(); ++it)
            text.replace(QStringLiteral("{{") + QString::fromStdString(it.key()) + QStringLiteral("}}"),
                         templateValueText(it.value()));
    }
    return resolveLayoutVariables(text);
}

} // namespace kelzo::layout
