/*
 * Holds the type ids of the two models and declares their shared descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv708 {

inline constexpr char k708[] = "708";
inline constexpr char k709[] = "709";

const FamilyDescriptor &family();

} // namespace kelzo::kv708
