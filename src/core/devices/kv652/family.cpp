#include "core/devices/kv652/family.h"

#include "core/devices/kv652/demo_switches.h"
#include "core/devices/kv652/device.h"

namespace kelzo::kv652 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-652/653"), {QString(k652), QString(k653)},
                                             makeDevice<Device>, FamilyOffer::lockEditor, LoginRule::logIn, nullptr,
                                             DemoSwitches::make};
    return descriptor;
}

} // namespace kelzo::kv652
