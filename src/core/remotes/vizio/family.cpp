#include "core/remotes/vizio/family.h"

#include "core/remotes/vizio/device.h"

namespace kelzo::vizio {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Vizio"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::HubMember,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::vizio
