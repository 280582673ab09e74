#pragma once

// Which logical keys each kind of remote device takes.
#include "core/data/device_item.h"
#include "core/remotes/remote_key.h"

#include <QList>
#include <QSet>

namespace kelzo {

class RemoteKeySupport
{
public:
    // Empty for kinds that take no keys (the hub itself, the decoders, anything unknown).
    static QSet<RemoteKey> keysForKvId(const QString &kvId);
    // The records, in order, whose kind takes the key.
    static QList<DeviceItem> membersSupporting(const QList<DeviceItem> &members, RemoteKey key);
};

} // namespace kelzo
