#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv645 {

inline constexpr char k645[] = "645";

const FamilyDescriptor &family();

} // namespace kelzo::kv645
