#include "core/devices/kv759/family.h"

#include "core/devices/kv759/demo_switches.h"
#include "core/devices/kv759/device.h"

namespace kelzo::kv759 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-759"),
                                             {QString(k759)},
                                             makeDevice<Device>,
                                             FamilyOffer::LockEditor | FamilyOffer::InstallerLock,
                                             LoginRule::LogIn,
                                             nullptr,
                                             DemoSwitches::make};
    return descriptor;
}

} // namespace kelzo::kv759
