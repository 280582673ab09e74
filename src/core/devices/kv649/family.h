/*
 * Declares the KV-649's model id and the accessor to its descriptor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv649 {

inline constexpr char k649[] = "649";

const FamilyDescriptor &family();

} // namespace kelzo::kv649
