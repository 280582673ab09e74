/*
 * Turns the notices of a CanvasDropPointer into a ghost widget and, on a drop, into a placed
 * component. Each notice reaches onPointerChanged, which ignores re-entry and lets dispatch choose
 * by phase: dragging refreshes the preview, dropped tries to accept, idle and cancelled end the
 * session. These steps update the ghost and drag fields and leave it to showState to create, move
 * or delete the widget to match. Screen positions become canvas units in dropCenterFromPointer and
 * are turned back in placeGhost.
 */
#include "ui/layout/editor/canvas_palette_drop.h"

#include "core/common/error_text.h"
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/model/image_component.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"
#include "ui/layout/editor/placed_component_host.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QEvent>

namespace kelzo::layout {

CanvasPaletteDrop::CanvasPaletteDrop(LayoutCanvas *canvas) : QObject(canvas), m_canvas(canvas)
{
    canvas->installEventFilter(this);
}

CanvasPaletteDrop::~CanvasPaletteDrop()
{
    disconnect(m_connection);
}

void CanvasPaletteDrop::setPointer(CanvasDropPointer *pointer)
{
    if (m_pointer == pointer)
        return;
    // The old link goes first, or both pointers would drive the same ghost. A null pointer leaves
    // the canvas with no link until the next call.
    disconnect(m_connection);
    m_pointer = pointer;
    if (pointer)
        m_connection = connect(pointer, &CanvasDropPointer::changed, this, [this] { onPointerChanged(); });
}

void CanvasPaletteDrop::onPointerChanged()
{
    // The notices this canvas causes itself (its own clear) are not handled again.
    if (m_handling)
        return;
    m_handling = true;
    try {
        dispatch();
        m_handling = false;
    } catch (const std::exception &error) {
        // The guard is lifted before the cleanup, so a notice sent by clear() goes through
        // dispatch again; endDragSession then returns early if that has already ended the session.
        m_handling = false;
        qWarning().noquote() << QStringLiteral("Layout canvas: a palette drop failed: ") + errorText(error);
        // The pointer must not stay in a drag nobody follows any more.
        try {
            if (m_pointer)
                m_pointer->clear();
            endDragSession();
        } catch (const std::exception &again) {
            qWarning().noquote() << QStringLiteral("Layout canvas: ending the palette drag failed: ") +
                                        errorText(again);
        }
    }
}

void CanvasPaletteDrop::dispatch()
{
    if (!m_pointer)
        return;
    switch (m_pointer->phase()) {
    case CanvasDropPointerPhase::dragging:
        // Marked before the preview looks at edit mode or the zone, so the event filter holds
        // canvas input back wherever the pointer is during the drag.
        markDragInProgress();
        updateDragPreview();
        break;
    case CanvasDropPointerPhase::dropped:
        finishDrop();
        break;
    case CanvasDropPointerPhase::idle:
    case CanvasDropPointerPhase::cancelled:
        endDragSession();
        break;
    }
}

void CanvasPaletteDrop::markDragInProgress()
{
    m_dragInProgress = true;
}

void CanvasPaletteDrop::updateDragPreview()
{
    if (!m_canvas->isEditMode())
        return;
    m_pointerOverDropZone = globalPointInDropZone(m_pointer->globalPosition());
    if (m_pointerOverDropZone)
        syncPreviewFromPointer();
    else
        hideGhost();
}

void CanvasPaletteDrop::syncPreviewFromPointer()
{
    const ComponentPtr payload = m_pointer->payload();
    if (!payload)
        return;
    const std::optional<QPointF> center = dropCenterFromPointer();
    if (!center)
        return;
    // The centre is snapped, not the corner: a component of 100 by 50 with its centre on (200,
    // 100) gets its top-left at (150, 75), whether or not that is a grid point.
    const QPointF snapped = m_canvas->snapToGrid(*center);
    // A move within the same grid step draws nothing new.
    if (m_ghostShown && m_ghostPayload == payload && m_dropPosition == snapped)
        return;
    m_ghostShown = true;
    m_ghostPayload = payload;
    m_dropPosition = snapped;
    showState();
}

// Leaves m_dragInProgress alone, unlike endDragSession, because the pointer may come back into the
// zone. The early return spares a redraw for each further move outside it.
void CanvasPaletteDrop::hideGhost()
{
    if (!m_ghostShown && !m_ghostPayload && !m_pointerOverDropZone)
        return;
    m_ghostShown = false;
    m_ghostPayload.reset();
    m_dropPosition.reset();
    m_pointerOverDropZone = false;
    showState();
}

void CanvasPaletteDrop::finishDrop()
{
    const ComponentPtr payload = m_pointer->payload();
    // The release point decides whether the drop counts; where the component lands comes from the
    // last preview, in acceptComponent.
    if (m_canvas->isEditMode() && payload && globalPointInDropZone(m_pointer->globalPosition())) {
        acceptComponent(payload);
        return;
    }
    m_pointer->clear();
    endDragSession();
}

void CanvasPaletteDrop::acceptComponent(const ComponentPtr &component)
{
    // Where the ghost was last shown, not where the button came up.
    std::optional<QPointF> center = m_dropPosition;
    // Unset when no preview came before the drop, for instance when the first notice seen is
    // already the drop.
    if (!center)
        center = dropCenterFromPointer();
    if (!center) {
        m_pointer->clear();
        endDragSession();
        return;
    }
    const QPointF topLeft = componentTopLeftForDropCenter(*component, m_canvas->snapToGrid(*center));
    // The payload object itself becomes the placed component. It is moved before the host gets it,
    // so the callback already sees the final position.
    component->x = topLeft.x();
    component->y = topLeft.y();
    const QPointer<LayoutCanvas> canvas(m_canvas);
    if (m_canvas->inputs().onComponentAdded)
        m_canvas->inputs().onComponentAdded(component);
    if (m_pointer)
        m_pointer->clear();
    if (!canvas)
        return;
    m_ghostPayload.reset();
    m_dropPosition.reset();
    m_ghostShown = false;
    m_pointerOverDropZone = false;
    m_dragInProgress = false;
    showState();
    if (EditModeController *controller = m_canvas->inputs().editController) {
        if (dynamic_cast<const ImageComponent *>(component.get()))
            controller->selectOnlyComponent(component->id);
        else
            controller->clearSelection();
    }
    m_canvas->m_dragComponentId.reset();
}

void CanvasPaletteDrop::endDragSession()
{
    if (!m_ghostShown && !m_ghostPayload && !m_pointerOverDropZone && !m_dragInProgress && !m_dropPosition)
        return;
    m_ghostShown = false;
    m_ghostPayload.reset();
    m_dropPosition.reset();
    m_pointerOverDropZone = false;
    m_dragInProgress = false;
    showState();
}

bool CanvasPaletteDrop::globalPointInDropZone(const std::optional<QPointF> &global) const
{
    if (!global || m_canvas->width() <= 0 || m_canvas->height() <= 0)
        return false;
    const QPointF local = m_canvas->mapFromGlobal(*global);
    const QSizeF size(m_canvas->width(), m_canvas->height());
    // Half-open on the right and bottom: on a canvas 800 wide, x = 799.5 is inside and x = 800 is
    // not.
    if (local.x() < 0 || local.y() < 0 || local.x() >= size.width() || local.y() >= size.height())
        return false;
    return LayoutEditorChrome::isInCanvasDropZone(m_canvas->inputs().chromeInsets, size, local);
}

std::optional<QPointF> CanvasPaletteDrop::dropCenterFromPointer() const
{
    if (!m_pointer || !m_pointer->globalPosition() || m_canvas->width() <= 0 || m_canvas->height() <= 0)
        return std::nullopt;
    QPointF local = m_canvas->mapFromGlobal(*m_pointer->globalPosition());
    const QMarginsF insets = m_canvas->inputs().chromeInsets;
    // In edit mode the point is pulled out from under the chrome while still in the widget's own
    // units, the ones the insets and size use; the conversion to canvas units has to come after.
    if (m_canvas->isEditMode() && !insets.isNull())
        local = LayoutEditorChrome::clampScreenPointToSafeArea(local, QSizeF(m_canvas->width(), m_canvas->height()),
                                                               insets);
    return m_canvas->screenToCanvas(local);
}

QPointF CanvasPaletteDrop::componentTopLeftForDropCenter(const UIComponent &component, const QPointF &center)
{
    return QPointF(center.x() - component.width / 2, center.y() - component.height / 2);
}

void CanvasPaletteDrop::showState()
{
    // A ghost needs all three parts. A widget made for another component id is dropped, while one
    // with the same id is kept and only moved.
    const bool wanted = m_ghostShown && m_ghostPayload && m_dropPosition;
    if (!wanted || (m_ghost && m_ghost->componentId() != m_ghostPayload->id)) {
        delete m_ghost;
        m_ghost = nullptr;
    }
    if (!wanted)
        return;
    if (!m_ghost) {
        // Captured by value: the lookup callback hands out this component for whatever id it is
        // asked, so the ghost needs no entry in the layout and keeps its payload alive.
        const ComponentPtr payload = m_ghostPayload;
        auto *ghost = new PlacedComponentHost(
            payload, [payload](const QString &) { return payload; },
            [this](const ComponentPtr &component, QWidget *parent) -> QWidget * {
                const auto &builder = m_canvas->inputs().componentBuilder;
                return builder ? builder(component, true, parent) : nullptr;
            },
            m_canvas);
        ghost->setObjectName(QStringLiteral("ghost_") + payload->id);
        // Without this the ghost, lying under the pointer, would take the mouse events meant for
        // the canvas.
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->rebuildContent();
        m_ghost = ghost;
    }
    placeGhost();
    m_ghost->show();
}

void CanvasPaletteDrop::placeGhost()
{
    if (!m_ghost || !m_ghostPayload || !m_dropPosition)
        return;
    const QPointF topLeft = componentTopLeftForDropCenter(*m_ghostPayload, *m_dropPosition);
    // A negative size is drawn as zero. Rounding to whole pixels comes after the canvas transform,
    // so the stored drop position keeps its precision.
    const QRectF box(topLeft, QSizeF(std::max(0.0, m_ghostPayload->width), std::max(0.0, m_ghostPayload->height)));
    m_ghost->place(m_canvas->canvasToScreenRect(box).toRect());
    // Above the components and the selection overlay, under the bottom bar.
    m_ghost->raise();
    if (LayoutCanvasZoomBar *bar = m_canvas->zoomBar(); bar && bar->isVisible())
        bar->raise();
}

bool CanvasPaletteDrop::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_canvas &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::NativeGesture)) {
        // The phase is asked as well as the flag, since the pointer may already be dragging before
        // its notice has been handled here. Button releases are not held back.
        const bool dragging = m_pointer && m_pointer->phase() == CanvasDropPointerPhase::dragging;
        if (m_dragInProgress || dragging) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelzo::layout
