#pragma once

// The KV-752's unit records: built from search replies and status rows, kept
// by kind and padded id across polls, and the route and wall maps that follow
// a unit's display name. None of these talks to the network.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo::kv752 {

// Four decimal parts without leading zeros; anything else trimmed as it is.
QString normalizeIp(const QString &text);

struct UnitFields
{
    std::optional<QString> mac;
    std::optional<QString> mode;
    std::optional<QString> name;
    bool online = true;
    std::optional<QString> routedEncId;
};
// A new unit record; `id` is already padded.
Json baseUnit(bool isEncoder, const QString &id, const QString &ip, const UnitFields &fields = {});

// A settings fragment: the unit list, the three route maps (when a route is
// known) and "_routeIds". Routes keyed by decoder true name, valued by
// encoder true name; without them they are read from the receivers.
Json settingsFromUnits(const Json &units, const std::optional<Json> &routesByDecTrueName = std::nullopt);

// The search reply as JSON (an array, or an object with "devices" or
// "response"), else by the text layouts.
Json parseSearchBodyWithJson(const QString &reply);
Json parseSearchBody(const QString &reply);

// A search completes the known units (MAC, a missing address) and adds none;
// into settings without units it is taken whole.
void mergeSearchIntoSettings(Json &settings, const Json &fragment);
// The user's names, MACs, volumes, audio source and mode of the previous poll
// survive into the next status fragment, whose routes follow the names.
void preserveUnitEnrichment(const Json &prior, Json &next);
// One unit's own status: {"encId", "name", "ip", "volumeInputAnalog", "audioSource"}
// or {"decId", "name", "ip", "volumeAll", "kvyMode"}.
void applyUnitEnrichment(Json &settings, const Json &enc = Json(), const Json &dec = Json());

void rebindRouteKeys(Json &settings, const QString &oldName, const QString &newName);
void rebindRouteValues(Json &settings, const QString &oldName, const QString &newName);
// Wall sources and decoders by the units' display names.
void rebindWallAliases(Json &settings);

// The padded id of a unit record, from its id field, its names or its
// sequence; nothing when none gives one.
std::optional<QString> resolveUnitId(const Json &unit, bool isEncoder);

} // namespace kelzo::kv752
