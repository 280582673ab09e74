#pragma once

// The HID button codes the Apple TV takes for the logical remote keys.
#include "core/remotes/remote_key.h"

#include <optional>

namespace kelzo::appletv {

class AppleTvKeyMap
{
public:
    // Nothing for keys the Apple TV has no button for (rev, fwd, mute, info, instantReplay).
    static std::optional<int> code(RemoteKey key);
};

} // namespace kelzo::appletv
