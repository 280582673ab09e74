#include "core/devices/kv627/family.h"

#include "core/devices/kv627/demo_units.h"
#include "core/devices/kv627/device.h"

namespace kelzo::kv627 {

const FamilyDescriptor &family()
{
    // The installation has no address to log in to: its page makes the object.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-627"),
                                             {QString(k627)},
                                             makeDevice<Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock,
                                             LoginRule::onPage,
                                             nullptr,
                                             DemoUnits::make,
                                             FamilyService::platform};
    return descriptor;
}

} // namespace kelzo::kv627
