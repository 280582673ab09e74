/*
 * Gives the family's one descriptor and the text it lists.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv717 {

inline constexpr char k717[] = "717";

const FamilyDescriptor &family();

} // namespace kelzo::kv717
