/*
 * Declares the model key, which missingRecordPlaceholder also uses, and the descriptor's accessor.
 */
#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv742 {

inline constexpr char k742[] = "742";

const FamilyDescriptor &family();

} // namespace kelzo::kv742
