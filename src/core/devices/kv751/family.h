#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv751 {

const FamilyDescriptor &family();

} // namespace kelzo::kv751
