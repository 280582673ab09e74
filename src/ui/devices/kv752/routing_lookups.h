#pragma once

// Lookups the KV-752 routing page, its cards and its previews share: the
// page options, wall names, port records by test, units by name, and the
// stream each preview plays. They read the device and change nothing.
#include "core/common/json.h"

#include <QString>
#include <functional>

namespace kelzo::kv752 {

class Device;

// A list of the port lists ("inputs", ...); empty when missing or not a list.
Json portList(const Json &ports, const char *key);
// A page option of the settings map ("showPreviews", "audioRouting"): on only when exactly true.
bool pageOptionOn(const Json &settings, const char *key);
bool showLivePreviews(const Device &device);
// A name value that is missing, empty or the text "null" counts as absent.
bool isPresentName(const Json &value);
// The wall name to show: the part after the last "_"; empty when absent.
QString videoWallDisplayName(const Json &name);
// A copy of the first map of `list` that passes `test`; an empty map when none.
Json findPortMap(const Json &list, const std::function<bool(const Json &)> &test);
// True when the unit's alias, true name, "tx" or "txName" is `name`.
bool unitMatchesName(const Json &unit, const Json &name);
// The record is a wall tile: its "videoWallName" is present.
bool isWallTile(const Json &tile);

// The stream of an input card or a single decoder's card: an encoder's own,
// a decoder's source (else its own), a wall's source; empty when none.
QString videoPreviewUrl(const Json &unit, const Json &ports);
// The stream of a wall card's picture: the unit's own for an encoder or a
// decoder, else the wall source's; empty when none.
QString imagePreviewUrl(const Json &unit, const Json &ports);

} // namespace kelzo::kv752
