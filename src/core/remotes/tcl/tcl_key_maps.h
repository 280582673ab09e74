#pragma once

// The key codes of the TCL transports: the LAN channel's own codes, and the
// Android key codes sent as key events over ADB.
#include "core/remotes/remote_key.h"

#include <optional>

namespace kelzo::tcl {

class TclLanKeyMap
{
public:
    static std::optional<int> code(RemoteKey key);
    // Throws the unsupported-operation error "TCL LAN has no mapping for RemoteKey.<name>".
    static int requireCode(RemoteKey key);
};

class TclAdbKeyMap
{
public:
    static std::optional<int> code(RemoteKey key);
    // Throws the unsupported-operation error "TCL ADB has no mapping for RemoteKey.<name>".
    static int requireCode(RemoteKey key);
};

} // namespace kelzo::tcl
