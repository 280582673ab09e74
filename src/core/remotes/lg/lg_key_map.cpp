/*
 * Two static tables decide how a key travels: one holds request URIs, the other pointer button
 * names. Lookups read one table each and return nothing on a miss, so a caller can tell the two
 * routes apart.
 */
#include "core/remotes/lg/lg_key_map.h"

#include <QHash>

namespace kelzo::lg {

namespace {

// A key belongs in this table or in buttonNames, not in both: usesSsap looks only here, so a
// duplicate would count as a request key.
const QHash<RemoteKey, QString> &requestUris()
{
    static const QHash<RemoteKey, QString> uris{
        {RemoteKey::playPause, QStringLiteral("ssap://media.controls/play")},
        {RemoteKey::rev, QStringLiteral("ssap://media.controls/rewind")},
        {RemoteKey::fwd, QStringLiteral("ssap://media.controls/fastForward")},
        {RemoteKey::volUp, QStringLiteral("ssap://audio/volumeUp")},
        {RemoteKey::volDown, QStringLiteral("ssap://audio/volumeDown")},
        {RemoteKey::mute, QStringLiteral("ssap://audio/setMute")},
        {RemoteKey::powerOn, QStringLiteral("ssap://system/turnOn")},
        {RemoteKey::powerOff, QStringLiteral("ssap://system/turnOff")},
    };
    return uris;
}

const QHash<RemoteKey, QString> &buttonNames()
{
    // Button names need not resemble the key: select goes out as ENTER and instantReplay as EXIT.
    static const QHash<RemoteKey, QString> names{
        {RemoteKey::up, QStringLiteral("UP")},         {RemoteKey::down, QStringLiteral("DOWN")},
        {RemoteKey::left, QStringLiteral("LEFT")},     {RemoteKey::right, QStringLiteral("RIGHT")},
        {RemoteKey::select, QStringLiteral("ENTER")},  {RemoteKey::back, QStringLiteral("BACK")},
        {RemoteKey::home, QStringLiteral("HOME")},     {RemoteKey::info, QStringLiteral("INFO")},
        {RemoteKey::instantReplay, QStringLiteral("EXIT")},
    };
    return names;
}

} // namespace

bool LgKeyMap::usesSsap(RemoteKey key)
{
    return requestUris().contains(key);
}

std::optional<QString> LgKeyMap::ssapUri(RemoteKey key)
{
    const auto it = requestUris().constFind(key);
    if (it == requestUris().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> LgKeyMap::buttonName(RemoteKey key)
{
    const auto it = buttonNames().constFind(key);
    if (it == buttonNames().constEnd())
        return std::nullopt;
    return *it;
}

QSet<RemoteKey> LgKeyMap::supportedKeys()
{
    // The union of both tables, 8 request keys and 9 buttons, makes 17, and a key added to either
    // table appears here by itself.
    QSet<RemoteKey> keys;
    for (auto it = requestUris().constBegin(); it != requestUris().constEnd(); ++it)
        keys.insert(it.key());
    for (auto it = buttonNames().constBegin(); it != buttonNames().constEnd(); ++it)
        keys.insert(it.key());
    return keys;
}

QByteArray pointerButtonPayload(const QString &name)
{
    // For "UP" this gives the line type:button, the line name:UP and then an empty line that
    // closes the frame.
    return QByteArrayLiteral("type:button\nname:") + name.toUtf8() + QByteArrayLiteral("\n\n");
}

} // namespace kelzo::lg
