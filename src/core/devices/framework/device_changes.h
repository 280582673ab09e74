#pragma once

// What changed on a device between two looks at it, so a page updates only
// the parts that show it. A family takes a snapshot before a poll pass (or a
// routing change, or a pick) and one after, and emits `changed(what)` with
// the difference; nothing is emitted when nothing changed.
#include "core/matrix/port_list.h"

#include <QByteArray>
#include <QFlags>
#include <QStringList>

namespace kelzo {

enum class DeviceChange : unsigned {
    routes = 0x01,    // which input feeds which output, or which ports there are
    names = 0x02,     // port names
    presets = 0x04,   // preset names or the preset in force
    switches = 0x08,  // the units the device is made of
    status = 0x10,    // anything else the device answered
    selection = 0x20, // the user's picks
};
Q_DECLARE_FLAGS(DeviceChanges, DeviceChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceChanges)

struct DeviceSnapshot
{
    PortList inputs;
    PortList outputs;
    PresetList presets;
    // Opaque forms of the rest: compared, never read.
    QByteArray switches;
    QByteArray status;
    QStringList selection;
};

DeviceChanges changesBetween(const DeviceSnapshot &before, const DeviceSnapshot &after);

} // namespace kelzo
