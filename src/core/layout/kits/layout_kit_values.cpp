#include "core/layout/kits/layout_kit_values.h"

#include "core/common/json_read.h"
#include "core/layout/model/layout_errors.h"

#include <limits>

namespace kelzo::layout::kitjson {

QString asText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json *objectMember(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && value->is_object() ? value : nullptr;
}

QString text(const Json &object, const char *key, const QString &absent)
{
    const Json *value = member(object, key);
    return value ? asText(*value) : absent;
}

QString textOrEmpty(const Json &object, const char *key, const QString &absentOrNull)
{
    const Json *value = member(object, key);
    return value && !value->is_null() ? asText(*value) : absentOrNull;
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return asText(*value);
}

std::optional<qint64> integerValue(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw LayoutTypeError(QStringLiteral("Kit member \"%1\" must be a number").arg(QString::fromUtf8(key)));
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw LayoutTypeError(QStringLiteral("Kit member \"%1\" is out of range").arg(QString::fromUtf8(key)));
        return qint64(value.get<quint64>());
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    const std::optional<qint64> whole = json::wholeNumber(value.get<double>());
    if (!whole)
        throw LayoutTypeError(QStringLiteral("Kit member \"%1\" is out of range").arg(QString::fromUtf8(key)));
    return whole;
}

std::optional<qint64> integer(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? integerValue(*value, key) : std::nullopt;
}

std::optional<double> real(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        throw LayoutTypeError(QStringLiteral("Kit member \"%1\" must be a number").arg(QString::fromUtf8(key)));
    return value->get<double>();
}

bool flag(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QStringList> textList(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_array())
        return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        list.append(asText(element));
    return list;
}

} // namespace kelzo::layout::kitjson
