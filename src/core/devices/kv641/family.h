/*
 * Declares the family's descriptor and the one string it lists.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv641 {

inline constexpr char k641[] = "641";

const FamilyDescriptor &family();

} // namespace kelzo::kv641
