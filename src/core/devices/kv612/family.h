#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv612 {

inline constexpr QLatin1String k612("612");
inline constexpr QLatin1String k613("613");

// The HDMI-over-IP matrices on one managed switch: 24 and 48 ports.
const FamilyDescriptor &family();

} // namespace kelzo::kv612
