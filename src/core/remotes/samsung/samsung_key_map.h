#pragma once

// The key codes a Samsung Tizen TV takes on its remote channel.
#include "core/remotes/remote_key.h"

#include <QString>

namespace kelzo::samsung {

class SamsungKeyMap
{
public:
    // Every key has a code; both power keys send the same toggling one.
    static QString keyCode(RemoteKey key);
};

} // namespace kelzo::samsung
