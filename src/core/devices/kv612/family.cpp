#include "core/devices/kv612/family.h"

#include "core/devices/kv612/device.h"

namespace kelzo::kv612 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-612/613"),
                                             {QString(k612), QString(k613)},
                                             makeDevice<Device>,
                                             FamilyOffer::LockEditor,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::kv612
