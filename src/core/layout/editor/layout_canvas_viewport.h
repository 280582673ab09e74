#pragma once

// The geometry of the editing canvas, as pure functions: which part of the
// canvas is on screen, whether a component is in it, how far edit mode may
// pan a defined canvas, how big the edit-mode container is, and how
// operation mode sizes and pans its content. Canvas units are the layout's;
// pans, insets and viewport sizes are screen pixels, with
// screen point = canvas point × zoom + pan.
#include "core/layout/model/ui_component.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

namespace kelzo::layout {

// Screen margin around the viewport that still counts as visible, so
// components just off screen are ready when a pan brings them in.
inline constexpr double kVisibleMarginPx = 300;
// Free room kept right of and below the content.
inline constexpr double kContentPadding = 50;
// The least distance between the canvas and the window's edge or the chrome.
inline constexpr double kMinChromeInsetPx = 12;
inline constexpr double kInfiniteCanvasMinSize = 2000;

using ScreenToCanvas = std::function<QPointF(const QPointF &screenPoint)>;

// The rightmost `x + width` and the lowest `y + height` of the components;
// (0, 0) for none.
QPointF layoutContentExtent(const QList<ComponentPtr> &components);
// The content extent plus the padding; none for a page without components.
std::optional<QSizeF> calculateCanvasSize(const QList<ComponentPtr> &components);

// The viewport widened by the margin on every side, in canvas coordinates.
QRectF layoutCanvasVisibleRect(const ScreenToCanvas &screenToCanvas, const QSizeF &viewportSize);
// Overlap, not touch; a component without area is in when its top-left
// point is (right and bottom edges excluded).
bool layoutComponentIntersectsVisible(const UIComponent &component, const QRectF &visible);

struct LayoutDefinedPanLimits
{
    double minPanX = 0;
    double maxPanX = 0;
    double minPanY = 0;
    double maxPanY = 0;

    // Bounds included.
    bool contains(const QPointF &pan) const;
    bool operator==(const LayoutDefinedPanLimits &other) const = default;
};

// Content that fits between the chrome stays inside it; content larger than
// that band must cover it. Insets are raised to the 12-pixel minimum.
LayoutDefinedPanLimits layoutDefinedEditPanLimits(const QSizeF &contentSize, const QMarginsF &chromeInsets,
                                                  const QSizeF &viewportSize, double zoom);

// The canvas or the content plus its padding, whichever is larger; at least
// 2000 × 2000 on an infinite canvas.
QSizeF layoutEditCanvasContainerSize(bool infiniteCanvas, double canvasWidth, double canvasHeight, double contentRight,
                                     double contentBottom);

struct OperationCanvasPanPlan
{
    double contentWidth = 0;
    double contentHeight = 0;
    double minPanX = 0;
    double maxPanX = 0;
    double minPanY = 0;
    double maxPanY = 0;

    bool operator==(const OperationCanvasPanPlan &other) const = default;
};

// The content box never starts right of or below the viewport's corner and
// pans only as far as its scaled size exceeds the viewport by more than half
// a pixel.
OperationCanvasPanPlan planOperationCanvasPan(bool hasComponents, double contentRight, double contentBottom, double zoom,
                                              double viewportWidth, double viewportHeight);

} // namespace kelzo::layout
