#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::lg {

inline constexpr QLatin1String kKind("-12");

// LG webOS TVs, controlled over the LAN; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::lg
