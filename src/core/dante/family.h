#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::dante {

const FamilyDescriptor &family();

} // namespace kelzo::dante
