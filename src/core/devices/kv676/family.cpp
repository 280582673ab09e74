#include "core/devices/kv676/family.h"

#include "core/devices/kv676/demo_matrix.h"
#include "core/devices/kv676/device.h"

namespace kelzo::kv676 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-676/684"), {QString(k676), QString(k684)}, makeDevice<Device>,
                                             FamilyOffer::LockEditor, LoginRule::LogIn, nullptr, DemoMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv676
