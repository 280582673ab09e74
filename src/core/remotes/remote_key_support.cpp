#include "core/remotes/remote_key_support.h"

namespace kelzo {

QSet<RemoteKey> RemoteKeySupport::keysForKvId(const QString &kvId)
{
    using K = RemoteKey;
    // Roku, Samsung, LG, TCL and Google TV map every key.
    if (kvId == QLatin1String("-10") || kvId == QLatin1String("-11") || kvId == QLatin1String("-12")
        || kvId == QLatin1String("-14") || kvId == QLatin1String("-16")) {
        const QList<RemoteKey> &all = allRemoteKeys();
        return QSet<RemoteKey>(all.begin(), all.end());
    }
    if (kvId == QLatin1String("-21"))
        return {K::up,   K::down, K::left,  K::right, K::select,   K::back,   K::home,
                K::info, K::volDown, K::volUp, K::mute, K::powerOff, K::powerOn};
    if (kvId == QLatin1String("-17"))
        return {K::up,   K::down,  K::left,    K::right,    K::back,    K::select,
                K::home, K::volUp, K::volDown, K::powerOff, K::powerOn, K::playPause};
    return {};
}

QList<DeviceItem> RemoteKeySupport::membersSupporting(const QList<DeviceItem> &members, RemoteKey key)
{
    QList<DeviceItem> supporting;
    for (const DeviceItem &member : members)
        if (member.kvId.isSet() && keysForKvId(member.kvId.get()).contains(key))
            supporting << member;
    return supporting;
}

} // namespace kelzo
