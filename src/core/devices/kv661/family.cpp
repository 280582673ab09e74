#include "core/devices/kv661/family.h"

#include "core/devices/kv661/demo_matrix.h"
#include "core/devices/kv661/device.h"

namespace kelzo::kv661 {

// The KV-661 alone is built by the user-lock editor; its two siblings are
// registered from kv657/ with the same object and no such offer.
const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-661"), {QString(k661)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr,
                                             DemoMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv661
