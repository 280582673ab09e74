/*
 * Reads single members of a JSON object with strict types. Each reader goes through one lookup
 * that treats absent and null alike, then returns the value, its default, or throws with the key
 * in the message.
 */
#include "core/dante/dante_json.h"

#include "platform/kelzo_exception.h"

#include <cstdint>
#include <limits>

namespace kelzo::dante {

namespace {

// A value that is no object counts as having no members. The pointer points into the object and is
// valid only as long as that is unchanged.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

std::optional<QString> jsonOptionalText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw KelzoException(QStringLiteral("\"%1\" must be text, not %2")
                                 .arg(QString::fromUtf8(key), QString::fromUtf8(value->type_name())));
    return QString::fromStdString(value->get<std::string>());
}

QString jsonTextOrEmpty(const Json &object, const char *key)
{
    return jsonOptionalText(object, key).value_or(QString());
}

qint64 jsonWholeNumber(const Json &object, const char *key, qint64 fallback)
{
    const Json *value = member(object, key);
    if (!value)
        return fallback;
    // Must come first, because is_number_integer is also true for unsigned numbers.
    // 9223372036854775808 is one too large for qint64 and falls through to the throw instead of
    // wrapping.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(n);
    } else if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    throw KelzoException(QStringLiteral("\"%1\" must be a whole number, not %2")
                             .arg(QString::fromUtf8(key), QString::fromStdString(value->dump())));
}

} // namespace kelzo::dante
