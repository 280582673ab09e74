#include "core/devices/framework/device_changes.h"

namespace kelzo {

namespace {

// Same ports in the same order with the same filter flags.
bool samePorts(const PortList &a, const PortList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a.at(i).samePort(b.at(i)) || a.at(i).shown != b.at(i).shown)
            return false;
    return true;
}

bool sameField(const PortList &a, const PortList &b, auto field)
{
    for (qsizetype i = 0; i < a.size(); ++i)
        if (field(a.at(i)) != field(b.at(i)))
            return false;
    return true;
}

} // namespace

DeviceChanges changesBetween(const DeviceSnapshot &before, const DeviceSnapshot &after)
{
    DeviceChanges what;
    const bool sameSet = samePorts(before.inputs, after.inputs) && samePorts(before.outputs, after.outputs);
    const auto name = [](const MatrixPort &p) { return p.name; };
    const auto feed = [](const MatrixPort &p) { return p.feed; };
    const auto connected = [](const MatrixPort &p) { return p.connected; };
    const bool sameNames = sameSet && sameField(before.inputs, after.inputs, name) && sameField(before.outputs, after.outputs, name);
    // The connection lists hold names, so a rename alone changes them too;
    // a family that numbers its feeds says by them whether a route changed.
    const bool sameRoutes = sameSet && sameField(before.outputs, after.outputs, feed)
                            && (!sameNames || (sameField(before.inputs, after.inputs, connected)
                                               && sameField(before.outputs, after.outputs, connected)));
    if (!sameRoutes)
        what |= DeviceChange::routes;
    if (!sameNames)
        what |= DeviceChange::names;
    if (before.presets != after.presets)
        what |= DeviceChange::presets;
    if (before.switches != after.switches)
        what |= DeviceChange::switches;
    if (before.status != after.status)
        what |= DeviceChange::status;
    if (before.selection != after.selection)
        what |= DeviceChange::selection;
    return what;
}

} // namespace kelzo
