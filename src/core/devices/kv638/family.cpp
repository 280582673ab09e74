/*
 * Describes the family to the framework: one descriptor, built on the first call and shared by
 * later ones, ties the device to its demo.
 */
#include "core/devices/kv638/family.h"

#include "core/devices/kv638/demo_matrix.h"
#include "core/devices/kv638/device.h"

namespace kelzo::kv638 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-638"), {QString(k638)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, DemoMatrix::make};
    return descriptor;
}

} // namespace kelzo::kv638
