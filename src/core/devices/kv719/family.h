#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv719 {

inline constexpr QLatin1String kKind("719");

class StreamCache;

// The video matrix over managed switches.
const FamilyDescriptor &family();

// The stream previews the pages of one instance share; made on first use.
StreamCache &streamCache(const FamilyServices &services);

} // namespace kelzo::kv719
