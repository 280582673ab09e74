#pragma once

// The one way parsers read JSON that came from outside.
//
// Lenient reads take what devices really send: a number may come as a number
// or as decimal text, and a missing or mistyped member reads as the default.
// Strict reads are for shapes the caller cannot go on without: they throw
// KelzoException naming what was missing, and the caller keeps its last good
// state.
#include "core/common/json.h"
#include "platform/kelzo_exception.h"

#include <QString>
#include <initializer_list>
#include <string>

namespace kelzo::json {

inline std::string key(int number) { return std::to_string(number); }
inline std::string key(const QString &text) { return text.toStdString(); }

// Lenient

inline qint64 toInt(const Json &value, qint64 fallback = 0)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return static_cast<qint64>(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

inline bool has(const Json &object, const char *name)
{
    return object.is_object() && object.contains(name);
}

inline bool hasValue(const Json &object, const char *name)
{
    return has(object, name) && !object.at(name).is_null();
}

inline qint64 memberInt(const Json &object, const char *name, qint64 fallback = 0)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it == object.end() ? fallback : toInt(*it, fallback);
}

// Text as it stands; a number or an object as its JSON text; empty for null.
inline QString memberText(const Json &object, const char *name)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

inline bool memberBool(const Json &object, const char *name, bool fallback = false)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// object[path...] or a shared null when any step is missing.
inline const Json &at(const Json &object, std::initializer_list<std::string> path)
{
    static const Json null;
    const Json *node = &object;
    for (const std::string &step : path) {
        if (!node->is_object())
            return null;
        const auto it = node->find(step);
        if (it == node->end())
            return null;
        node = &*it;
    }
    return *node;
}

// The array at the path, or a shared empty one.
inline const Json &arrayAt(const Json &object, std::initializer_list<std::string> path)
{
    static const Json empty = Json::array();
    const Json &node = at(object, path);
    return node.is_array() ? node : empty;
}

// Strict

inline QString pathText(std::initializer_list<std::string> path)
{
    QString text;
    for (const std::string &step : path)
        text += (text.isEmpty() ? QString() : QStringLiteral(".")) + QString::fromStdString(step);
    return text;
}

// The array at the path; throws when it is missing or not an array.
inline const Json &requireArray(const Json &object, std::initializer_list<std::string> path)
{
    const Json &node = at(object, path);
    if (!node.is_array())
        throw KelzoException(QStringLiteral("The reply has no list at \"%1\"").arg(pathText(path)));
    return node;
}

// The object at the path; throws when it is missing or not an object.
inline const Json &requireObject(const Json &object, std::initializer_list<std::string> path)
{
    const Json &node = at(object, path);
    if (!node.is_object())
        throw KelzoException(QStringLiteral("The reply has no object at \"%1\"").arg(pathText(path)));
    return node;
}

} // namespace kelzo::json
