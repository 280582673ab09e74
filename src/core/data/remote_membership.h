#pragma once

// Which device records are TV remotes, and which of them a remote hub
// record lists as its members (they are not shown as rows of their own).
#include "core/data/device_item.h"

#include <QList>
#include <QSet>

namespace kelzo {

class RemoteMembership
{
public:
    static bool isRemoteKind(const QString &kvId);
    static bool isHubKind(const QString &kvId);
    // Ids of remote records named in the "memberIds" of a hub record of the list.
    static QSet<qint64> claimedRemoteIds(const QList<DeviceItem> &devices);
};

} // namespace kelzo
