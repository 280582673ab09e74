// The canvas's zoom controls, wheel zoom and the clamps that keep a defined
// canvas inside the editor's chrome and an operation page on screen.
#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_canvas_viewport.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

// The middle of the widget, in the same widget coordinates as a wheel event's position. Dividing
// by 2.0 keeps the half pixel: a canvas 801 wide gives x = 400.5.
QPointF LayoutCanvas::editZoomFocalPoint() const
{
    return QPointF(width() / 2.0, height() / 2.0);
}

void LayoutCanvas::zoomOutStep()
{
    if (m_inputs.panZoomController)
        m_inputs.panZoomController->zoomOut(editZoomFocalPoint());
}

void LayoutCanvas::zoomInStep()
{
    if (m_inputs.panZoomController)
        m_inputs.panZoomController->zoomIn(editZoomFocalPoint());
}

void LayoutCanvas::resetEditZoom()
{
    if (m_inputs.panZoomController)
        m_inputs.panZoomController->setZoomAroundPoint(editZoomFocalPoint(), m_inputs.zoomSettings.defaultZoom);
}

void LayoutCanvas::setEditZoomPreset(double zoom)
{
    if (m_inputs.panZoomController)
        m_inputs.panZoomController->setZoomAroundPoint(editZoomFocalPoint(), zoom);
}

// The size to fit is sought in three steps: the size calculated from the live components, else the
// page's own canvas size, and for a side that is still not positive, the widget's side.
void LayoutCanvas::fitEditZoomToContent()
{
    if (!m_inputs.panZoomController)
        return;
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    QSizeF content;
    if (const std::optional<QSizeF> calculated = calculateCanvasSize(m_live))
        content = *calculated;
    else if (page)
        content = QSizeF(page->canvasWidth, page->canvasHeight);
    // Written as a negated comparison so that NaN is caught along with zero and with the -1 sides
    // of a default QSizeF. Each side falls back by itself.
    if (!(content.width() > 0))
        content.setWidth(width());
    if (!(content.height() > 0))
        content.setHeight(height());
    m_inputs.panZoomController->zoomToFit(content.width(), content.height(), width(), height());
}

void LayoutCanvas::resetPan()
{
    if (m_inputs.panZoomController)
        m_inputs.panZoomController->setPan(QPointF(0, 0));
}

void LayoutCanvas::wheelEvent(QWheelEvent *event)
{
    PanZoomController *controller = m_inputs.panZoomController;
    const bool edit = isEditMode();
    if (controller && !edit && !m_inputs.zoomSettings.wheelZoomEnabled) {
        // Without free zoom the wheel scrolls an operation page larger than
        // the window; the operation clamp keeps the content on screen.
        QPointF step = event->pixelDelta();
        // Devices that report no pixel delta give an angle instead, 120 units a notch. At 3 scroll
        // lines a notch, one notch pans by 1.0 * (3 * 20) = 60 pixels.
        if (step.isNull())
            step = QPointF(event->angleDelta()) / 120.0 * (QGuiApplication::styleHints()->wheelScrollLines() * 20);
        if (step.isNull()) {
            event->ignore();
            return;
        }
        event->accept();
        guardedPointerStep("wheel", [&] { controller->setPan(controller->panOffset() + step); });
        return;
    }
    // Free zoom is the layout's choice, in both modes; pinches are no wheel.
    if (!controller || !m_inputs.zoomSettings.wheelZoomEnabled ||
        (edit && (m_pointerClaimed || m_isDragging || m_resizeComponent)) || event->angleDelta().y() == 0) {
        // An ignored event goes on to the parent widget. In edit mode this also holds while a
        // pointer is claimed or a drag or resize runs, so that the scale does not change in the
        // middle of a gesture.
        event->ignore();
        return;
    }
    // Claimed, so that no scroll area around the canvas scrolls as well.
    event->accept();
    guardedPointerStep("wheel", [&] {
        // One step a notch, whatever its size; no modifier key counts.
        if (event->angleDelta().y() < 0)
            controller->zoomOut(event->position());
        else
            controller->zoomIn(event->position());
    });
}

// Native gestures have no handler of their own in QWidget, so they are picked out here. Those not
// used go to the base class, as do pinches in edit mode.
bool LayoutCanvas::event(QEvent *event)
{
    if (event->type() != QEvent::NativeGesture)
        return QWidget::event(event);
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    PanZoomController *controller = m_inputs.panZoomController;
    if (gesture->gestureType() != Qt::ZoomNativeGesture || isEditMode() || !controller ||
        !m_inputs.zoomSettings.wheelZoomEnabled)
        return QWidget::event(event);
    guardedPointerStep("pinch", [&] {
        // The gesture's value is the change since the last event, not a total, so each event
        // multiplies the present zoom: 0.05 at zoom 2 gives 2.1.
        controller->setZoomAroundPoint(gesture->position(), controller->zoomLevel() * (1 + gesture->value()));
    });
    event->accept();
    return true;
}

// An infinite canvas and a missing page both remove the bounds. Otherwise a page side that is not
// positive counts as 1, so the rectangle is never empty: 0 by 600 becomes 1 by 600.
void LayoutCanvas::updateCanvasBounds()
{
    PanZoomController *controller = m_inputs.panZoomController;
    if (!controller)
        return;
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    if (m_inputs.infiniteCanvasMode || !page) {
        controller->setCanvasBounds(std::nullopt);
        return;
    }
    controller->setCanvasBounds(QRectF(0, 0, page->canvasWidth > 0 ? page->canvasWidth : 1,
                                       page->canvasHeight > 0 ? page->canvasHeight : 1));
}

