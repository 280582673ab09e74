#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::vizio {

inline constexpr QLatin1String kKind("-21");

// Vizio SmartCast TVs, paired with a PIN and controlled over HTTPS; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::vizio
