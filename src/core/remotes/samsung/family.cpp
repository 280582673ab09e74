#include "core/remotes/samsung/family.h"

#include "core/remotes/samsung/device.h"

namespace kelzo::samsung {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Samsung"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::HubMember,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::samsung
