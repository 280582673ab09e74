#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::layout {

// The kind of a user-designed layout's record.
inline constexpr QLatin1String kLayoutKind("-2");

const FamilyDescriptor &family();

} // namespace kelzo::layout
