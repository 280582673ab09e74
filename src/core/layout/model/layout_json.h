#pragma once

// Strict readers of layout JSON objects and the value texts that layout logic
// shares: number text and the text form of any value.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::layout {

// The value under key, or null when the key is absent (or the value is no object).
const Json &jsonMember(const Json &object, const char *key);
bool jsonHas(const Json &object, const char *key);

// Required text: absent, null or another type is a type error.
QString requireText(const Json &object, const char *key);
// Optional values: absent or null gives none, another type is a type error.
std::optional<QString> optionalText(const Json &object, const char *key);
std::optional<qint64> optionalInt(const Json &object, const char *key);
std::optional<bool> optionalBool(const Json &object, const char *key);
// Required number of either kind, as a real.
double requireNumber(const Json &object, const char *key);

// Optional number of either kind as a real: absent or null gives none.
std::optional<double> optionalReal(const Json &object, const char *key);
// Any number cut toward zero: absent or null gives none, another type fails.
std::optional<qint64> optionalTruncatedInt(const Json &object, const char *key);
// An integer, a real cut toward zero, or the integer that the value's text
// holds (decimal, or hexadecimal after "0x"); none for anything else.
std::optional<qint64> lenientInt(const Json &value);
// A copy of an object value; an empty object for anything else.
Json objectOrEmpty(const Json &value);
// Writers of optional values: JSON null for none.
Json nullable(const std::optional<QString> &value);
template <typename T>
Json nullable(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}

// Appends a key that the object does not hold yet, without searching it:
// what the writers of large documents build their objects with.
template <typename T>
void put(Json &object, const char *key, T &&value)
{
    object.get_ref<Json::object_t &>().emplace_back(key, Json(std::forward<T>(value)));
}

// Text trimmed and read as an integer first, then as a finite decimal; null
// when it is neither.
Json numberFromText(const QString &text);
// Plain decimal integer (optional sign), nothing else.
std::optional<qint64> integerFromText(const QString &text);

// Texts as themselves, integers in decimal, decimals always with a fraction
// ("5.0"), booleans "true"/"false", lists as "[a, b]", null as "null",
// objects as compact JSON.
QString valueText(const Json &value);

inline QString textOf(const Json &value) { return QString::fromStdString(value.get<std::string>()); }

} // namespace kelzo::layout
