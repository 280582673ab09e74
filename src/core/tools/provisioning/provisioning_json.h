#pragma once

// Strict readers of the provisioning records: a key whose value is null
// counts as absent, a value of the wrong type throws KelzoException (which
// fails the whole job read), an enumeration name that is not known reads as
// absent.
#include "core/common/json.h"
#include "core/tools/provisioning/provisioning_names.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace kelzo::provisioning {

class ProvisioningJson
{
public:
    static const Json &requireObject(const Json &value, const char *what);
    static bool has(const Json &object, const char *key);
    static qint64 requireInt(const Json &object, const char *key);
    static QString requireText(const Json &object, const char *key);
    static std::optional<qint64> optInt(const Json &object, const char *key);
    static std::optional<QString> optText(const Json &object, const char *key);
    static std::optional<bool> optBool(const Json &object, const char *key);
    // A text parsed as a date-time; none when absent or not a date-time.
    static std::optional<QDateTime> optDateTime(const Json &object, const char *key);
    // An array (absent: empty) whose every element is a text / an integer.
    static QStringList textList(const Json &object, const char *key);
    static QList<int> intList(const Json &object, const char *key);
    // An array or none; anything else throws.
    static const Json *optArray(const Json &object, const char *key);

    template <typename E>
    static std::optional<E> optEnum(const Json &object, const char *key)
    {
        return enumFromName<E>(optText(object, key));
    }

    static Json textOrNull(const std::optional<QString> &value);
    static Json intOrNull(const std::optional<qint64> &value);
};

} // namespace kelzo::provisioning
