#pragma once

// The commands that timer macros and the sync macro of a layout run with:
// the layout device's own command library, then the layout's commands over it.
#include "core/common/json.h"
#include "core/layout/model/layout_command.h"

#include <QHash>
#include <QList>

namespace kelzo::layout {

class Device;
class LayoutModel;

namespace CommandLibrary {
// {"tcp": ..., "rs232": ...} of the layout device.
Json extractDeviceCommands(const Device &device);
QList<LayoutCommand> convertToLayoutCommands(const Json &deviceCommands);
} // namespace CommandLibrary

QHash<QString, LayoutCommand> buildScheduledMacroCommandsMap(const Device *device, const LayoutModel &layout);

} // namespace kelzo::layout
