#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::roku {

inline constexpr QLatin1String kKind("-10");

// Roku players and TVs, controlled over the LAN; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::roku
