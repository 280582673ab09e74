/*
 * Builds the KV-722 descriptor on the first call and hands out that same object afterwards,
 * joining the model key to the Device class, its login rule and its demo matrix.
 */
#include "core/devices/kv722/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv722/demo_matrix.h"
#include "core/devices/kv722/device.h"

namespace kelzo::kv722 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-722"), {QString(k722)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv722
