#pragma once

// Gives a control that shows or sets a value a variable of its own when it has
// none, named after the control, of the type it needs, with a first value.
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

void ensureVariablesForComponent(UIComponent &component, const std::optional<QString> &pageId, LayoutModel &layout);
void ensureVariablesForPage(const OperationPage &page, LayoutModel &layout);

// Where a slider starts when its variable holds nothing usable: the first
// level in discrete mode with two or more levels, else the lower end.
double sliderDefaultDomain(const class SliderComponent &slider);

} // namespace kelzo::layout
