/*
 * Turns a member record into its controller: the record's kind picks a brand descriptor, whose
 * factory gets the record, and a kind without one ends in an unsupported RemoteError.
 */
#include "core/remotes/hub/remote_controller_pool.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/remote_brand.h"
#include "core/remotes/remote_error.h"

namespace kelzo::hub {

// Each brand's descriptor names its controller.
std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record, DeviceData *devices)
{
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    // A descriptor may exist without a controller; such a kind falls through to the throws, where
    // a known remote brand gets its own message.
    if (const RemoteKindDescriptor *descriptor = remoteKindOf(kvId); descriptor && descriptor->controller)
        return descriptor->controller(record, devices);
    if (RemoteHubStore::isRemoteKvId(kvId))
        throw RemoteError(RemoteErrorKind::unsupported,
                          QStringLiteral("%1 sets cannot be controlled from a hub in this version; use the set's own page")
                              .arg(RemoteHubStore::brandLabelForKvId(kvId)));
    throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("Not a brand remote: ") + kvId);
}

std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record)
{
    return createRemoteController(record, nullptr);
}

} // namespace kelzo::hub
