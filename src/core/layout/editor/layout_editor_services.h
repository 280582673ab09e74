#pragma once

// What the layout editor keeps once for the whole application, whatever page
// or layout is open: the clipboard, so that a copy made on one page pastes on
// another, and the source of the ids of cells a row or grid resize adds. The
// application context owns the one instance.
#include "core/layout/editor/group_topology_ids.h"
#include "core/layout/editor/layout_clipboard.h"

namespace kelzo::layout {

class LayoutEditorServices
{
public:
    LayoutClipboard &clipboard() { return m_clipboard; }
    GroupTopologyIds &topologyIds() { return m_topologyIds; }

private:
    LayoutClipboard m_clipboard;
    GroupTopologyIds m_topologyIds;
};

} // namespace kelzo::layout
