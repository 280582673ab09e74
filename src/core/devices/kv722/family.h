/*
 * Declares the model key and the accessor for the family's shared descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv722 {

inline constexpr char k722[] = "722";

const FamilyDescriptor &family();

} // namespace kelzo::kv722
