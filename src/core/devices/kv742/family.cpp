#include "core/devices/kv742/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv742/demo_matrix.h"
#include "core/devices/kv742/device.h"

namespace kelzo::kv742 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-742"), {QString(k742)}, makeDevice<Device>,
                                             FamilyOffer::LockEditor | FamilyOffer::InstallerLock, LoginRule::LogIn, nullptr,
                                             sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv742
