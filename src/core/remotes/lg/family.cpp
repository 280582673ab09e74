/*
 * Describes LG webOS TVs to the device framework: the kind they carry, how their device object is
 * made and that they log in, in one descriptor built on first use.
 */
#include "core/remotes/lg/family.h"

#include "core/remotes/lg/device.h"

namespace kelzo::lg {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("LG webOS"),
                                             {QString(kKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::hubMember,
                                             LoginRule::logIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::lg
