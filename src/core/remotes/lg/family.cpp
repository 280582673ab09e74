#include "core/remotes/lg/family.h"

#include "core/remotes/lg/device.h"

namespace kelzo::lg {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("LG webOS"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::HubMember,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::lg
