/*
 * Builds the one KV-752 descriptor on first use and returns a reference to it, so callers share
 * the same object. The initializer is positional, so its values must keep the order
 * FamilyDescriptor takes them in.
 */
#include "core/devices/kv752/family.h"

#include "core/devices/kv752/demo_controller.h"
#include "core/devices/kv752/device.h"

namespace kelzo::kv752 {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-752"),
                                             {QString(k752)},
                                             makeDevice<Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock,
                                             LoginRule::logIn,
                                             nullptr,
                                             DemoController::make};
    return descriptor;
}

} // namespace kelzo::kv752
