#include "core/devices/kv652/json_fields.h"

#include "core/common/json_read.h"
#include "core/devices/kv652/page_scraping.h"

namespace kelzo::kv652 {

const Json &jsonMember(const Json &map, const char *key)
{
    static const Json none;
    if (!map.is_object())
        return none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

const Json &jsonMember(const Json &map, const QString &key)
{
    return jsonMember(map, key.toStdString().c_str());
}

std::optional<qint64> jsonInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return json::wholeNumber(value.get<double>());
    bool ok = false;
    const qint64 n = bareText(value).toLongLong(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

QString jsonText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

} // namespace kelzo::kv652
