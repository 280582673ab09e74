#include "core/devices/in_development/family.h"

#include "core/devices/in_development/device.h"

namespace kelzo::in_development {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("In development"),
                                             {QString(kInDevelopment)},
                                             makeDevice<Device>,
                                             FamilyOffer::None,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::in_development
