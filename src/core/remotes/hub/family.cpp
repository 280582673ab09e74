/*
 * Describes the remote hub to the device framework: its kind, how its device object is made, and
 * which services it asks for.
 */
#include "core/remotes/hub/family.h"

#include "core/remotes/hub/device.h"

namespace kelzo::hub {

const FamilyDescriptor &family()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const FamilyDescriptor descriptor{QStringLiteral("Remote hub"),
                                             {QString(kHubKind)},
                                             makeDevice<Device>,
                                             FamilyOffer::remoteHub,
                                             LoginRule::logIn,
                                             nullptr,
                                             nullptr,
                                             FamilyService::settings | FamilyService::layoutDocuments
                                                 | FamilyService::deviceLock | FamilyService::storeHooks,
                                             makeRemoteHub};
    return descriptor;
}

} // namespace kelzo::hub
