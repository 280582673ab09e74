#pragma once

// What the layout editor keeps once for the whole application, whatever page
// or layout is open: the clipboard, so that a copy made on one page pastes on
// another, the source of the ids of cells a row or grid resize adds, the drop
// pointer through which the palette hands a dragged component to whichever
// canvas takes it, and the source of the palette's ids. The application
// context owns the one instance.
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/editor/group_topology_ids.h"
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/palette_ids.h"

namespace kelzo::layout {

class LayoutEditorServices
{
public:
    LayoutClipboard &clipboard() { return m_clipboard; }
    GroupTopologyIds &topologyIds() { return m_topologyIds; }
    CanvasDropPointer &dropPointer() { return m_dropPointer; }
    PaletteIds &paletteIds() { return m_paletteIds; }

private:
    LayoutClipboard m_clipboard;
    GroupTopologyIds m_topologyIds;
    CanvasDropPointer m_dropPointer;
    PaletteIds m_paletteIds;
};

} // namespace kelzo::layout
