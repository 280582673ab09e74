#include "core/remotes/hub/family.h"

#include "core/remotes/hub/device.h"

namespace kelzo::hub {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Remote hub"),
                                             {QStringLiteral("-13")},
                                             makeDevice<Device>,
                                             FamilyOffer::RemoteHub,
                                             LoginRule::LogIn,
                                             nullptr};
    return descriptor;
}

} // namespace kelzo::hub
