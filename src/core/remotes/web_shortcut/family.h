#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::web_shortcut {

inline constexpr QLatin1String kWebLink("-3");

// A device entry that stands for a web address and opens it in the browser.
const FamilyDescriptor &family();

} // namespace kelzo::web_shortcut
