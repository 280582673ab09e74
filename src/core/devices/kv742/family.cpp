/*
 * Builds the KV-742 descriptor on the first call and returns that same object afterwards. Beyond
 * the lock editor this family also offers the installer lock.
 */
#include "core/devices/kv742/family.h"

#include "core/devices/kinds/status_matrix/demo_maker.h"
#include "core/devices/kv742/demo_matrix.h"
#include "core/devices/kv742/device.h"

namespace kelzo::kv742 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-742"), {QString(k742)}, makeDevice<Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock, LoginRule::logIn, nullptr,
                                             sxmatrix::newDemo<DemoMatrix>};
    return descriptor;
}

} // namespace kelzo::kv742
