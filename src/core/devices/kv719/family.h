#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv719 {

inline constexpr QLatin1String kKind("719");

// The video matrix over managed switches.
const FamilyDescriptor &family();

} // namespace kelzo::kv719
