/*
 * Computes viewport geometry from plain values and keeps no state between calls. The pan functions
 * first replace unusable zooms and sizes, then scale the content to screen pixels and derive the
 * pan range from the room left over. They and the container size take content measures from the
 * caller, which `layoutContentExtent` and `calculateCanvasSize` can supply. The visible rectangle
 * and the intersection test work in canvas units instead.
 */
#include "core/layout/editor/layout_canvas_viewport.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// A zoom of (nearly) nothing would divide the canvas into infinity.
double usableZoom(double zoom)
{
    // A negative zoom counts by its size, so -2 gives 2; 0, NaN and infinity give 1.
    const double scale = std::abs(zoom);
    return std::isfinite(scale) && scale >= 0.000001 ? scale : 1.0;
}

double positiveOrZero(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

double inset(double value)
{
    // The finite check must come first: `std::max` with NaN as its first argument would return
    // NaN.
    return std::isfinite(value) ? std::max(value, kMinChromeInsetPx) : kMinChromeInsetPx;
}

} // namespace

QPointF layoutContentExtent(const QList<ComponentPtr> &components)
{
    // Starting from none instead of 0 lets the extent be negative: a lone component at x = -100
    // with width 40 gives -60.
    std::optional<double> right;
    std::optional<double> bottom;
    for (const ComponentPtr &component : components) {
        if (!component)
            continue;
        right = std::max(right.value_or(component->x + component->width), component->x + component->width);
        bottom = std::max(bottom.value_or(component->y + component->height), component->y + component->height);
    }
    return QPointF(right.value_or(0), bottom.value_or(0));
}

std::optional<QSizeF> calculateCanvasSize(const QList<ComponentPtr> &components)
{
    // A list of nothing but null entries counts as empty too; without this check it would give 50
    // × 50.
    if (std::none_of(components.cbegin(), components.cend(), [](const ComponentPtr &c) { return c != nullptr; }))
        return std::nullopt;
    const QPointF extent = layoutContentExtent(components);
    return QSizeF(extent.x() + kContentPadding, extent.y() + kContentPadding);
}

QRectF layoutCanvasVisibleRect(const ScreenToCanvas &screenToCanvas, const QSizeF &viewportSize)
{
    const QPointF a = screenToCanvas(QPointF(-kVisibleMarginPx, -kVisibleMarginPx));
    const QPointF b =
        screenToCanvas(QPointF(viewportSize.width() + kVisibleMarginPx, viewportSize.height() + kVisibleMarginPx));
    // Sorting the corners keeps width and height from going negative should the mapping flip an
    // axis.
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

bool layoutComponentIntersectsVisible(const UIComponent &component, const QRectF &visible)
{
    if (component.width > 0 && component.height > 0)
        return component.x + component.width > visible.left() && component.x < visible.right()
            && component.y + component.height > visible.top() && component.y < visible.bottom();
    // The overlap test would refuse a zero-width component lying on the left edge, as x + 0 > left
    // is false there.
    return component.x >= visible.left() && component.x < visible.right() && component.y >= visible.top()
        && component.y < visible.bottom();
}

bool LayoutDefinedPanLimits::contains(const QPointF &pan) const
{
    return minPanX <= pan.x() && pan.x() <= maxPanX && minPanY <= pan.y() && pan.y() <= maxPanY;
}

LayoutDefinedPanLimits layoutDefinedEditPanLimits(const QSizeF &contentSize, const QMarginsF &chromeInsets,
                                                  const QSizeF &viewportSize, double zoom)
{
    const double scale = usableZoom(zoom);
    const double left = inset(chromeInsets.left());
    const double top = inset(chromeInsets.top());
    const double right = inset(chromeInsets.right());
    const double bottom = inset(chromeInsets.bottom());
    // The pan at which the content's right edge meets the right inset. With a viewport of 800,
    // insets of 12 and zoom 1, content 500 wide gives 288 and a range of 12 to 288; content 1000
    // wide gives -212 and a range of -212 to 12.
    const double farX = positiveOrZero(viewportSize.width()) - right - positiveOrZero(contentSize.width()) * scale;
    const double farY = positiveOrZero(viewportSize.height()) - bottom - positiveOrZero(contentSize.height()) * scale;
    // Which bound is the smaller depends on whether the content fits the band, hence min and max
    // on both axes.
    return LayoutDefinedPanLimits{std::min(left, farX), std::max(left, farX), std::min(top, farY), std::max(top, farY)};
}

QSizeF layoutEditCanvasContainerSize(bool infiniteCanvas, double canvasWidth, double canvasHeight, double contentRight,
                                     double contentBottom)
{
    // Negative canvas sizes count as 0, so the result is never below 0 even for content far to the
    // left.
    double width = std::max(std::max(canvasWidth, 0.0), contentRight + kContentPadding);
    double height = std::max(std::max(canvasHeight, 0.0), contentBottom + kContentPadding);
    if (infiniteCanvas) {
        width = std::max(width, kInfiniteCanvasMinSize);
        height = std::max(height, kInfiniteCanvasMinSize);
    }
    return QSizeF(width, height);
}

OperationCanvasPanPlan planOperationCanvasPan(bool hasComponents, double contentRight, double contentBottom, double zoom,
                                              double viewportWidth, double viewportHeight)
{
    const double viewWidth = viewportWidth > 0 ? viewportWidth : 1.0;
    const double viewHeight = viewportHeight > 0 ? viewportHeight : 1.0;
    const double scale = usableZoom(zoom);
    OperationCanvasPanPlan plan;
    // All pans keep their default of 0, so an empty canvas stays put at any zoom.
    if (!hasComponents) {
        plan.contentWidth = viewWidth;
        plan.contentHeight = viewHeight;
        return plan;
    }
    // The content is widened to the viewport before scaling, so small content can still pan when
    // zoomed in: 800 wide at zoom 2 becomes 1600, and the least pan is -800. At zoom 0.5 it
    // becomes 400 and the pan stays 0.
    plan.contentWidth = std::max(contentRight + kContentPadding, viewWidth);
    plan.contentHeight = std::max(contentBottom + kContentPadding, viewHeight);
    const double scaledWidth = plan.contentWidth * scale;
    const double scaledHeight = plan.contentHeight * scale;
    plan.minPanX = scaledWidth > viewWidth + 0.5 ? viewWidth - scaledWidth : 0.0;
    plan.minPanY = scaledHeight > viewHeight + 0.5 ? viewHeight - scaledHeight : 0.0;
    return plan;
}

} // namespace kelzo::layout
