#pragma once

// The editing canvas works on copies of the page's components: a gesture
// moves and resizes them in place, and only its commit reaches the open
// document. These make and compare such copies.
#include "core/layout/model/ui_component.h"

namespace kelzo::layout {

// A copy of the same kind with every field; a kind this build does not copy
// directly goes through its JSON.
ComponentPtr copyCanvasComponent(const UIComponent &component);

enum class CanvasComponentDifference { none, geometry, content };

// `geometry` when only x, y, width or height differ.
CanvasComponentDifference compareCanvasComponents(const UIComponent &a, const UIComponent &b);

} // namespace kelzo::layout
