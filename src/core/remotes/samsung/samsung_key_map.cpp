#include "core/remotes/samsung/samsung_key_map.h"

namespace kelzo::samsung {

QString SamsungKeyMap::keyCode(RemoteKey key)
{
    switch (key) {
    case RemoteKey::up:
        return QStringLiteral("KEY_UP");
    case RemoteKey::down:
        return QStringLiteral("KEY_DOWN");
    case RemoteKey::left:
        return QStringLiteral("KEY_LEFT");
    case RemoteKey::right:
        return QStringLiteral("KEY_RIGHT");
    case RemoteKey::select:
        return QStringLiteral("KEY_ENTER");
    case RemoteKey::back:
        return QStringLiteral("KEY_RETURN");
    case RemoteKey::home:
        return QStringLiteral("KEY_HOME");
    case RemoteKey::playPause:
        return QStringLiteral("KEY_PLAY_PAUSE");
    case RemoteKey::rev:
        return QStringLiteral("KEY_REWIND");
    case RemoteKey::fwd:
        return QStringLiteral("KEY_FF");
    case RemoteKey::volUp:
        return QStringLiteral("KEY_VOLUP");
    case RemoteKey::volDown:
        return QStringLiteral("KEY_VOLDOWN");
    case RemoteKey::mute:
        return QStringLiteral("KEY_MUTE");
    case RemoteKey::powerOn:
    case RemoteKey::powerOff:
        return QStringLiteral("KEY_POWER");
    case RemoteKey::info:
        return QStringLiteral("KEY_INFO");
    case RemoteKey::instantReplay:
        return QStringLiteral("KEY_ST_REPLAY");
    }
    return QString();
}

} // namespace kelzo::samsung
