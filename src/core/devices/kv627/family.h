#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv627 {

inline constexpr QLatin1String k627("627");

// An AV-over-IP installation of encoders and decoders found by discovery.
const FamilyDescriptor &family();

} // namespace kelzo::kv627
