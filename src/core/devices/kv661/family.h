#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv661 {

// The three models share one device object and one page; they differ in their port counts.
inline constexpr char k661[] = "661";
inline constexpr char k657[] = "657";
inline constexpr char k664[] = "664";

const FamilyDescriptor &family();

} // namespace kelzo::kv661
