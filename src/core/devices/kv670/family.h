#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::streams {
class GlobalImageCacheService;
}

namespace kelzo::kv670 {

inline constexpr QLatin1String k670("670");

class DemoMaps;

// The AV-over-IP matrix controller reached over telnet, answering in text and JSON dumps.
const FamilyDescriptor &family();
// The demo installation of this run.
DemoMaps &demoMaps(const FamilyServices &services);
// The encoders' still pictures of this run, shared by every page.
streams::GlobalImageCacheService &stillCache(const FamilyServices &services);

} // namespace kelzo::kv670
