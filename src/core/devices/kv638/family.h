/*
 * Declares the model key and the access to the family's descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv638 {

inline constexpr char k638[] = "638";

const FamilyDescriptor &family();

} // namespace kelzo::kv638
