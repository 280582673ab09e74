#include "core/devices/kv708/family.h"

#include "core/devices/kv708/demo_presentation_system.h"
#include "core/devices/kv708/device.h"

namespace kelzo::kv708 {

const FamilyDescriptor &family()
{
    // One device object serves both models; it takes its type id from the record.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-708/709"), {QString(k708), QString(k709)},
                                             makeDevice<Device>, FamilyOffer::lockEditor, LoginRule::logIn, nullptr,
                                             DemoPresentationSystem::make};
    return descriptor;
}

} // namespace kelzo::kv708
