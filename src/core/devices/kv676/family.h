/*
 * Declares the two kind ids and access to the family's shared descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv676 {

inline constexpr char k676[] = "676";
inline constexpr char k684[] = "684";

const FamilyDescriptor &family();

} // namespace kelzo::kv676
