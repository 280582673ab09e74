#pragma once

// The drawing aids behind an editing canvas's components, in canvas units:
// the 10-unit grid and border of a defined page, the device frames of the
// chosen design targets with their size chips, the pixel rulers along the
// top and left edges, and the screen-space grid of an infinite canvas.
#include "core/layout/design/canvas_guides_settings.h"

#include <QColor>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace kelzo::layout::CanvasGuidesPainter {

inline constexpr double kGridSpacing = 10;
inline constexpr double kRulerThickness = 22;
inline constexpr double kRulerMaxLength = 3200;

// Frames of the enabled devices, then the rulers over `size` (each side
// clamped to 0..3200); nothing without visible guides.
void paint(QPainter &painter, const CanvasGuidesSettings &settings, const QSizeF &size, double zoom);
// Grid lines every 10 units inside the page and its border; nothing for a
// page without area. Over an opaque `background` the translucent grey is
// drawn as the opaque colour it gives there: thin upright translucent lines
// are many times slower to draw.
void paintGrid(QPainter &painter, double canvasWidth, double canvasHeight, const QColor &background = QColor());
// 500, 250 or 100 by the zoom.
double rulerMajorInterval(double zoom);
// The infinite canvas's grid on a view of `size`, in screen pixels: lines
// every 10 canvas units, doubled until they are 8 pixels apart.
void paintViewportGrid(QPainter &painter, const QSizeF &size, const QTransform &transform,
                       const QColor &background = QColor());
// The spacing paintViewportGrid uses at that zoom.
double viewportGridSpacing(double zoom);

} // namespace kelzo::layout::CanvasGuidesPainter
