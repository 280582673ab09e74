/*
 * Converts a channel to and from its stored JSON. Writing does not check the id and name, while
 * reading turns down an entry where either is empty.
 */
#include "core/remotes/roku/roku_app.h"

namespace kelzo::roku {

namespace {

// A member of another type counts as missing: an "id" stored as the number 12 instead of the text
// "12" makes fromJson reject the entry, while a numeric "version" is merely dropped.
std::optional<QString> textMember(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

} // namespace

Json RokuApp::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = name;
    if (version)
        map["version"] = *version;
    if (type)
        map["type"] = *type;
    if (subtype)
        map["subtype"] = *subtype;
    return map;
}

std::optional<RokuApp> RokuApp::fromJson(const Json &map)
{
    if (!map.is_object())
        return std::nullopt;
    const std::optional<QString> id = textMember(map, "id");
    const std::optional<QString> name = textMember(map, "name");
    if (!id || id->isEmpty() || !name || name->isEmpty())
        return std::nullopt;
    return RokuApp{*id, *name, textMember(map, "version"), textMember(map, "type"), textMember(map, "subtype")};
}

} // namespace kelzo::roku
