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

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>

namespace kelzo::json {

inline std::string key(int number) { return std::to_string(number); }
inline std::string key(const QString &text) { return text.toStdString(); }

// Lenient

// A real number cut toward zero, or nothing when it is not finite or its
// whole part lies outside the 64-bit range (a cast of such a value is
// undefined, so a device's reply would decide what the program computes).
inline std::optional<qint64> wholeNumber(double value)
{
    // 2^63 is the first double past the range; -2^63 is a double itself.
    constexpr double limit = 9223372036854775808.0;
    if (!(value >= -limit && value < limit))
        return std::nullopt;
    return static_cast<qint64>(value);
}

// What a lenient read of an integer found: a whole number in the 64-bit
// range, a number beyond one end of it, or nothing usable.
struct IntReading
{
    enum Kind { None, Whole, Below, Above };
    Kind kind = None;
    qint64 whole = 0;
};

// A number, or decimal text; reals are cut toward zero.
inline IntReading readInt(const Json &value)
{
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        if (n > quint64(std::numeric_limits<qint64>::max()))
            return {IntReading::Above};
        return {IntReading::Whole, qint64(n)};
    }
    if (value.is_number_integer())
        return {IntReading::Whole, value.get<qint64>()};
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (const std::optional<qint64> whole = wholeNumber(real))
            return {IntReading::Whole, *whole};
        if (std::isnan(real))
            return {};
        return {real < 0 ? IntReading::Below : IntReading::Above};
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return {IntReading::Whole, n};
        // Decimal digits that overflow still say which end they are past.
        const QStringView digits = QStringView(text).mid(text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0);
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return {};
        return {text.startsWith(u'-') ? IntReading::Below : IntReading::Above};
    }
    return {};
}

// The integer a value stands for; anything else, a number out of the 64-bit
// range, NaN and the infinities among them, reads as the fallback.
inline qint64 toInt(const Json &value, qint64 fallback = 0)
{
    const IntReading read = readInt(value);
    return read.kind == IntReading::Whole ? read.whole : fallback;
}

// What a number past either end of a range reads as.
enum class Beyond { fallback, clamp };

// The integer a value stands for when it lies in [low, high]; a number past
// an end reads as the fallback, or as that end when the caller clamps.
inline qint64 toIntIn(const Json &value, qint64 low, qint64 high, qint64 fallback, Beyond beyond = Beyond::fallback)
{
    const IntReading read = readInt(value);
    const bool clamp = beyond == Beyond::clamp;
    switch (read.kind) {
    case IntReading::None: return fallback;
    case IntReading::Below: return clamp ? low : fallback;
    case IntReading::Above: return clamp ? high : fallback;
    case IntReading::Whole: break;
    }
    if (read.whole < low)
        return clamp ? low : fallback;
    if (read.whole > high)
        return clamp ? high : fallback;
    return read.whole;
}

// The same in the range of int, the type most callers keep.
inline int toInt32(const Json &value, int fallback = 0, Beyond beyond = Beyond::fallback)
{
    return int(toIntIn(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fallback, beyond));
}

