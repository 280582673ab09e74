#pragma once

// Lenient reads of the switches' JSON: numbers may come as numbers or as
// decimal text, and a missing member reads as its default.
#include "core/common/json.h"

#include <QString>
#include <algorithm>
#include <string>

namespace kelzo::kv719 {

inline std::string key(int number) { return std::to_string(number); }
inline std::string key(const QString &text) { return text.toStdString(); }

inline qint64 jsonInt(const Json &value, qint64 fallback = 0)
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

inline qint64 memberInt(const Json &object, const char *name, qint64 fallback = 0)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it == object.end() ? fallback : jsonInt(*it, fallback);
}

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

inline bool has(const Json &object, const char *name)
{
    return object.is_object() && object.contains(name);
}

inline bool hasValue(const Json &object, const char *name)
{
    return has(object, name) && !object.at(name).is_null();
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

inline const Json &arrayAt(const Json &object, std::initializer_list<std::string> path)
{
    static const Json empty = Json::array();
    const Json &node = at(object, path);
    return node.is_array() ? node : empty;
}

// The digits of a route mask, least significant first (character n stands for
// port n), padded with "0" to pad places.
inline QString maskBits(qint64 mask, int pad)
{
    QString bits = QString::number(mask < 0 ? 0 : mask, 2);
    std::reverse(bits.begin(), bits.end());
    while (bits.size() < pad)
        bits.append(u'0');
    return bits;
}

} // namespace kelzo::kv719
