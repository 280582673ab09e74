#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv752 {

inline constexpr QLatin1String k752("752");

// The AV-over-IP matrix controller spoken to over telnet in KVY text commands.
const FamilyDescriptor &family();

} // namespace kelzo::kv752
