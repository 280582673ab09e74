#include "core/devices/kv758/family.h"

#include "core/devices/kv758/demo_switches.h"
#include "core/devices/kv758/device.h"

namespace kelzo::kv758 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-758"),
                                             {QString(k758)},
                                             makeDevice<Device>,
                                             FamilyOffer::LockEditor | FamilyOffer::InstallerLock,
                                             LoginRule::LogIn,
                                             nullptr,
                                             DemoSwitches::make};
    return descriptor;
}

} // namespace kelzo::kv758
