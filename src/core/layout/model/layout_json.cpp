#include "core/layout/model/layout_json.h"
#include "core/common/json_read.h"
#include "core/layout/model/layout_errors.h"

#include <cmath>

namespace kelzo::layout {

namespace {

const Json &nullJson()
{
    static const Json value;
    return value;
}

QString jsonKindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("a boolean");
    case Json::value_t::string:
        return QStringLiteral("text");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a real number");
    case Json::value_t::array:
        return QStringLiteral("a list");
    case Json::value_t::object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("another value");
    }
}

[[noreturn]] void typeError(const char *key, const char *expected, const Json &found)
{
    throw LayoutTypeError(QStringLiteral("Layout key \"%1\" must be %2, found %3")
                              .arg(QString::fromLatin1(key), QString::fromLatin1(expected), jsonKindName(found)));
}

} // namespace

const Json &jsonMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullJson();
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

bool jsonHas(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key);
}

QString requireText(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (!value.is_string())
        typeError(key, "text", value);
    return textOf(value);
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        typeError(key, "text", value);
    return textOf(value);
}

std::optional<qint64> optionalInt(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        typeError(key, "an integer", value);
    return value.get<qint64>();
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        typeError(key, "a boolean", value);
    return value.get<bool>();
}

double requireNumber(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (!value.is_number())
        typeError(key, "a number", value);
    return value.get<double>();
}

std::optional<double> optionalReal(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        typeError(key, "a number", value);
    return value.get<double>();
}

std::optional<qint64> optionalTruncatedInt(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number_float())
        typeError(key, "a number", value);
    return json::wholeNumber(value.get<double>());
}

std::optional<qint64> lenientInt(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            return std::nullopt;
        return qint64(std::trunc(real));
    }
    const QString text = valueText(value);
    bool ok = false;
    qint64 parsed = 0;
    if (text.startsWith(QLatin1String("0x")) && text.size() > 2)
        parsed = qint64(QStringView(text).mid(2).toULongLong(&ok, 16));
    else
        parsed = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

Json objectOrEmpty(const Json &value)
{
    return value.is_object() ? value : Json::object();
}

Json nullable(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json();
}

std::optional<qint64> integerFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

Json numberFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Json();
    if (const auto integer = integerFromText(trimmed))
        return Json(*integer);
    bool ok = false;
    const double real = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(real))
        return Json();
    return Json(real);
}

QString valueText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return textOf(value);
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items.append(valueText(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        // Integers, booleans and objects as compact JSON; decimals keep ".0".
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

} // namespace kelzo::layout
