#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv758 {

inline constexpr QLatin1String k758("758");

// The switch matrix routed through the switches' VLAN membership pages.
const FamilyDescriptor &family();

} // namespace kelzo::kv758
