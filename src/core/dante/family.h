/*
 * Declares the Dante family's kind text and its descriptor's accessor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::dante {

inline constexpr char kDanteKind[] = "-15";

const FamilyDescriptor &family();

} // namespace kelzo::dante
