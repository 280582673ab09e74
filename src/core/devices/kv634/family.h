/*
 * Declares the model code and the access to the family's descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv634 {

inline constexpr char k634[] = "634";

const FamilyDescriptor &family();

} // namespace kelzo::kv634
