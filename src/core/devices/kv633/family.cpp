#include "core/devices/kv633/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv633/demo_matrix.h"
#include "core/devices/kv633/device.h"

namespace kelzo::kv633 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-633"), {QString(k633)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor, LoginRule::logIn, nullptr, sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv633
