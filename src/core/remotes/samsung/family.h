#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::samsung {

// Samsung Tizen TVs, controlled over their remote channel; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::samsung
