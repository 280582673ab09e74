/*
 * Builds the family's descriptor on the first call and returns that same object ever after, tying
 * the name to its device class, login rule and demo.
 */
#include "core/devices/kv641/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv641/demo_matrix.h"
#include "core/devices/kv641/device.h"

namespace kelzo::kv641 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-641"), {QString(k641)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv641
