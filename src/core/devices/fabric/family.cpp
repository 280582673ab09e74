#include "core/devices/fabric/family.h"

#include "core/devices/fabric/demo_switches.h"
#include "core/devices/fabric/device.h"

namespace kelzo::fabric {

const FamilyDescriptor &family()
{
    // The demo and no-login addresses still get an object: its page shows
    // the switches of the demo.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-735/736"),
                                             {QString(k735), QString(k736)},
                                             makeDevice<Device>,
                                             FamilyOffer::none,
                                             LoginRule::demoObject,
                                             nullptr,
                                             DemoSwitches::make};
    return descriptor;
}

} // namespace kelzo::fabric
