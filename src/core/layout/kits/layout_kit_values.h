#pragma once

// The conversions every kit reader shares. Text members take any JSON value
// in its text form; number members take only numbers (a text, array, object
// or flag there fails the whole read with LayoutTypeError); a flag is set
// only by the literal true.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout::kitjson {

// A JSON string as it stands, any other value as its JSON text ("null" for null).
QString asText(const Json &value);

// The member, or nullptr when absent.
const Json *member(const Json &object, const char *key);
// The member when it is an object, else nullptr.
const Json *objectMember(const Json &object, const char *key);

// As text; absent gives the fallback (null reads as "null").
QString text(const Json &object, const char *key, const QString &absent = QString());
// As text; absent or null gives the fallback.
QString textOrEmpty(const Json &object, const char *key, const QString &absentOrNull = QString());
// As text; absent or null gives none.
std::optional<QString> optionalText(const Json &object, const char *key);

// A number cut toward zero; absent or null gives none.
std::optional<qint64> integer(const Json &object, const char *key);
std::optional<qint64> integerValue(const Json &value, const char *key);
std::optional<double> real(const Json &object, const char *key);

bool flag(const Json &object, const char *key);

// An array as a list of its elements as text; anything else gives none.
std::optional<QStringList> textList(const Json &object, const char *key);

} // namespace kelzo::layout::kitjson
