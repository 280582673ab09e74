/*
 * Turns a logical remote key into the button number that CompanionClient::sendKey puts in its HID
 * requests, or into nothing, which sendKey reports as an unsupported key.
 */
#include "core/remotes/appletv/apple_tv_key_map.h"

namespace kelzo::appletv {

std::optional<int> AppleTvKeyMap::code(RemoteKey key)
{
    switch (key) {
    case RemoteKey::up:
        return 1;
    case RemoteKey::down:
        return 2;
    case RemoteKey::left:
        return 3;
    case RemoteKey::right:
        return 4;
    case RemoteKey::back:
        return 5;
    case RemoteKey::select:
        return 6;
    case RemoteKey::home:
        return 7;
    case RemoteKey::volUp:
        return 8;
    case RemoteKey::volDown:
        return 9;
    case RemoteKey::powerOff:
        return 12;
    case RemoteKey::powerOn:
        return 13;
    case RemoteKey::playPause:
        return 14;
    case RemoteKey::rev:
    case RemoteKey::fwd:
    case RemoteKey::mute:
    case RemoteKey::info:
    case RemoteKey::instantReplay:
        return std::nullopt;
    }
    // Reached for a value that no case names; with no default label the compiler can warn about a
    // newly added key.
    return std::nullopt;
}

} // namespace kelzo::appletv
