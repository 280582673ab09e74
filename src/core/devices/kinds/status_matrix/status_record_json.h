#pragma once

// A status record as the device record stores it under settings "binary":
// each group by its name with its list of values, in the family's order,
// then "name" with the name lists.
#include "core/common/json.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <optional>

namespace kelzo::sxmatrix {

Json statusRecordToJson(const SxStatusRecord &record);
// A stored value as the status byte it stands for: what no status reply can
// hold (no integer, or one outside 0 to 255) reads as 0.
int statusByteOf(const Json &value);
// Nothing when the stored map is no status record: not a map, no name map,
// or `requiredGroup` missing. Values are read with statusByteOf().
std::optional<SxStatusRecord> statusRecordFromJson(const Json &json, const char *requiredGroup);

} // namespace kelzo::sxmatrix
