/*
 * Reads members of the layout's JSON, turns them into text or numbers, and builds the findings
 * that the checks report. The reads go through member, which yields a null pointer for a missing
 * key; the lenient readers then convert what they find, while the strict ones throw on a wrong
 * kind. The texts feed the messages, and patchExample and observation assemble the result. No
 * state is kept between calls except one compiled pattern.
 */
#include "core/layout/design/design_review_support.h"

#include "core/layout/design/design_number_text.h"
#include "core/layout/design/layout_design_error.h"

#include <QRegularExpression>
#include <cmath>

namespace kelzo::layout::design_review {

// The pointer leads into the object passed in, so it holds only while that object lives and is not
// changed.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString valueText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return designDecimalText(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Entries are converted recursively and strings get no quotes: ["a", 1, [true]] becomes [a, 1,
    // [true]].
    case Json::value_t::array: {
        QStringList items;
        for (const Json &entry : value)
            items.append(valueText(entry));
        return listText(items);
    }
    case Json::value_t::object: {
        QStringList items;
        for (const auto &[key, entry] : value.items())
            items.append(QString::fromStdString(key) + QStringLiteral(": ") + valueText(entry));
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default: break;
    }
    return QStringLiteral("null");
}

std::optional<QString> memberText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return valueText(*value);
}

// Unlike memberText, which would turn the number 12 into the text "12", this refuses it. A JSON
// null still counts as absent and does not throw.
std::optional<QString> strictText(const Json &object, const char *key, const std::optional<QString> &pageId)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw LayoutDesignError(QString::fromLatin1(key), pageId, QStringLiteral("a text"));
    return QString::fromStdString(value->get_ref<const std::string &>());
}

std::optional<double> strictNumber(const Json &object, const char *key, const std::optional<QString> &pageId)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        throw LayoutDesignError(QString::fromLatin1(key), pageId, QStringLiteral("a number"));
    return value->get<double>();
}

std::optional<double> numberFromText(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (ok)
        return value;
    // Out of range: an infinity past the largest double, else (underflow) zero.
    const bool negative = trimmed.startsWith(u'-');
    // "1e999" ends here as infinity and "-1e-999" falls through to -0.0, so a well-formed number
    // yields a value even when a double cannot hold it.
    if (std::isinf(value))
        return negative ? -qInf() : qInf();
    return negative ? -0.0 : 0.0;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

qsizetype trimmedCodePoints(const QString &text)
{
    // Converting to UCS-4 makes a surrogate pair count as one, where size() would count two.
    return text.trimmed().toUcs4().size();
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString preview40(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

QString listText(const QStringList &items)
{
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Accepts a null pointer, so the result of member can be passed in unchecked.
QStringList textEntries(const Json *list)
{
    QStringList entries;
    if (list && list->is_array())
        for (const Json &entry : *list)
            entries.append(valueText(entry));
    return entries;
}

DesignReviewObservation observation(const char *rule, DesignReviewSeverity severity, const QString &message,
                                    const std::optional<QString> &pageId, const std::optional<QString> &componentId,
                                    Json fix)
{
    return DesignReviewObservation{QString::fromLatin1(rule), severity, message, pageId, componentId, std::move(fix)};
}

Json patchExample(const QString &componentId, Json patch)
{
    Json out = Json::object();
    out["component_id"] = componentId;
    out["patch"] = std::move(patch);
    return out;
}

} // namespace kelzo::layout::design_review
