#pragma once

// The label a row or grid group's template gives each member: the template in
// force (the group's own, else a default by its shape and mappings) and the
// text it resolves to with a member's index values. The editor's label edits
// and the row and grid resizes share them, so that a label a resize gave
// counts as the template's and not as typed by hand.
#include "core/layout/model/button_component.h"
#include "core/layout/model/button_group.h"

namespace kelzo::layout {

// The group's `labelTemplate` when not empty (untrimmed); else "R{{rowIndex}}
// C{{colIndex}}" or "R{{a}} C{{b}}" for a grid, "Button {{index}}" or
// "Button {{a}}" for a row, after the label mappings (else the index mappings).
QString effectiveLabelTemplateString(const ButtonGroup &group);

// "" for a blank template. Label mappings win; command mappings fill the
// other placeholders, then the custom value mappings. A placeholder that no
// mapping names but that is an index value of the member (the defaults'
// "{{index}}", "{{rowIndex}}", "{{colIndex}}") takes that value.
QString resolveGroupLabelForChild(const ButtonGroup &group, const std::optional<GroupIndexValues> &indexValues);

} // namespace kelzo::layout
