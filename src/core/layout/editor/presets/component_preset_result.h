#pragma once

// What a preset, a row or grid, or a page-template builder makes: components
// in creation order and the one group over them, placed relative to (0, 0).
#include "core/layout/model/button_group.h"

#include <functional>

namespace kelzo::layout {

// Returns a new unique id on each call. Builders draw from it in a fixed
// order (components, variables where they make them, the group last), so a
// known sequence yields known ids.
using IdGenerator = std::function<QString()>;

struct ComponentPresetResult
{
    QList<ComponentPtr> components;
    ButtonGroup group;
};

} // namespace kelzo::layout
