/*
 * Writes a named list of routes to JSON and reads it back, dropping incomplete routes on the way
 * in.
 */
#include "core/dante/dante_route_preset.h"

#include "core/common/json_read.h"

namespace kelzo::dante {

Json DanteRoutePreset::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    Json list = Json::array();
    for (const DanteRouteEntry &route : routes)
        list.push_back(route.toJson());
    j["routes"] = std::move(list);
    // An empty savedAt is still written, while empty notes are left out.
    if (savedAt)
        j["savedAt"] = *savedAt;
    if (notes && !notes->isEmpty())
        j["notes"] = *notes;
    return j;
}

DanteRoutePreset DanteRoutePreset::fromJson(const Json &object)
{
    DanteRoutePreset preset;
    preset.name = json::textMemberOrEmpty(object, "name");
    for (const Json &element : json::arrayAt(object, {"routes"})) {
        if (!element.is_object())
            continue;
        // A member of the wrong type throws out of here and ends the reading of the whole preset,
        // not just of this route.
        DanteRouteEntry entry = DanteRouteEntry::fromJson(element);
        if (entry.isValid())
            preset.routes.append(std::move(entry));
    }
    preset.savedAt = json::optionalTextMember(object, "savedAt");
    preset.notes = json::optionalTextMember(object, "notes");
    return preset;
}

} // namespace kelzo::dante
