#include "core/remotes/vizio/family.h"

#include "core/remotes/vizio/device.h"

namespace kelzo::vizio {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Vizio"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::vizio
