#include "core/tools/provisioning/provisioning_json.h"

#include "core/tools/provisioning/provisioning_time.h"
#include "platform/kelzo_exception.h"

namespace kelzo::provisioning {

namespace {

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw KelzoException(QStringLiteral("Provisioning record: \"%1\" must be %2")
                             .arg(QString::fromLatin1(key), QString::fromLatin1(expected)));
}

const Json *present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

const Json &ProvisioningJson::requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        wrongType(what, "an object");
    return value;
}

bool ProvisioningJson::has(const Json &object, const char *key)
{
    return present(object, key) != nullptr;
}

qint64 ProvisioningJson::requireInt(const Json &object, const char *key)
{
    const auto value = optInt(object, key);
    if (!value)
        wrongType(key, "an integer");
    return *value;
}

QString ProvisioningJson::requireText(const Json &object, const char *key)
{
    const auto value = optText(object, key);
    if (!value)
        wrongType(key, "a text");
    return *value;
}

std::optional<qint64> ProvisioningJson::optInt(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        wrongType(key, "an integer");
    return value->get<qint64>();
}

std::optional<QString> ProvisioningJson::optText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return value->get<QString>();
}

std::optional<bool> ProvisioningJson::optBool(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, "a boolean");
    return value->get<bool>();
}

std::optional<QDateTime> ProvisioningJson::optDateTime(const Json &object, const char *key)
{
    const auto text = optText(object, key);
    if (!text)
        return std::nullopt;
    return ProvisioningTime::fromText(*text);
}

const Json *ProvisioningJson::optArray(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return nullptr;
    if (!value->is_array())
        wrongType(key, "an array");
    return value;
}

QStringList ProvisioningJson::textList(const Json &object, const char *key)
{
    QStringList out;
    if (const Json *array = optArray(object, key))
        for (const Json &element : *array) {
            if (!element.is_string())
                wrongType(key, "an array of texts");
            out.append(element.get<QString>());
        }
    return out;
}

QList<int> ProvisioningJson::intList(const Json &object, const char *key)
{
    QList<int> out;
    if (const Json *array = optArray(object, key))
        for (const Json &element : *array) {
            if (!element.is_number_integer())
                wrongType(key, "an array of integers");
            out.append(int(element.get<qint64>()));
        }
    return out;
}

Json ProvisioningJson::textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json ProvisioningJson::intOrNull(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace kelzo::provisioning
