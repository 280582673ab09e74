#include "ui/devices/add_edit/hub_device_selection_config.h"

#include "core/remotes/hub/remote_membership.h"

namespace kelzo {

QString memberLabel(const DeviceItem &record)
{
    const QString tag = record.tag.get();
    return tag.isEmpty() ? record.displayName.get() : tag;
}

QString memberDetail(const DeviceItem &record)
{
    const QString address = record.ipaddr.get();
    if (!RemoteMembership::isRemoteKind(record.kvId.get()))
        return address;
    const QString brand = RemoteMembership::brandLabel(record.kvId.get());
    return address.isEmpty() ? brand : brand + QStringLiteral(" · ") + address;
}

} // namespace kelzo
