#include "core/remotes/roku/family.h"

#include "core/remotes/roku/device.h"

namespace kelzo::roku {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Roku"),
                                             {QStringLiteral("-10")},
                                             makeDevice<Device>,
                                             FamilyOffer::HubMember,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::roku
