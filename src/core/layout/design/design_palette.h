#pragma once

// The colours of the design contract, as 32-bit ARGB integers: the dark live
// canvas and the light scale for print and export. The agent's design
// resource shows both maps; the review accepts only their colours.
#include "core/common/json.h"

#include <QtGlobal>

namespace kelzo::layout {

// "mode", "note", "background", "surface", "primary", "secondary", "error",
// "onBackground", "onSurface", "onPrimary", "onSecondary", "onError".
extern const Json kDesignRuntimeTheme;
// "primary", "secondary", "background", "surface", "error", "onPrimary",
// "onSecondary", "onBackground", "onSurface", "onError".
extern const Json kDesignColorScale;

// Every colour of the two maps, opaque black and white, and 0 (none).
bool isDesignPaletteColor(qint64 argb);

} // namespace kelzo::layout
