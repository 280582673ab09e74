#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv759 {

inline constexpr QLatin1String k759("759");

// The switch matrix whose switches take HTML forms under a session cookie.
const FamilyDescriptor &family();

} // namespace kelzo::kv759
