#include "core/devices/kv759/family.h"

#include "core/devices/kinds/vlan_switch/switch_matrix_family.h"
#include "core/devices/kv759/demo_switches.h"
#include "core/devices/kv759/device.h"

namespace kelzo::kv759 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor =
        vlanswitch::switchMatrixFamily<Device, DemoSwitches>(QStringLiteral("KV-759"), {QString(k759)});
    return descriptor;
}

} // namespace kelzo::kv759
