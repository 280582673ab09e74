#pragma once

// The ECP key name of every logical remote key.
#include "core/remotes/remote_key.h"

#include <QString>

namespace kelzo::roku {

class RokuEcpMap
{
public:
    // Every key has a name; empty only for a value outside the enumeration.
    static QString ecpName(RemoteKey key);
};

} // namespace kelzo::roku
