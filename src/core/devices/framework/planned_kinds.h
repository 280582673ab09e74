#pragma once

// Kinds whose families are still to come but that other code already tells
// apart. When such a family is built, its constant moves to its family.h.
#include <QLatin1String>

namespace kelzo::kinds {

inline constexpr QLatin1String webLink("-3");

} // namespace kelzo::kinds
