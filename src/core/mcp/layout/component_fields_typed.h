#pragma once

// The agent's checked component patch taken to the editor's typed edits: the
// values are read from the patched object by the kind's own reader, and only
// the keys the patch gave change the stored component, which the edit
// reports into the sink.
#include "core/common/json.h"
#include "core/layout/editor/edit_sink.h"

#include <QStringList>

namespace kelzo {

// `patched` is the stored component's object with the patch put over it and
// checked; `patchedKeys` the keys the patch gave. Covers the place, stacking
// and style of every kind but toggle buttons, and the own fields of buttons,
// page-jump and device-panel buttons, texts, dropdowns with and without a
// label, page-jump dropdowns, radio and toggle groups, pop-up menus and
// sliders (but a turn or an empty label). False, with nothing reported, for a
// patch naming a key no typed edit takes, which the caller then stores as
// read from `patched`.
bool reportTypedComponentPatch(const layout::ComponentPtr &current, const Json &patched, const QStringList &patchedKeys,
                               layout::EditSink &sink);

} // namespace kelzo
