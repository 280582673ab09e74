/*
 * Answers key questions from the kind descriptors, looked up by kvId.
 */
#include "core/remotes/remote_key_support.h"

#include "core/remotes/remote_brand.h"

namespace kelzo {

QSet<RemoteKey> RemoteKeySupport::keysForKvId(const QString &kvId)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kvId);
    return descriptor ? descriptor->hub.keys : QSet<RemoteKey>();
}

QList<DeviceItem> RemoteKeySupport::membersSupporting(const QList<DeviceItem> &members, RemoteKey key)
{
    QList<DeviceItem> supporting;
    // A record without a kvId is skipped before get() is called; the others are copied into the
    // result.
    for (const DeviceItem &member : members)
        if (member.kvId.isSet() && keysForKvId(member.kvId.get()).contains(key))
            supporting << member;
    return supporting;
}

} // namespace kelzo
