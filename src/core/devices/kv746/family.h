/*
 * Declares the accessor for the family descriptor and two short string constants.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv746 {

inline constexpr char k746[] = "746";
inline constexpr char k737[] = "737";

const FamilyDescriptor &family();

} // namespace kelzo::kv746
