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
    bumpRefresh();
}

} // namespace kelzo::vlanswitch
