#pragma once

// Reads the KV-752's status tables (the text before the prompt) into
// fragments of the settings map. Pure: unexpected text is skipped.
#include "core/common/json.h"

#include <QString>

namespace kelzo::kv752 {

// "KVY GET STATUS": units, routes, "_routeIds", the raw reply, walls listed in it.
Json parseGetStatusBody(const QString &reply);
// Wall lines inside the general status, by wall name.
Json parseWallsFromStatus(const QString &reply);
// "KVY GET WALL STATUS": walls by name with their decoder grids.
Json parseGetWallStatusBody(const QString &reply);
// "KVY GET DEC <id> STATUS": {"decId", "name", "kvyMode", "ip", "volumeAll"}; null when nothing is found.
Json parseDecStatusBody(const QString &reply, const QString &decId);
// "KVY GET ENC <id> STATUS": {"encId", "name", "ip", "volumeInputAnalog", "audioSource"}; null when nothing is found.
Json parseEncStatusBody(const QString &reply, const QString &encId);
// The decoder's one route from its own status: {name: "ENC-<id>"} or {}.
Json parseSwitchRoutesFromStatus(const QString &reply, const QString &decoderName);
// The decoder names of a wall, row by row; ids beyond the grid make one more row.
Json wallRxGrid(int columns, const QStringList &ids, int rows);

} // namespace kelzo::kv752
