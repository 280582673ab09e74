/*
 * Lists the device's ports for filtering and stores a port's "show" flag, both through the avip
 * helpers on the device's `ports`.
 */
#include "core/devices/kv752/device.h"

#include "core/devices/kinds/avip_controller/filter_labels.h"

namespace kelzo::kv752 {

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    return avip::filterEntries(ports, side, QStringLiteral("KV752: "), [](const Json &entry) {
        // A missing or non-boolean "show" gives true; only an explicit false gives false.
        return !(entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>());
    });
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    if (Json *entry = avip::filterEntry(ports, side, key))
        (*entry)["show"] = shown;
}

} // namespace kelzo::kv752
