#pragma once

#include "core/devices/framework/family_descriptor.h"

namespace kelzo::tcl {

inline constexpr QLatin1String kTclKind("-14");
inline constexpr QLatin1String kGoogleTvKind("-16");

// TCL sets and Google TV / Android TV sets, controlled over the LAN; a remote hub can hold them.
const FamilyDescriptor &family();

} // namespace kelzo::tcl
