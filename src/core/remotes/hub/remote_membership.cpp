/*
 * Answers membership questions about device records without holding state of its own. The kind
 * checks ask the family descriptors, and the record questions pass on to the hub store.
 */
#include "core/remotes/hub/remote_membership.h"

#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/hub/remote_hub_store.h"


namespace kelzo {

bool RemoteMembership::isRemoteKind(const QString &kvId)
{
    return kindOffers(kvId, FamilyOffer::hubMember);
}

bool RemoteMembership::isHubKind(const QString &kvId)
{
    return kindOffers(kvId, FamilyOffer::remoteHub);
}

// The hub store owns the reading rules of hub records; these serve its answers.
QSet<qint64> RemoteMembership::claimedRemoteIds(const QList<DeviceItem> &devices)
{
    // The store gives a list; the set gives callers quick lookup but loses its order.
    const QList<qint64> ids = hub::RemoteHubStore::claimedRemoteIds(devices);
    return QSet<qint64>(ids.begin(), ids.end());
}

QList<DeviceItem> RemoteMembership::hubs(const QList<DeviceItem> &devices)
{
    return hub::RemoteHubStore::hubs(devices);
}

QList<qint64> RemoteMembership::memberIdsOf(const DeviceItem &hub)
{
    return hub::RemoteHubStore::memberIdsOf(hub);
}

std::optional<DeviceItem> RemoteMembership::hubOwningRemote(const QList<DeviceItem> &devices, qint64 id)
{
    // The store takes the id first and the list second, the reverse of this signature.
    return hub::RemoteHubStore::hubOwningRemote(id, devices);
}

QString RemoteMembership::brandLabel(const QString &kvId)
{
    return hub::RemoteHubStore::brandLabelForKvId(kvId);
}

QString RemoteMembership::hubLabel(const DeviceItem &hub)
{
    const QString tag = hub.tag.get();
    // An untagged hub with id 7 reads "Hub #7".
    return tag.isEmpty() ? QStringLiteral("Hub #%1").arg(hub.id.get()) : tag;
}

} // namespace kelzo
