#pragma once

// Which socket carries each logical key of an LG webOS TV: media, volume and
// power go as "ssap://" requests on the main socket, navigation as button
// frames on the pointer socket. Every key has exactly one of the two.
#include "core/remotes/remote_key.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo::lg {

class LgKeyMap
{
public:
    static bool usesSsap(RemoteKey key);
    // The request URI of a request key; nothing for a pointer key.
    static std::optional<QString> ssapUri(RemoteKey key);
    // The pointer button name of a pointer key; nothing for a request key.
    static std::optional<QString> buttonName(RemoteKey key);
    // The keys of both tables: every key.
    static QSet<RemoteKey> supportedKeys();
};

// One pointer-socket frame: "type:button" LF "name:" + name LF LF.
QByteArray pointerButtonPayload(const QString &name);

} // namespace kelzo::lg
