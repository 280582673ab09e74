#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::samsung {

inline constexpr QLatin1String kKind("-11");

// Samsung Tizen TVs, controlled over their remote channel; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::samsung
