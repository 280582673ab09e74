#include "core/devices/kv719/family.h"

#include "core/devices/kv719/demo_switches.h"
#include "core/devices/kv719/device.h"

namespace kelzo::kv719 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-719"), {QString(kKind)}, makeDevice<Device>,
                                             FamilyOffer::LockEditor, LoginRule::LogIn, nullptr, DemoSwitches::make};
    return descriptor;
}

} // namespace kelzo::kv719
