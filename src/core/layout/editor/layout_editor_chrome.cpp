#include "core/layout/editor/layout_editor_chrome.h"

namespace kelzo::layout::LayoutEditorChrome {

QMarginsF screenChromeInsets(bool paletteCollapsed, bool propertyPanelCollapsed)
{
    return QMarginsF(paletteCollapsed ? 0 : kPaletteWidth, kTopInset, propertyPanelCollapsed ? 0 : kPropertyPanelWidth,
                     kBottomBarHeight);
}

QPointF editZoomFocalPoint(const QSizeF &screenSize, const QMarginsF &chromeInsets)
{
    return QPointF(chromeInsets.left() + (screenSize.width() - chromeInsets.left() - chromeInsets.right()) / 2,
                   chromeInsets.top() + (screenSize.height() - chromeInsets.top() - chromeInsets.bottom()) / 2);
}

} // namespace kelzo::layout::LayoutEditorChrome
