#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::kv612 {

inline constexpr QLatin1String k612("612");
inline constexpr QLatin1String k613("613");

// The HDMI-over-IP matrices on one managed switch: 24 and 48 ports.
const FamilyDescriptor &family();
// The ports of the record's model.
int portCountOf(const DeviceItem &record);

} // namespace kelzo::kv612
