#include "core/remotes/appletv/family.h"

#include "core/remotes/appletv/device.h"

namespace kelzo::appletv {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Apple TV"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::appletv
