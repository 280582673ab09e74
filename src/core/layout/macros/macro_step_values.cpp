#include "core/layout/macros/macro_step_values.h"

#include "core/data/app_data.h"

#include <cmath>

namespace kelzo::layout {

std::optional<qint64> MacroStepValues::wholeNumber(const QString &text)
{
    return AppData::parseIntLiteral(text);
}

Json MacroStepValues::numberOrText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<qint64> whole = wholeNumber(trimmed))
        return *whole;
    return trimmed;
}

Json MacroStepValues::parseLiteral(const QString &text, const QString &operation)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return operation == QStringLiteral("set") ? 0 : 1;
    if (const std::optional<qint64> whole = wholeNumber(trimmed))
        return *whole;
    bool ok = false;
    const double real = trimmed.toDouble(&ok);
    if (ok && std::isfinite(real))
        return real;
    return trimmed;
}

void MacroStepValues::putEndpoint(Json &answer, const QString &targetText, const QString &portText)
{
    if (const QString target = targetText.trimmed(); !target.isEmpty())
        answer["target"] = target;
    if (const QString port = portText.trimmed(); !port.isEmpty()) {
        const std::optional<qint64> whole = wholeNumber(port);
        answer["port"] = whole ? Json(*whole) : Json();
    }
}

qint64 MacroStepValues::millisecondsOr(const QString &text, qint64 fallback)
{
    return wholeNumber(text).value_or(fallback);
}

} // namespace kelzo::layout
