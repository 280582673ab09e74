#include "ui/layout/runtime/pan_zoom_controller.h"

#include <algorithm>
#include <cmath>

namespace kelzo::layout {

PanZoomController::PanZoomController(QObject *parent) : QObject(parent) {}

double PanZoomController::clampZoom(double zoom)
{
    if (std::isnan(zoom))
        return kMinZoom;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void PanZoomController::setTransform(const QTransform &transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    Q_EMIT changed();
}

double PanZoomController::zoomLevel() const
{
    const double sx = std::hypot(m_transform.m11(), m_transform.m12());
    const double sy = std::hypot(m_transform.m21(), m_transform.m22());
    return std::max(sx, sy);
}

void PanZoomController::setZoom(double zoom)
{
    const double z = clampZoom(zoom);
    if (std::abs(zoomLevel() - z) < kZoomTolerance)
        return;
    setTransform(QTransform(z, 0, 0, z, m_transform.dx(), m_transform.dy()));
}

void PanZoomController::zoomAroundPoint(const QPointF &screenPoint, double zoom)
{
    const double z = clampZoom(zoom);
    if (std::abs(zoomLevel() - z) < kZoomTolerance)
        return;
    const QPointF c = screenToCanvas(screenPoint);
    setTransform(QTransform(z, 0, 0, z, screenPoint.x() - c.x() * z, screenPoint.y() - c.y() * z));
}

void PanZoomController::zoomToFit(double contentWidth, double contentHeight, double viewWidth, double viewHeight)
{
    if (!(contentWidth > 0) || !(contentHeight > 0) || !(viewWidth > 0) || !(viewHeight > 0))
        return;
    const double s = clampZoom(std::min(viewWidth / contentWidth, viewHeight / contentHeight));
    setTransform(QTransform(s, 0, 0, s, (viewWidth - contentWidth * s) / 2, (viewHeight - contentHeight * s) / 2));
}

void PanZoomController::setPan(const QPointF &offset)
{
    const double z = zoomLevel();
    const QTransform &t = m_transform;
    setTransform(QTransform(z, t.m12(), t.m13(), t.m21(), z, t.m23(), offset.x(), offset.y(), t.m33()));
}

QPointF PanZoomController::screenToCanvas(const QPointF &screenPoint) const
{
    bool invertible = false;
    const QTransform inverse = m_transform.inverted(&invertible);
    return invertible ? inverse.map(screenPoint) : screenPoint;
}

void PanZoomController::setCanvasBounds(const std::optional<QRectF> &bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    Q_EMIT changed();
}

void PanZoomController::setInfiniteCanvasMode(bool infinite)
{
    if (infinite == m_infinite)
        return;
    m_infinite = infinite;
    Q_EMIT changed();
}

} // namespace kelzo::layout
