/*
 * Parses JSON bytes, rethrowing the library's exceptions as KelzoException, and reads single text
 * members without throwing on a wrong type.
 */
#include "core/common/json.h"
#include "core/common/error_text.h"
#include "platform/kelzo_exception.h"

// Pairs with the extern declarations in json.h: units that rely on them link against these
// instantiations.
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;

namespace kelzo {

Json parseJson(const QByteArray &text)
{
    try {
        return Json::parse(text.constBegin(), text.constEnd());
    } catch (const Json::exception &e) {
        throw KelzoException(errorText(e));
    }
}

QString jsonText(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace kelzo
