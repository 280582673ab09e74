#include "core/data/remote_membership.h"

#include "core/devices/framework/family_descriptor.h"

#include <QHash>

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

QList<DeviceItem> RemoteMembership::hubs(const QList<DeviceItem> &devices)
{
    QList<DeviceItem> found;
    for (const DeviceItem &d : devices)
        if (isHubKind(d.kvId))
            found.append(d);
    return found;
}

QList<qint64> RemoteMembership::memberIdsOf(const DeviceItem &hub)
{
    QList<qint64> ids;
    const Json data = Json::parse(hub.data.get().toStdString(), nullptr, false);
    if (!data.is_object())
        return ids;
    auto it = data.find("memberIds");
    if (it == data.end() || !it->is_array())
        return ids;
    for (const Json &id : *it)
        if (id.is_number_integer())
            ids.append(id.get<qint64>());
    return ids;
}

std::optional<DeviceItem> RemoteMembership::hubOwningRemote(const QList<DeviceItem> &devices, qint64 id)
{
    for (const DeviceItem &d : devices)
        if (isHubKind(d.kvId) && memberIdsOf(d).contains(id))
            return d;
    return std::nullopt;
}

QString RemoteMembership::brandLabel(const QString &kvId)
{
    static const QHash<QString, QString> brands{
        {QStringLiteral("-10"), QStringLiteral("Roku")},
        {QStringLiteral("-11"), QStringLiteral("Samsung")},
        {QStringLiteral("-12"), QStringLiteral("LG")},
        {QStringLiteral("-14"), QStringLiteral("TCL")},
        {QStringLiteral("-16"), QStringLiteral("Google TV")},
        {QStringLiteral("-17"), QStringLiteral("Apple TV")},
        {QStringLiteral("-18"), QStringLiteral("KV-IP694TR")},
        {QStringLiteral("-19"), QStringLiteral("VLM-4417 K7LITE")},
        {QStringLiteral("-20"), QStringLiteral("VLM-581 QT4NDI")},
        {QStringLiteral("-21"), QStringLiteral("Vizio")},
    };
    return brands.value(kvId, QStringLiteral("Remote"));
}

QString RemoteMembership::hubLabel(const DeviceItem &hub)
{
    const QString tag = hub.tag.get();
    return tag.isEmpty() ? QStringLiteral("Hub #%1").arg(hub.id.get()) : tag;
}

} // namespace kelzo
