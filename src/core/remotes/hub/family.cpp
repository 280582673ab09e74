#include "core/remotes/hub/family.h"

#include "core/remotes/hub/device.h"

namespace kelzo::hub {

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("Remote hub"),
                                             {QString(kHubKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::RemoteHub,
                                             LoginRule::LogIn,
                                             nullptr,
                                             nullptr,
                                             FamilyService::Settings | FamilyService::LayoutDocuments
                                                 | FamilyService::DeviceLock | FamilyService::StoreHooks,
                                             makeRemoteHub};
    return descriptor;
}

} // namespace kelzo::hub
