#pragma once

// Lenient reads of the family's settings and port maps: a missing member is a
// null value, numbers may be stored as text.
#include "core/common/json.h"

#include <QString>
#include <optional>
#include <string>

namespace kelzo::kv652 {

// The member `key` of an object; a null value when it is missing or `map` is no object.
const Json &jsonMember(const Json &map, const char *key);
const Json &jsonMember(const Json &map, const QString &key);
inline const Json &jsonMember(const Json &map, const std::string &key)
{
    return jsonMember(map, key.c_str());
}
// A whole number, written as a number or as decimal text.
std::optional<qint64> jsonInteger(const Json &value);
inline qint64 jsonInt(const Json &value, qint64 fallback = 0)
{
    return jsonInteger(value).value_or(fallback);
}
// Text, or a whole number written out; empty for anything else.
QString jsonText(const Json &value);

} // namespace kelzo::kv652
