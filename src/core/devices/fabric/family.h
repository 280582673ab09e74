#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::fabric {

inline constexpr QLatin1String k735("735");
inline constexpr QLatin1String k736("736");

// The matrix over fabric switches driven through their JSON CGI.
const FamilyDescriptor &family();

} // namespace kelzo::fabric
