#include "core/devices/fabric/family.h"

#include "core/devices/fabric/device.h"

namespace kelzo::fabric {

const FamilyDescriptor &family()
{
    // The demo and no-login addresses still get an object: its page shows
    // the generated switches.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-735/736"),
                                             {QString(k735), QString(k736)},
                                             makeDevice<Device>,
                                             FamilyOffer::None,
                                             LoginRule::DemoObject};
    return descriptor;
}

} // namespace kelzo::fabric
