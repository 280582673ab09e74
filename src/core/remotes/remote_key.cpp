/*
 * Maps keys to their stored names and back through one table indexed by the enum's value.
 */
#include "core/remotes/remote_key.h"

namespace kelzo {

namespace {
// Must follow the order of RemoteKey: mute has the value 12 and finds its name at index 12. A
// missing entry would leave a null pointer at the end.
const char *const kRemoteKeyNames[kRemoteKeyCount] = {
    "up",    "down",   "left",    "right", "select",  "back",     "home", "playPause",    "rev",
    "fwd",   "volUp",  "volDown", "mute",  "powerOn", "powerOff", "info", "instantReplay"};
} // namespace

QString remoteKeyName(RemoteKey key)
{
    return QLatin1String(kRemoteKeyNames[int(key)]);
}

std::optional<RemoteKey> parseRemoteKey(const QString &text)
{
    for (int i = 0; i < kRemoteKeyCount; ++i)
        if (text == QLatin1String(kRemoteKeyNames[i]))
            return RemoteKey(i);
    return std::nullopt;
}

const QList<RemoteKey> &allRemoteKeys()
{
    static const QList<RemoteKey> keys = [] {
        QList<RemoteKey> all;
        for (int i = 0; i < kRemoteKeyCount; ++i)
            all << RemoteKey(i);
        return all;
    }();
    return keys;
}

} // namespace kelzo
