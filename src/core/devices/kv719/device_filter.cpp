#include "core/devices/kv719/device.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv719/route_lists.h"

#include <algorithm>

namespace kelzo::kv719 {

// Every port record with an inPort is an input, else one with an outPort is
// an output (management ports have neither), sorted by switch, then port.
QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    const bool inputs = side == PortSide::inputs;
    const char *portKey = inputs ? "inPort" : "outPort";
    struct Listed
    {
        PortEntry entry;
        qint64 switchId;
        qint64 port;
    };
    QList<Listed> listed;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const Json &record = it.value();
        if (!record.is_object())
            continue;
        const bool isInput = json::hasValue(record, "inPort");
        if (inputs ? !isInput : (isInput || !json::hasValue(record, "outPort")))
            continue;
        const bool shown = !(json::at(record, {"show"}) == Json(false));
        listed.append({{QString::fromStdString(it.key()), getPortName(record), shown},
                       json::memberInt(record, "switchId"),
                       json::memberInt(record, portKey)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.port < b.port;
    });
    QList<PortEntry> entries;
    for (const Listed &each : listed)
        entries.append(each.entry);
    return entries;
}

void Device::setPortShown(PortSide side, const QString &portKey, bool shown)
{
    Q_UNUSED(side);
    if (!ports.contains(json::key(portKey)))
        return;
    ports[json::key(portKey)]["show"] = shown;
    updateLists();
}

void Device::keepPortFilter()
{
    item.portnamelist = jsonEncode(ports);
}

} // namespace kelzo::kv719
