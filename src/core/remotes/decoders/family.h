#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::decoders {

inline constexpr char kVlm4417[] = "-19";
inline constexpr char kVlm581[] = "-20";

// The VLM-4417 decoder; the VLM-581 declares its own kind in vlm581/.
const FamilyDescriptor &family();

} // namespace kelzo::decoders
