#pragma once

// The default view the layout page gives its canvas when edit mode starts:
// the layout's zoom about the middle of the area the chrome leaves free, and
// the canvas's origin at the free area's top-left corner while the user has
// not panned yet.
#include <QMarginsF>
#include <QSizeF>

namespace kelzo::layout {

class PanZoomController;

namespace LayoutEditorChrome {

void applyDefaultEditZoom(const QMarginsF &chromeInsets, PanZoomController &controller, const QSizeF &screenSize,
                          double zoom);
// Pans to (200, 12) while the pan is within 2 pixels of the origin.
void alignDefaultEditViewport(PanZoomController &controller);

} // namespace LayoutEditorChrome

} // namespace kelzo::layout
