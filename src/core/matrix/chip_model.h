#pragma once

// What the routing chips read from and do to a matrix's port map: the
// connections of one port, and the clean-up after a route was sent.
#include "core/devices/framework/device_object.h"

#include <QStringList>

namespace kelzo {

// An output entry (one with "in") gives the key of the input feeding it, or
// nothing; an input entry (one with "out") gives the names of the outputs it
// feeds; any other entry gives nothing.
QStringList parseConnectedPorts(const Json &entry, const DeviceObject &device);

// Brings the port map in line with a route just sent for the selected input
// and outputs. False, with the error logged, when the map or the selection do
// not allow it; changes made before the error stay.
bool cleanupChips(DeviceObject &device);

// The text form of a port key or name as the maps may hold it (text or number).
QString portText(const Json &value);

} // namespace kelzo
