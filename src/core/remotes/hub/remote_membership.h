#pragma once

// Which device records are TV remotes and remote hubs, which remotes a hub
// record lists as its members (they are not shown as rows of their own), and
// how the setup pages name them.
#include "core/data/device_item.h"

#include <QList>
#include <QSet>
#include <optional>

namespace kelzo {

class RemoteMembership
{
public:
    static bool isRemoteKind(const QString &kvId);
    static bool isHubKind(const QString &kvId);
    // Ids of remote records named in the "memberIds" of a hub record of the list.
    static QSet<qint64> claimedRemoteIds(const QList<DeviceItem> &devices);

    // The hub records of the list, in list order.
    static QList<DeviceItem> hubs(const QList<DeviceItem> &devices);
    // A hub's "memberIds": integers, and texts holding one.
    static QList<qint64> memberIdsOf(const DeviceItem &hub);
    // The first hub of the list, in list order, whose members hold the id.
    static std::optional<DeviceItem> hubOwningRemote(const QList<DeviceItem> &devices, qint64 id);
    // The brand a remote record stands for ("Roku", "LG", ...), "Remote" for other kinds.
    static QString brandLabel(const QString &kvId);
    // A hub's name: its tag, or "Hub #" and its id when the tag is empty.
    static QString hubLabel(const DeviceItem &hub);
};

} // namespace kelzo