// The int a value stands for, or nothing when it is no integer or past the range.
inline std::optional<int> int32Of(const Json &value)
{
    const IntReading read = readInt(value);
    if (read.kind != IntReading::Whole || read.whole < std::numeric_limits<int>::min()
        || read.whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(read.whole);
}

inline bool has(const Json &object, const char *name)
{
    return object.is_object() && object.contains(name);
}

inline bool hasValue(const Json &object, const char *name)
{
    return has(object, name) && !object.at(name).is_null();
}

// The member, or none when it is missing, null, or OBJECT is no object.
inline const Json *presentMember(const Json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

inline qint64 memberInt(const Json &object, const char *name, qint64 fallback = 0)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(name);
    return it == object.end() ? fallback : toInt(*it, fallback);
}

// The member when it is an integer in the 64-bit range; none when it is
// missing, a real, text or anything else.
inline std::optional<qint64> integerMember(const Json &object, const char *name)
{
    const Json *value = presentMember(object, name);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value->get<qint64>();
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

// Text as it stands, or a whole number written out; empty for anything else.
inline QString textOrInteger(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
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

// Typed members, for stored documents that must not be half read: missing or
// null gives the default, a member of another type throws naming it.

// Text member; none when missing or null.
inline std::optional<QString> optionalTextMember(const Json &object, const char *name)
{
    const Json *member = presentMember(object, name);
    if (!member)
        return std::nullopt;
    const Json &value = *member;
    if (!value.is_string())
        throw KelzoException(QStringLiteral("\"%1\" must be text, not %2")
                                 .arg(QString::fromUtf8(name), QString::fromUtf8(value.type_name())));
    return QString::fromStdString(value.get<std::string>());
}

// Text member; empty when missing or null.
inline QString textMemberOrEmpty(const Json &object, const char *name)
{
    return optionalTextMember(object, name).value_or(QString());
}

// Whole-number member in the 64-bit range; `fallback` when missing or null.
// Text and fractions throw.
inline qint64 wholeNumberMember(const Json &object, const char *name, qint64 fallback)
{
    const Json *member = presentMember(object, name);
    if (!member)
        return fallback;
    const Json &value = *member;
    if (value.is_number_unsigned()) {
        const quint64 n = value.get<quint64>();
        if (n <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(n);
    } else if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    throw KelzoException(QStringLiteral("\"%1\" must be a whole number, not %2")
                             .arg(QString::fromUtf8(name), QString::fromStdString(value.dump())));
}

// Records the program stored itself, read member by member: a member that
// is null counts as absent, and a member of another type throws
// "<record>: "<name>" must be <type>", so a damaged record fails as a whole
// instead of being half read.
struct StoredRecord
{
    const char *record; // begins every thrown message

    [[noreturn]] void wrongType(const char *name, const char *expected) const
    {
        throw KelzoException(QStringLiteral("%1: \"%2\" must be %3")
                                 .arg(QString::fromLatin1(record), QString::fromLatin1(name),
                                      QString::fromLatin1(expected)));
    }

    // The member, or none when it is missing or null; a member that fails
    // IS throws as not being EXPECTED.
    const Json *presentAs(const Json &object, const char *name, bool (Json::*is)() const noexcept,
                          const char *expected) const
    {
        const Json *value = presentMember(object, name);
        if (value && !(value->*is)())
            wrongType(name, expected);
        return value;
    }

    const Json &requireObject(const Json &value, const char *what) const
    {
        if (!value.is_object())
            wrongType(what, "an object");
        return value;
    }

    bool has(const Json &object, const char *name) const { return presentMember(object, name) != nullptr; }

    std::optional<qint64> optInt(const Json &object, const char *name) const
    {
        if (const Json *value = presentAs(object, name, &Json::is_number_integer, "an integer"))
            return value->get<qint64>();
        return std::nullopt;
    }

    std::optional<QString> optText(const Json &object, const char *name) const
    {
        if (const Json *value = presentAs(object, name, &Json::is_string, "a text"))
            return value->get<QString>();
        return std::nullopt;
    }

    std::optional<bool> optBool(const Json &object, const char *name) const
    {
        if (const Json *value = presentAs(object, name, &Json::is_boolean, "a boolean"))
            return value->get<bool>();
        return std::nullopt;
    }

    qint64 requireInt(const Json &object, const char *name) const
    {
        const auto value = optInt(object, name);
        if (!value)
            wrongType(name, "an integer");
        return *value;
    }

    QString requireText(const Json &object, const char *name) const
    {
        const auto value = optText(object, name);
        if (!value)
            wrongType(name, "a text");
        return *value;
    }

    // An array or none; anything else throws.
    const Json *optArray(const Json &object, const char *name) const
    {
        return presentAs(object, name, &Json::is_array, "an array");
    }

    // An array (absent: empty) whose every element is a text / an integer.
    QStringList textList(const Json &object, const char *name) const
    {
        QStringList out;
        if (const Json *array = optArray(object, name))
            for (const Json &element : *array) {
                if (!element.is_string())
                    wrongType(name, "an array of texts");
                out.append(element.get<QString>());
            }
        return out;
    }

    QList<int> intList(const Json &object, const char *name) const
    {
        QList<int> out;
        if (const Json *array = optArray(object, name))
            for (const Json &element : *array) {
                if (!element.is_number_integer())
                    wrongType(name, "an array of integers");
                out.append(int(element.get<qint64>()));
            }
        return out;
    }
};

// The value, or null when there is none.
inline Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

inline Json intOrNull(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Device dialects

// A value as a device's record shows it: text as it stands, numbers in
// decimal, booleans as true/false, null as empty, arrays and objects as
// their JSON text.
inline QString looseText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_null())
        return QString();
    return toJsonText(value);
}

// The member when it is a text with something in it; none otherwise.
inline std::optional<QString> nonEmptyTextMember(const Json &object, const char *name)
{
    const Json *value = presentMember(object, name);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = value->get<QString>();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The member as looseText; empty when missing or not in an object.
inline QString memberLooseText(const Json &object, const char *name)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    return it == object.end() ? QString() : looseText(*it);
}

// Strict JSON as it stands; otherwise a script object literal (single-quoted
// texts, bare names, closing braces missing) repaired first. Nothing when
// neither reads. Only text that is no JSON is repaired, so a quote inside a
// JSON text stays.
inline std::optional<Json> parseScriptLiteral(const QString &body)
{
    QString text = body.trimmed();
    try {
        return parseJson(text.toUtf8());
    } catch (const std::exception &) {
    }
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    static const QRegularExpression bareName(QStringLiteral("([{,]\\s*)([a-zA-Z0-9_]+)\\s*:"));
    text.replace(bareName, QStringLiteral("\\1\"\\2\":"));
    const qsizetype missing = text.count(QLatin1Char('{')) - text.count(QLatin1Char('}'));
    if (missing > 0)
        text += QString(missing, QLatin1Char('}'));
    try {
        return parseJson(text.toUtf8());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace kelzo::json
