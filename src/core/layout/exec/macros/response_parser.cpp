#include "core/layout/exec/macros/response_parser.h"

#include "core/common/error_text.h"
#include "core/layout/exec/templates/regex_js.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/variable_values.h"

#include <QDebug>

namespace kelzo::layout {

namespace {

class RuleError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

std::optional<QString> ruleText(const Json &rule, const char *key)
{
    const auto it = rule.find(key);
    if (it == rule.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RuleError(QStringLiteral("rule field \"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> regexGroup1(const QString &text, const QString &pattern)
{
    const JsRegExp re(pattern);
    if (re.isValid() && re.captureCount() < 1)
        throw RegexError(QStringLiteral("pattern /%1/ has no group 1").arg(pattern));
    const auto groups = re.exec(text);
    if (!groups)
        return std::nullopt;
    return groups->at(1);
}

} // namespace

std::optional<QString> ResponseParser::extractRegexValue(const QString &text, const QString &pattern)
{
    try {
        return regexGroup1(text, pattern);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Error extracting regex value: ") + errorText(e);
        return std::nullopt;
    }
}

std::optional<Json> ResponseParser::extractJsonValue(const QString &text, const QString &path)
{
    Json current;
    try {
        current = parseJson(text.toUtf8());
        if (!current.is_object())
            throw KelzoException(QStringLiteral("reply is not a JSON object"));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Error extracting JSON value: ") + errorText(e);
        return std::nullopt;
    }
    for (const QString &segment : path.split(QLatin1Char('.'))) {
        if (!current.is_object())
            return std::nullopt;
        const auto it = current.find(segment.toStdString());
        if (it == current.end())
            return std::nullopt;
        current = Json(*it);
    }
    return current;
}

QStringList ResponseParser::parseAndUpdate(const QString &response, const Json &rules) const
{
    QStringList failures;
    if (!rules.is_object())
        return failures;
    try {
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            const Json &rule = it.value();
            if (!rule.is_object())
                throw RuleError(QStringLiteral("rule for \"%1\" is not a map").arg(QString::fromStdString(it.key())));
            const auto jsonPath = ruleText(rule, "jsonPath");
            const auto pattern = ruleText(rule, "pattern");
            std::optional<Json> value;
            if (jsonPath)
                value = extractJsonValue(response, *jsonPath);
            else if (pattern) {
                try {
                    if (const auto text = regexGroup1(response, *pattern))
                        value = Json(*text);
                } catch (const std::exception &e) {
                    qInfo().noquote() << QStringLiteral("Error extracting regex value: ") + errorText(e);
                    failures << QString::fromStdString(it.key()) + QStringLiteral(": ") + errorText(e);
                }
            } else {
                continue;
            }
            if (!value || !m_variables)
                continue;
            const auto variable = m_variables->getVariable(QString::fromStdString(it.key()));
            if (variable)
                variable->setValue(coerceValueForVariableType(variable->type, *value));
        }
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Error parsing response: ") + errorText(e);
        failures << errorText(e);
    }
    return failures;
}

} // namespace kelzo::layout
