#include "core/data/remote_membership.h"

#include "core/devices/framework/family_descriptor.h"

namespace kelzo {

bool RemoteMembership::isRemoteKind(const QString &kvId)
{
    return kindOffers(kvId, FamilyOffer::HubMember);
}

bool RemoteMembership::isHubKind(const QString &kvId)
{
    return kindOffers(kvId, FamilyOffer::RemoteHub);
}

QSet<qint64> RemoteMembership::claimedRemoteIds(const QList<DeviceItem> &devices)
{
    QSet<qint64> members;
    for (const DeviceItem &d : devices) {
        if (!isHubKind(d.kvId))
            continue;
        const Json data = Json::parse(d.data.get().toStdString(), nullptr, false);
        if (!data.is_object())
            continue;
        auto it = data.find("memberIds");
        if (it == data.end() || !it->is_array())
            continue;
        for (const Json &id : *it)
            if (id.is_number_integer())
                members.insert(id.get<qint64>());
    }
    QSet<qint64> claimed;
    for (const DeviceItem &d : devices)
        if (isRemoteKind(d.kvId) && members.contains(d.id))
            claimed.insert(d.id);
    return claimed;
}

} // namespace kelzo
