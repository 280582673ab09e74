#include "core/remotes/tcl/tcl_key_maps.h"

#include "core/remotes/androidtv/atv_remote_client.h"
#include "core/remotes/remote_error.h"

namespace kelzo::tcl {

std::optional<int> TclLanKeyMap::code(RemoteKey key)
{
    switch (key) {
    case RemoteKey::up: return 11;
    case RemoteKey::down: return 12;
    case RemoteKey::left: return 13;
    case RemoteKey::right: return 14;
    case RemoteKey::select: return 15;
    case RemoteKey::back: return 16;
    case RemoteKey::home: return 19;
    case RemoteKey::powerOn:
    case RemoteKey::powerOff: return 20;
    case RemoteKey::volUp: return 21;
    case RemoteKey::volDown: return 22;
    case RemoteKey::mute: return 23;
    case RemoteKey::playPause:
    case RemoteKey::rev:
    case RemoteKey::fwd:
    case RemoteKey::info:
    case RemoteKey::instantReplay: return std::nullopt;
    }
    return std::nullopt;
}

int TclLanKeyMap::requireCode(RemoteKey key)
{
    if (const std::optional<int> c = code(key))
        return *c;
    throw RemoteError(RemoteErrorKind::unsupported,
                      QStringLiteral("TCL LAN has no mapping for RemoteKey.") + remoteKeyName(key));
}

std::optional<int> TclAdbKeyMap::code(RemoteKey key)
{
    // The sets have no replay key; rewinding is the nearest.
    if (key == RemoteKey::instantReplay)
        return 89;
    return androidtv::AtvRemoteClient::keyCode(key);
}

int TclAdbKeyMap::requireCode(RemoteKey key)
{
    if (const std::optional<int> c = code(key))
        return *c;
    throw RemoteError(RemoteErrorKind::unsupported,
                      QStringLiteral("TCL ADB has no mapping for RemoteKey.") + remoteKeyName(key));
}

} // namespace kelzo::tcl
