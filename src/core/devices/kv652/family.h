#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv652 {

inline constexpr char k652[] = "652";
inline constexpr char k653[] = "653";

const FamilyDescriptor &family();

} // namespace kelzo::kv652
