#include "core/remotes/samsung/family.h"

#include "core/remotes/samsung/device.h"

namespace kelzo::samsung {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Samsung"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::samsung
