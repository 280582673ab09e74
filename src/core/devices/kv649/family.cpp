/*
 * Hands out the single KV-649 family descriptor, which is built on the first call to family() and
 * kept until the program ends.
 */
#include "core/devices/kv649/family.h"

#include "core/devices/kv649/demo_matrix.h"
#include "core/devices/kv649/device.h"

namespace kelzo::kv649 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-649"), {QString(k649)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, DemoMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv649
