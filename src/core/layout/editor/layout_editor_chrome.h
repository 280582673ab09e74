#pragma once

// The screen space the layout editor's chrome covers over the canvas (the
// component palette at the left, the property panel at the right, the bottom
// bar), and the point the editor zooms about: the middle of what is left.
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

namespace kelzo::layout {

namespace LayoutEditorChrome {

inline constexpr double kPaletteWidth = 200;
inline constexpr double kPropertyPanelWidth = 300;
inline constexpr double kTopInset = 12;
inline constexpr double kBottomBarHeight = 48;

// Screen pixels: left 200 (0 collapsed), top 12, right 300 (0 collapsed), bottom 48.
QMarginsF screenChromeInsets(bool paletteCollapsed = false, bool propertyPanelCollapsed = false);
// The centre of the screen area the chrome leaves free.
QPointF editZoomFocalPoint(const QSizeF &screenSize, const QMarginsF &chromeInsets);

} // namespace LayoutEditorChrome

} // namespace kelzo::layout
