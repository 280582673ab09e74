#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv633 {

inline constexpr char k633[] = "633";

const FamilyDescriptor &family();

} // namespace kelzo::kv633
