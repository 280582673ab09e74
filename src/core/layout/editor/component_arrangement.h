#pragma once

// The arrangement actions of the property panel: z-order of the selection,
// the six aligns, the two distributes and trim space. Each reports one list
// of same-id copies (only x, y or zIndex changed) through the sink and
// changes no component itself. Results are not rounded, snapped or clamped,
// and z values are never compacted. All return whether a list was reported.
#include "core/layout/editor/component_edits.h"

namespace kelzo::layout {

// The targets are the selected components when two or more are selected,
// else the selected component; every one gets the page's highest zIndex + 1
// (lowest − 1), and the whole page is reported in page order.
bool bringToFront(const EditTarget &target, EditSink &sink);
bool sendToBack(const EditTarget &target, EditSink &sink);

// At least one component; reported in the given order.
bool alignLeft(const QList<ComponentPtr> &components, EditSink &sink);
bool alignCenter(const QList<ComponentPtr> &components, EditSink &sink);
bool alignRight(const QList<ComponentPtr> &components, EditSink &sink);
bool alignTop(const QList<ComponentPtr> &components, EditSink &sink);
bool alignMiddle(const QList<ComponentPtr> &components, EditSink &sink);
bool alignBottom(const QList<ComponentPtr> &components, EditSink &sink);

// At least three; even gaps (negative ones overlap) between the first and
// the last, reported sorted along the axis.
bool distributeHorizontal(const QList<ComponentPtr> &components, EditSink &sink);
bool distributeVertical(const QList<ComponentPtr> &components, EditSink &sink);

// At least two; packed by LayoutComponentTrim, reported in the given order.
bool trimSpace(const QList<ComponentPtr> &components, EditSink &sink);

} // namespace kelzo::layout
