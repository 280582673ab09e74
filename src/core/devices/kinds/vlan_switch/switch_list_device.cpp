/*
 * Reads the switch list out of the settings on demand and follows each local change with a redraw,
 * plus a notice when the list's serialised text differs from the last one announced.
 */
#include "core/devices/kinds/vlan_switch/switch_list_device.h"

#include "core/common/json_read.h"

namespace kelzo::vlanswitch {

const Json &SwitchListDevice::switches() const
{
    return json::arrayAt(settings, {"options", "switches"});
}

void SwitchListDevice::viewOptionsChanged()
{
    show(derive());
}

void SwitchListDevice::localChange()
{
    publishLocal(derive());
    announceSwitchList();
}

void SwitchListDevice::announceSwitchList()
{
    const QByteArray now = QByteArray::fromStdString(switches().dump());
    if (now == m_announcedSwitches)
        return;
    // Stored before announcing, so a call made from within the announcement finds the texts equal
    // and stops.
    m_announcedSwitches = now;
    announce(DeviceChange::switches);
}

} // namespace kelzo::vlanswitch
