#pragma once

// How the port filter of an AV-over-IP controller names the lists of its
// port model and their entries: by the entry's name, else by the list's
// title and the entry's place.
#include "core/common/json.h"
#include "core/devices/framework/port_filtering.h"

#include <QString>

namespace kelzo::avip {

// The key of the side's list in the port model ("inputs", "videoWalls").
const char *portListKey(PortSide side);
// The key with its first letter upper-cased ("VideoWalls").
QString portListTitle(PortSide side);
// The row label of entry `index` of the side's list.
QString filterLabel(PortSide side, const Json &entry, int index);

} // namespace kelzo::avip
