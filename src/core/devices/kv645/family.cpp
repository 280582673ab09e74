#include "core/devices/kv645/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv645/demo_matrix.h"
#include "core/devices/kv645/device.h"

namespace kelzo::kv645 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-645"), {QString(k645)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv645