QSizeF LayoutCanvas::containerSize() const
{
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    const QPointF extent = layoutContentExtent(m_live);
    return layoutEditCanvasContainerSize(m_inputs.infiniteCanvasMode, page ? page->canvasWidth : 0,
                                         page ? page->canvasHeight : 0, extent.x(), extent.y());
}

// Compares the present viewport, container and insets with the last ones and asks for a clamp only
// when one differs. The sizes must be stored before the clamp runs, because clampDefinedEditPan()
// reads them rather than measuring again.
void LayoutCanvas::recordEditLayout()
{
    const QSizeF viewport(std::max(0, width()), std::max(0, height()));
    const QSizeF container = containerSize();
    if (viewport != m_lastViewportSize || container != m_lastContainerSize ||
        m_inputs.chromeInsets != m_lastChromeInsets) {
        m_lastViewportSize = viewport;
        m_lastContainerSize = container;
        m_lastChromeInsets = m_inputs.chromeInsets;
        scheduleDefinedPanClamp();
    }
}

void LayoutCanvas::scheduleDefinedPanClamp()
{
    // Requests made while one is waiting are merged, so a burst of layout changes costs one clamp.
    if (m_definedPanClampScheduled)
        return;
    m_definedPanClampScheduled = true;
    // Before the next event: the zoom's own step (a fit, a pan about a
    // point) finishes first, and the view is right before it is drawn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the clamp, so that a request raised by the clamp itself is queued and
            // not lost. It also means a failed clamp does not leave the flag set, which would
            // block all later ones.
            m_definedPanClampScheduled = false;
            // The lambda is run by Qt's event loop, which an exception must not pass through.
            try {
                clampDefinedEditPan();
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("Layout canvas: the pan clamp failed: ") + errorText(error);
            }
        },
        Qt::QueuedConnection);
}

// Applies to edit mode on a canvas that is not infinite, and needs a recorded viewport with both
// sides positive.
void LayoutCanvas::clampDefinedEditPan()
{
    PanZoomController *controller = m_inputs.panZoomController;
    if (!controller || !isEditMode() || m_inputs.infiniteCanvasMode || !(m_lastViewportSize.width() > 0) ||
        !(m_lastViewportSize.height() > 0))
        return;
    QSizeF content = m_lastContainerSize;
    // If either recorded side is unusable, the whole size is replaced by the page's, not just that
    // side.
    if (!(content.width() > 0) || !(content.height() > 0)) {
        const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
        content = page ? QSizeF(page->canvasWidth, page->canvasHeight) : QSizeF();
    }
    const LayoutDefinedPanLimits limits =
        layoutDefinedEditPanLimits(content, m_inputs.chromeInsets, m_lastViewportSize, controller->zoomLevel());
    const QPointF pan = controller->panOffset();
    if (limits.contains(pan))
        return;
    // std::clamp requires that a minimum is not above its maximum, so the limits must arrive in
    // order on both axes.
    controller->setPan(QPointF(std::clamp(pan.x(), limits.minPanX, limits.maxPanX),
                               std::clamp(pan.y(), limits.minPanY, limits.maxPanY)));
}

// Keeps the four limits between calls. While the canvas is hidden or has no area there is nothing
// to measure against, so the last limits are used again.
void LayoutCanvas::clampOperationPan()
{
    PanZoomController *controller = m_inputs.panZoomController;
    if (!controller || isEditMode())
        return;
    if (!isVisible() || width() <= 0 || height() <= 0) {
        // The limits are tested for a value before they are dereferenced, and for order because
        // std::clamp needs it. With none stored yet, the pan stays as it is.
        if (!m_operationPanMinX || !m_operationPanMaxX || !m_operationPanMinY || !m_operationPanMaxY ||
            *m_operationPanMinX > *m_operationPanMaxX || *m_operationPanMinY > *m_operationPanMaxY)
            return;
    } else {
        const QPointF extent = layoutContentExtent(m_live);
        const OperationCanvasPanPlan plan = planOperationCanvasPan(!m_live.isEmpty(), extent.x(), extent.y(),
                                                                   controller->zoomLevel(), width(), height());
        m_operationPanMinX = plan.minPanX;
        m_operationPanMinY = plan.minPanY;
        // A maximum of 0 means the pan is never positive, so the content's origin cannot move
        // right of or below the widget's corner. With a minimum of -200, a pan of 50 becomes 0 and
        // one of -350 becomes -200.
        m_operationPanMaxX = 0.0;
        m_operationPanMaxY = 0.0;
    }
    const QPointF pan = controller->panOffset();
    const QPointF clamped(std::clamp(pan.x(), *m_operationPanMinX, *m_operationPanMaxX),
                          std::clamp(pan.y(), *m_operationPanMinY, *m_operationPanMaxY));
    // A pan already within its limits causes no call back into the controller.
    if (clamped != pan)
        controller->setPan(clamped);
}

void LayoutCanvas::placeZoomBar()
{
    const bool edit = isEditMode();
    m_zoomBar->setVisible(edit);
    if (!edit)
        return;
    // Between the open sidebars.
    const int barHeight = int(LayoutEditorChrome::kBottomBarHeight);
    // The left inset is capped at the width and the right one at what remains, so the bar's width
    // cannot be negative. At width 500 with insets 300 and 250, the right becomes 200 and the bar
    // 0 wide.
    const int left = std::clamp(int(std::lround(m_inputs.chromeInsets.left())), 0, width());
    const int right = std::clamp(int(std::lround(m_inputs.chromeInsets.right())), 0, width() - left);
    // On a canvas lower than the bar, the top stays at 0 instead of going negative.
    m_zoomBar->setGeometry(left, std::max(0, height() - barHeight), width() - left - right, barHeight);
    m_zoomBar->raise();
}

} // namespace kelzo::layout
