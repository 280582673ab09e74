#include "core/devices/kv649/family.h"

#include "core/devices/kv649/device.h"

namespace kelzo::kv649 {

// No demo endpoint: the device object serves a demo record from its default status.
const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-649"), {QString(k649)}, makeDevice<Device>,
                                             FamilyOffer::LockEditor, LoginRule::LogIn};
    return descriptor;
}

} // namespace kelzo::kv649
