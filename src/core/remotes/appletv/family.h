#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::appletv {

inline constexpr QLatin1String kKind("-17");

// Apple TV boxes, controlled over the Companion protocol; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::appletv
