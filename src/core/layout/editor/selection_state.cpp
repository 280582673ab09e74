/*
 * Fills the snapshot with three reads of the controller, passed by position in the order the
 * struct declares its fields.
 */
#include "core/layout/editor/selection_state.h"

#include "core/layout/editor/edit_mode_controller.h"

namespace kelzo::layout {

SelectionState SelectionState::fromController(const EditModeController &controller)
{
    return SelectionState{controller.selectedComponentIds(), controller.selectedGroupId(),
                          controller.singleSelectedInGroupId()};
}

} // namespace kelzo::layout
