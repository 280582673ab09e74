#include "core/devices/kv758/family.h"

#include "core/devices/kinds/vlan_switch/switch_matrix_family.h"
#include "core/devices/kv758/demo_switches.h"
#include "core/devices/kv758/device.h"

namespace kelzo::kv758 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor =
        vlanswitch::switchMatrixFamily<Device, DemoSwitches>(QStringLiteral("KV-758"), {QString(k758)});
    return descriptor;
}

} // namespace kelzo::kv758
