#pragma once

// Writes values read out of a command's reply into layout variables, by the
// rules of a macro step: variable id -> {"pattern": ...} or {"jsonPath": ...}.
#include "core/common/json.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class VariableManager;

class ResponseParser
{
public:
    explicit ResponseParser(VariableManager *variables) : m_variables(variables) {}

    // Rules whose variable is not a layout variable are ignored; a rule that
    // is not a map, or a field that is not text, ends the parsing. Returns
    // the rules that failed ("<variable id>: <reason>"), such as a pattern
    // that is invalid or too costly to match.
    QStringList parseAndUpdate(const QString &response, const Json &rules) const;

    // Group 1 of the first match; none without a match, for a group that
    // took no part, or when the pattern is invalid or too costly (logged).
    static std::optional<QString> extractRegexValue(const QString &text, const QString &pattern);
    // The member a dotted path reaches in a JSON object reply.
    static std::optional<Json> extractJsonValue(const QString &text, const QString &path);

private:
    QPointer<VariableManager> m_variables;
};

} // namespace kelzo::layout
