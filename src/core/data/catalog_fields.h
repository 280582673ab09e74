/*
 * Reads typed fields from a catalog object and throws a KelzoException naming the key when one is
 * missing, null or of another type. The typed readers all go through required, so the object and
 * null checks sit in one place.
 */
#pragma once

// Strict readers of catalog objects: a key must be present with its type.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

namespace kelzo::catalog_fields {

// The result refers into the map, so the map must outlive it.
inline const Json &required(const Json &map, const char *key)
{
    if (!map.is_object())
        throw KelzoException(QStringLiteral("Catalog entry is not an object"));
    auto it = map.find(key);
    if (it == map.end() || it->is_null())
        throw KelzoException(QStringLiteral("Catalog entry lacks '%1'").arg(QLatin1String(key)));
    return *it;
}

inline QString text(const Json &map, const char *key)
{
    const Json &v = required(map, key);
    if (!v.is_string())
        throw KelzoException(QStringLiteral("Catalog entry '%1' is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(v.get<std::string>());
}

inline qint64 integer(const Json &map, const char *key)
{
    const Json &v = required(map, key);
    // No conversion takes place: 3.0 and "3" are both refused.
    if (!v.is_number_integer())
        throw KelzoException(QStringLiteral("Catalog entry '%1' is not an integer").arg(QLatin1String(key)));
    return v.get<qint64>();
}

inline bool boolean(const Json &map, const char *key)
{
    const Json &v = required(map, key);
    if (!v.is_boolean())
        throw KelzoException(QStringLiteral("Catalog entry '%1' is not a boolean").arg(QLatin1String(key)));
    return v.get<bool>();
}

} // namespace kelzo::catalog_fields
