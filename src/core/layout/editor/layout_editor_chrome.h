#pragma once

// The screen space the layout editor's chrome covers over the canvas (the
// component palette at the left, the property panel at the right, the bottom
// bar), the point the editor zooms about (the middle of what is left), where
// a palette drop may land, and the placement of several new components at
// once (a row, a grid, a preset) and its message.
#include "core/layout/model/ui_component.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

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

// Inside (0, 0, size) and between the left and right insets; the top strip
// and the bottom bar belong to the zone. A band the insets close entirely
// keeps only the left limit.
bool isInCanvasDropZone(const QMarginsF &insets, const QSizeF &size, const QPointF &point);
// Into the area the insets leave free; an inverted band still clamps.
QPointF clampScreenPointToSafeArea(const QPointF &point, const QSizeF &size, const QMarginsF &insets);

// The zero rectangle for none.
QRectF componentsBounds(const QList<ComponentPtr> &components);
// Several components wider than 0.85 of the window less both open sidebars,
// or taller than 600.
bool placementLikelyNeedsFit(const QList<ComponentPtr> &components, double screenWidth);
// "Placed <label, else N controls> at (x, y) — W×H px. ..."; a blank label counts.
QString placementSnackMessage(const QList<ComponentPtr> &components, const std::optional<QString> &label);
// Moves the components together so that their top-left lands on (12, 12).
void offsetComponentsToOrigin(const QList<ComponentPtr> &components);

} // namespace LayoutEditorChrome

} // namespace kelzo::layout
