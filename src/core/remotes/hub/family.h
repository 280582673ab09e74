#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::hub {

inline constexpr QLatin1String kHubKind("-13");

// The remote hub: groups TV, streamer and decoder remotes and sends one key to them.
const FamilyDescriptor &family();

// The controller pool, the tuning, the key sender and the store hooks every
// hub shares; made by the running hub (core/remote_hub), which sends through
// the layouts' engine and so sits above it.
std::unique_ptr<FamilyObject> makeRemoteHub(const FamilyServices &services);

} // namespace kelzo::hub
