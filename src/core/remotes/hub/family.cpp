#include "core/remotes/hub/family.h"

#include "core/remotes/hub/device.h"
#include "core/remotes/hub/remote_hub.h"

namespace kelzo::hub {

namespace {

// The controller pool, the tuning, the key sender and the store hooks every hub shares.
std::unique_ptr<FamilyObject> makeRemoteHub(const FamilyServices &services)
{
    return std::make_unique<HeldObject<RemoteHub>>(services);
}

} // namespace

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
