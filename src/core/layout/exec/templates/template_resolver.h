#pragma once

// Fills the double-brace placeholders of a command template: a button
// group's index placeholders, then custom values, then "{{var:<id>}}" forms
// from the layout's variables. Whatever one step inserts is seen by the next.
#include "core/common/json.h"
#include "core/layout/model/button_group.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

namespace kelzo::layout {

class VariableManager;

using ComponentIndexValues = QHash<QString, qint64>;

class CommandTemplateResolver
{
public:
    explicit CommandTemplateResolver(VariableManager *variables = nullptr) : m_variables(variables) {}

    // customValueMappings is a JSON object (keys in their order); without
    // componentIndexValues only the mappings' own values are used.
    QString resolveTemplate(const QList<IndexMapping> &mappings, const QString &templateText,
                            const Json &customValueMappings = Json::object(),
                            const std::optional<ComponentIndexValues> &componentIndexValues = std::nullopt) const;

    // The value of one index placeholder: an integer, a real or a text.
    Json applyIndexOperation(qint64 index, const IndexMapping &mapping) const;

    // Only "{{var:<id>}}" forms; untouched without a variable manager.
    QString resolveLayoutVariables(const QString &text) const;

    // Four operators, parentheses, two precedence levels. Throws
    // LayoutFormatError for text that does not evaluate, is longer than
    // kMaxExpressionLength or nests parentheses deeper than kMaxExpressionDepth.
    static Json evaluateSimpleExpression(const QString &expression);
    static constexpr qsizetype kMaxExpressionLength = 256;
    static constexpr int kMaxExpressionDepth = 16;
    static Json normalizeIndexResult(double value);

private:
    QPointer<VariableManager> m_variables;
};

// The text form a placeholder takes: texts as they are, integers in decimal,
// reals with a fraction ("5.0"), null as "null".
QString templateValueText(const Json &value);

} // namespace kelzo::layout
