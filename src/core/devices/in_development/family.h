#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::in_development {

inline constexpr QLatin1String kInDevelopment("10000");

// A placeholder kind whose page only says that it is still in development.
const FamilyDescriptor &family();

} // namespace kelzo::in_development
