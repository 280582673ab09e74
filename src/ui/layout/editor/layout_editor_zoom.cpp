/*
 * Zooms the canvas about a focal point worked out from the screen size and the chrome's insets,
 * and separately moves a canvas that is still near its origin.
 */
#include "ui/layout/editor/layout_editor_zoom.h"

#include "core/layout/editor/layout_editor_chrome.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <cmath>

namespace kelzo::layout::LayoutEditorChrome {

void applyDefaultEditZoom(const QMarginsF &chromeInsets, PanZoomController &controller, const QSizeF &screenSize,
                          double zoom)
{
    controller.setZoomAroundPoint(editZoomFocalPoint(screenSize, chromeInsets), zoom);
}

void alignDefaultEditViewport(PanZoomController &controller)
{
    const QPointF pan = controller.panOffset();
    // Both axes must be near zero: (1.5, -1) is replaced, (0, 2) is kept.
    if (std::abs(pan.x()) < 2 && std::abs(pan.y()) < 2)
        controller.setPan(QPointF(kPaletteWidth, kTopInset));
}

} // namespace kelzo::layout::LayoutEditorChrome
