#pragma once

// The view transform of a layout page's canvas: a uniform zoom s and a pan
// (tx, ty), so a canvas point (x, y) shows at (s·x + tx, s·y + ty); plus the
// canvas bounds and whether the canvas is infinite, which the canvas needs
// for its grid and its pan limits. Zoom stays within 0.1..5.0, and a request
// closer than 1e-4 to the current zoom changes nothing, so repeated wheel
// steps and default-zoom passes do not redraw for nothing. Every change, from
// here or from a view that sets the transform directly, is told once.
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <optional>

namespace kelzo::layout {

class PanZoomController : public QObject
{
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 5.0;
    static constexpr double kZoomStep = 0.1;
    static constexpr double kZoomTolerance = 1e-4;

    explicit PanZoomController(QObject *parent = nullptr);

    static double clampZoom(double zoom);

    const QTransform &transform() const { return m_transform; }
    // For a view that pans or zooms by itself (pinch, scroll).
    void setTransform(const QTransform &transform);

    // The largest scale factor of the transform on either axis.
    double zoomLevel() const;
    QPointF panOffset() const { return QPointF(m_transform.dx(), m_transform.dy()); }

    // Zoom about the screen position of the canvas origin; the pan stays.
    void setZoom(double zoom);
    // Zoom keeping the canvas point under the screen point where it is.
    void zoomAroundPoint(const QPointF &screenPoint, double zoom);
    void setZoomAroundPoint(const QPointF &screenPoint, double zoom) { zoomAroundPoint(screenPoint, clampZoom(zoom)); }
    void zoomIn(const QPointF &screenPoint) { zoomAroundPoint(screenPoint, clampZoom(zoomLevel() + kZoomStep)); }
    void zoomOut(const QPointF &screenPoint) { zoomAroundPoint(screenPoint, clampZoom(zoomLevel() - kZoomStep)); }
    // The content centred in the view at the largest zoom that shows it
    // whole (within the limits); nothing for a size that is not above 0.
    void zoomToFit(double contentWidth, double contentHeight, double viewWidth, double viewHeight);
    void setPan(const QPointF &offset);
    void reset() { setTransform(QTransform()); }

    QPointF screenToCanvas(const QPointF &screenPoint) const;
    QPointF canvasToScreen(const QPointF &canvasPoint) const { return m_transform.map(canvasPoint); }

    const std::optional<QRectF> &canvasBounds() const { return m_bounds; }
    void setCanvasBounds(const std::optional<QRectF> &bounds);
    bool infiniteCanvasMode() const { return m_infinite; }
    void setInfiniteCanvasMode(bool infinite);

Q_SIGNALS:
    void changed();

private:
    QTransform m_transform;
    std::optional<QRectF> m_bounds;
    bool m_infinite = false;
};

} // namespace kelzo::layout
