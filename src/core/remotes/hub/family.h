#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::hub {

inline constexpr QLatin1String kHubKind("-13");

// The remote hub: groups TV, streamer and decoder remotes and sends one key to them.
const FamilyDescriptor &family();

} // namespace kelzo::hub
