/*
 * Describes the KV-634 to the framework: its model code, how to make a device or a demo, and that
 * it needs a login. The descriptor is built once, on the first call.
 */
#include "core/devices/kv634/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv634/demo_matrix.h"
#include "core/devices/kv634/device.h"

namespace kelzo::kv634 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-634"), {QString(k634)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv634
