#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::hub {

// The remote hub: groups TV, streamer and decoder remotes and sends one key to them.
const FamilyDescriptor &family();

} // namespace kelzo::hub
