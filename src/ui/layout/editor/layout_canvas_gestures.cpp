// The canvas's pointer gestures: selecting, moving with the grid, locked
// components and the view's own pan.
#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/selection_state.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_selection_overlay.h"
#include "ui/layout/editor/placed_component_host.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <cmath>

namespace kelzo::layout {

namespace {

// Image, stream preview and text components can be locked in place.
bool isLockable(const UIComponent &component)
{
    return dynamic_cast<const ImageComponent *>(&component) || dynamic_cast<const RTSPComponent *>(&component) ||
           dynamic_cast<const TextComponent *>(&component);
}

// Types without a lock count as unlocked, so callers can ask about whatever component was hit
// without checking `isLockable` first.
bool isLocked(const UIComponent &component)
{
    if (const auto *image = dynamic_cast<const ImageComponent *>(&component))
        return image->locked;
    if (const auto *stream = dynamic_cast<const RTSPComponent *>(&component))
        return stream->locked;
    if (const auto *text = dynamic_cast<const TextComponent *>(&component))
        return text->locked;
    return false;
}

QPointF centreOf(const UIComponent &component)
{
    return QPointF(component.x + component.width / 2, component.y + component.height / 2);
}

QPointF topLeftOf(const UIComponent &component)
{
    return QPointF(component.x, component.y);
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Runs one event's work. An exception drops the whole gesture uncommitted and clears the button
// and pan flags, so later moves count as plain hovering until a new press.
void LayoutCanvas::guardedPointerStep(const char *what, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Layout canvas: the pointer %1 failed: ").arg(QLatin1String(what)) +
                                    errorText(error);
        // Half a gesture must not go on with the next event.
        abandonGesture();
        m_buttonDown = false;
        m_panning = false;
        // The recovery rebuild has its own `try`, because a second exception thrown from inside
        // the handler would otherwise leave the event handler.
        try {
            rebuild();
        } catch (const std::exception &) {
        }
    }
}

// An operation page only records where a pan starts. In edit mode the press goes to the lock chip,
// a corner handle or the component below, and then possibly to the view's pan.
void LayoutCanvas::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Other buttons are accepted but start nothing, and they do not disturb a left-button gesture
    // that is under way.
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->position();
    guardedPointerStep("press", [&] {
        // A release that never came (the grab was lost) ends that gesture first.
        if (m_buttonDown) {
            const bool resizing = m_resizeHandle.has_value();
            handlePointerCancel();
            if (resizing)
                handleDragEnd();
        }
        m_buttonDown = true;
        m_panFrom = position;
        if (!isEditMode()) {
            m_panning = true;
            return;
        }
        // The handles and chips hit are those drawn before this press.
        const QPointF point = screenToCanvas(position);
        // A chip wins over a handle at the same point. Both are looked up before
        // `handlePointerDown`, which may change the selection and with it the chips and handles on
        // show.
        const ComponentPtr chip = lockChipAt(point);
        const auto handle = chip ? std::nullopt : handleAt(point);
        handlePointerDown(position);
        m_lockChipPressId = chip ? std::optional<QString>(chip->id) : std::nullopt;
        if (handle)
            handleDragStart(handle->first, handle->second, point);
        // Read after `handlePointerDown`, whose rebuild decides anew whether a drag may pan. Read
        // earlier, it would be the answer for the selection before this press.
        m_panning = m_panEnabled;
    });
}

void LayoutCanvas::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF position = event->position();
    guardedPointerStep("move", [&] {
        // Without the left button held a move is only a hover. This also covers a release that
        // never arrived: `m_buttonDown` stays set, but nothing is dragged.
        if (!m_buttonDown || !(event->buttons() & Qt::LeftButton)) {
            updateCursor(position);
            return;
        }
        if (isEditMode()) {
            handlePointerMove(position);
            if (m_resizeHandle)
                handleDragUpdate(screenToCanvas(position));
        }
        // The pan grows by the step since the last move, in screen pixels: from (100, 100) to
        // (104, 97) it gains (4, -3).
        if (m_panning && m_panEnabled && m_inputs.panZoomController)
            m_inputs.panZoomController->setPan(pan() + (position - m_panFrom));
        // Advanced even when nothing pans, so that a pan allowed in the middle of a press
        // continues from the current pointer position instead of jumping by the whole distance
        // since the press.
        m_panFrom = position;
    });
}

void LayoutCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->position();
    guardedPointerStep("release", [&] {
        if (!m_buttonDown)
            return;
        m_buttonDown = false;
        m_panning = false;
        if (!isEditMode())
            return;
        // `handlePointerUp` looks at `m_resizeComponent` to tell a resize from a click, so the
        // resize is ended only after it has run.
        const bool resizing = m_resizeHandle.has_value();
        handlePointerUp(position);
        if (resizing)
            handleDragEnd();
        // The lock toggles only when press and release fall on the chip of the same component;
        // sliding off the chip before the release leaves the lock as it was. The exchange empties
        // the stored id in either case.
        if (const std::optional<QString> chipId = std::exchange(m_lockChipPressId, std::nullopt)) {
            const ComponentPtr chip = lockChipAt(screenToCanvas(position));
            if (chip && chip->id == *chipId)
                toggleLock(*chipId);
        }
        updateCursor(position);
    });
}

// The hidden canvas may get no release, so the gesture ends here. What was already dragged is
// committed, while a pending click or chip press is dropped.
void LayoutCanvas::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_buttonDown)
        return;
    guardedPointerStep("cancel", [&] {
        m_buttonDown = false;
        m_panning = false;
        m_lockChipPressId.reset();
        const bool resizing = m_resizeHandle.has_value();
        handlePointerCancel();
        if (resizing)
            handleDragEnd();
    });
}

void LayoutCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // During a gesture the cursor shape is kept, even though the pointer has left the widget.
    if (!m_buttonDown)
        unsetCursor();
}

// Corner handles come before the component under the pointer, since their reach overlaps its box.
// The move cursor shows only where a selected component could really be dragged, so not over a
// locked one.
void LayoutCanvas::updateCursor(const QPointF &position)
{
    if (!isEditMode()) {
        unsetCursor();
        return;
    }
    const QPointF point = screenToCanvas(position);
    if (const auto handle = handleAt(point)) {
        // The top-left and bottom-right corners lie on the falling diagonal, the other two on the
        // rising one.
        const bool falling = handle->second == QLatin1String("topLeft") || handle->second == QLatin1String("bottomRight");
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        return;
    }
    const ComponentPtr hit = hitTest(point);
    if (hit && m_inputs.editController->isSelected(hit->id) && !isLocked(*hit))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

// Finds the topmost component at a canvas point, or null when there is none.
ComponentPtr LayoutCanvas::hitTest(const QPointF &point) const
{
    ComponentPtr best;
    // Walks the page backwards and replaces the best hit only for a strictly greater `zIndex`, so
    // among equals the later one in page order wins, as it is also drawn on top.
    for (auto it = m_live.crbegin(); it != m_live.crend(); ++it) {
        const UIComponent &component = **it;
        // The left and top edges belong to the box, the right and bottom ones do not: with x 0 and
        // width 100, a point at 100 misses. Two components that touch never both claim the shared
        // edge, and one without width or height is never hit.
        const bool inside = component.x <= point.x() && point.x() < component.x + component.width &&
                            component.y <= point.y() && point.y() < component.y + component.height;
        if (inside && (!best || component.zIndex > best->zIndex))
            best = *it;
    }
    return best;
}

SelectionState LayoutCanvas::determineSelectionState() const
{
    return SelectionState::fromController(*m_inputs.editController);
}

// Worked out from the current selection at each move, not stored at the press. The order matters:
// a member singled out of its group moves alone, even while the group itself still counts as
// selected.
DragType LayoutCanvas::determineDragType() const
{
    const SelectionState state = determineSelectionState();
    if (state.selectedGroupId && !state.singleSelectedInGroupId)
        return DragType::groupDrag;
    if (state.singleSelectedInGroupId)
        return DragType::isolatedDrag;
    if (state.isMultiselect())
        return DragType::multiselectDrag;
    return DragType::singleDrag;
}

// Rounds both axes to the nearest grid line: with a grid of 10, (23, 27) becomes (20, 30) and -15
// becomes -20. A grid size of zero or less falls back to 10, which also avoids dividing by zero.
QPointF LayoutCanvas::snapToGrid(const QPointF &point) const
{
    const double grid = m_inputs.gridSize > 0 ? m_inputs.gridSize : 10;
    // std::round takes halves away from zero.
    return QPointF(std::round(point.x() / grid) * grid, std::round(point.y() / grid) * grid);
}

// Moves the canvas's own copy and its frame at once. The document hears nothing yet; the id is
// noted in `m_uncommittedGeometryIds` for the commit at the gesture's end.
void LayoutCanvas::setComponentPosition(UIComponent &component, double x, double y)
{
    component.x = x;
    component.y = y;
    m_uncommittedGeometryIds.insert(component.id);
    // notifyComponentGeometry for a component at hand.
    ++geometryTickFor(component.id);
    if (PlacedComponentHost *host = m_hosts.value(component.id))
        placeHost(host, component);
    ++m_overlayTick;
    // A drag of several components sets the batching flag and repaints the overlay once itself
    // after the last one.
    if (!m_batchingGeometry)
        m_overlay->update();
}

// Leaves the resize state, the chip press and the uncommitted ids alone, because the release and
// cancel handlers still call `handleDragEnd` after this.
void LayoutCanvas::clearDragGestureState()
{
    m_isDragging = false;
    m_selectionChangedOnPress = false;
    m_pointerClaimed = false;
    m_pendingLockedTapWasSelected = false;
    m_pendingLockedTapId.reset();
    m_dragComponentId.reset();
    m_pressPosition.reset();
    m_pressCenter.reset();
    m_multiselectStartPositions.reset();
    m_groupStartPositions.reset();
    m_dragStartPosition.reset();
    m_pressSnapshot.reset();
    m_pressedComponentId.reset();
}

// Goes further than `clearDragGestureState`: it also forgets the resize, the chip press and the
// uncommitted ids, so no later step can commit part of the failed gesture.
void LayoutCanvas::abandonGesture()
{
    clearDragGestureState();
    m_uncommittedGeometryIds.clear();
    m_lockChipPressId.reset();
    m_resizeComponent.reset();
    m_resizeHandle.reset();
    m_resizeStartSize.reset();
    m_resizeStartPosition.reset();
    m_resizeStartPointer.reset();
}

// Turns the 20 screen pixels of reach into canvas units, so that a corner is equally easy to hit
// at each zoom: 10 units at zoom 2, 40 at zoom 0.5.
double LayoutCanvas::canvasHitSlop() const
{
    const double scale = zoom();
    return scale > 0 ? kCornerHitSlop / scale : kCornerHitSlop;
}

// The reach is a circle around each corner, so it extends outside the box as well as into it.
bool LayoutCanvas::isNearCornerHandle(const UIComponent &component, const QPointF &point) const
{
    const double slop = canvasHitSlop();
    const QPointF corners[] = {{component.x, component.y},
                               {component.x + component.width, component.y},
                               {component.x, component.y + component.height},
                               {component.x + component.width, component.y + component.height}};
    for (const QPointF &corner : corners)
        if (distance(corner, point) <= slop)
            return true;
    return false;
}

// Serves presses that hit no component but may still lie within reach of a selected corner.
bool LayoutCanvas::pointerNearSelectedCornerHandle(const QPointF &point) const
{
    const EditModeController &controller = *m_inputs.editController;
    QStringList candidates = controller.selectedComponentIds();
    if (const auto &member = controller.singleSelectedInGroupId(); member && !candidates.contains(*member))
        candidates << *member;
    // The group's members stand in only when no component is selected on its own.
    if (candidates.isEmpty() && controller.selectedGroupId() && controller.selectedGroup())
        candidates = controller.selectedGroup()->componentIds;
    for (const QString &id : std::as_const(candidates))
        if (const ComponentPtr component = m_liveById.value(id); component && isNearCornerHandle(*component, point))
            return true;
    return false;
}

// The chip is centred near the top edge and shrinks with narrow components. In canvas units, a
// width of 200 gives a chip of 88 starting 56 from the left; a width of 60 gives 48 starting at 6.
// At a width of 12 or less there is no chip to hit.
bool LayoutCanvas::isOnImageLockChip(const UIComponent &component, const QPointF &point) const
{
    const double chipWidth = std::clamp(component.width - 12, 0.0, kLockChipMaxWidth);
    const double left = component.x + (component.width - chipWidth) / 2;
    const double top = component.y + kLockChipTop;
    return left <= point.x() && point.x() < left + chipWidth && top <= point.y() && point.y() < top + kLockChipHeight;
}

// Starts a gesture: settles the selection as far as a press may, records the start positions and
// leaves the rest to the move and release steps. Each path either sets `m_dragComponentId`, which
// permits a drag, or leaves the decision to the release.
void LayoutCanvas::handlePointerDown(const QPointF &position)
{
    EditModeController *controller = m_inputs.editController;
    if (!controller || !controller->isEditMode())
        return;
    const QPointF point = screenToCanvas(position);
    m_pressPosition = position;
    m_pressCenter.reset();
    m_multiselectStartPositions.reset();
    m_groupStartPositions.reset();
    m_dragStartPosition.reset();
    m_pressSnapshot.reset();
    m_pressedComponentId.reset();
    m_pendingLockedTapId.reset();
    m_isDragging = false;
    m_selectionChangedOnPress = false;
    m_pointerClaimed = false;
    m_pendingLockedTapWasSelected = false;
    m_uncommittedGeometryIds.clear();

    const ComponentPtr hit = hitTest(point);
    if (!hit) {
        // A corner's reach extends past the box, so a press just outside it hits nothing. Without
        // this test it would clear the selection whose corner is being grabbed.
        if (pointerNearSelectedCornerHandle(point)) {
            // Left to the corner handle.
            m_pointerClaimed = true;
            rebuild();
            return;
        }
        controller->clearSelection();
        m_dragComponentId.reset();
        m_pressedComponentId.reset();
        m_isDragging = false;
        m_pointerClaimed = false;
        rebuild();
        return;
    }

    const ComponentPtr pressed = hit;
    const QString id = pressed->id;
    const bool wasSelected = controller->isSelected(id);
    const bool lockable = isLockable(*pressed);
    const bool locked = lockable && isLocked(*pressed);
    // On a selected component the corners are tested before the chip. A locked one swallows a
    // press near its corner, with no resize and no deselection; an unlocked one carries on below
    // as an ordinary press.
    if (lockable && wasSelected) {
        if (isNearCornerHandle(*pressed, point)) {
            if (locked) {
                m_pointerClaimed = true;
                rebuild();
                return;
            }
        } else if (isOnImageLockChip(*pressed, point)) {
            // The chip's own tap toggles the lock.
            return;
        }
    }
    // A locked component gets no drag id, so it cannot move. Its selection waits for the release,
    // because the press may still turn into a drag, which selects nothing.
    if (locked) {
        m_pendingLockedTapId = id;
        m_pendingLockedTapWasSelected = wasSelected;
        m_dragComponentId.reset();
        return;
    }

    m_pointerClaimed = true;
    const ButtonGroup *found = groupOf(id);
    // A copy, so that the steps below do not rely on the pointer from `groupOf` staying valid
    // across the controller calls that change the selection.
    const std::optional<ButtonGroup> group = found ? std::optional<ButtonGroup>(*found) : std::nullopt;
    m_pressedComponentId = id;
    // The selection as it was before this press. The branches and the snapshot below go by it,
    // while direct questions to `controller` see what the press has already changed.
    const SelectionState state = determineSelectionState();
    m_pressCenter = centreOf(*pressed);

    const auto memberPositions = [this](const ButtonGroup &g) {
        QList<std::pair<QString, QPointF>> positions;
        for (const QString &memberId : g.componentIds)
            if (const ComponentPtr member = m_liveById.value(memberId))
                positions.append({memberId, topLeftOf(*member)});
        return positions;
    };

    if (state.singleSelectedInGroupId) {
        m_dragComponentId = id;
        m_dragStartPosition = topLeftOf(*pressed);
    } else if (state.selectedGroupId) {
        if (!group)
            return; // the release decides
        m_dragComponentId = id;
        m_groupStartPositions = memberPositions(*group);
        m_dragStartPosition = topLeftOf(*pressed);
    } else if (group && state.selectedIds.isEmpty()) {
        m_groupStartPositions = memberPositions(*group);
        controller->selectGroup(*group);
        m_dragComponentId = id;
        // Tells the release that this press has already done the selecting. Otherwise the same
        // click would go on to act on the group it has just selected.
        m_selectionChangedOnPress = true;
    } else if (state.isSingle()) {
        m_dragComponentId = id;
        if (!controller->isSelected(id)) {
            controller->selectComponent(id);
            if (pressed->type == QLatin1String("radioGroup"))
                controller->selectRadioGroup(id);
            // Without this flag the release would toggle the component straight off again.
            m_selectionChangedOnPress = true;
        }
        m_dragStartPosition = topLeftOf(*pressed);
    } else if (state.isMultiselect()) {
        m_dragComponentId = id;
        m_dragStartPosition = topLeftOf(*pressed);
    }

    // Asks the controller, not `state`, so that a selection made by this very press counts. The
    // start positions of all selected components are kept, since each move is computed from them.
    if (controller->selectedCount() > 1 && !group) {
        m_pressCenter = centreOf(*pressed);
        QList<std::pair<QString, QPointF>> positions;
        for (const QString &selectedId : controller->selectedComponentIds())
            if (const ComponentPtr component = m_liveById.value(selectedId))
                positions.append({selectedId, topLeftOf(*component)});
        m_multiselectStartPositions = positions;
    }

    // Records the components this press may move. An empty snapshot stops a drag, and a group drag
    // requires each recorded member to be in it.
    QHash<QString, ComponentPtr> snapshot;
    if (state.singleSelectedInGroupId) {
        snapshot.insert(id, pressed);
    } else if (!state.selectedGroupId && (!group || state.hasSelection())) {
        if (state.isMultiselect()) {
            for (const QString &selectedId : controller->selectedComponentIds())
                if (const ComponentPtr component = m_liveById.value(selectedId))
                    snapshot.insert(selectedId, component);
        } else {
            snapshot.insert(id, pressed);
        }
    } else if (group) {
        for (const QString &memberId : group->componentIds)
            if (const ComponentPtr member = m_liveById.value(memberId))
                snapshot.insert(memberId, member);
    }
    m_pressSnapshot = snapshot;
    rebuild();
}

void LayoutCanvas::handlePointerMove(const QPointF &position)
{
    if (!isEditMode())
        return;
    // A press on a locked component that travels more than 15 pixels is no tap any more, so the
    // release will not change the selection.
    if (m_pendingLockedTapId && m_pressPosition && distance(position, *m_pressPosition) > kDragThreshold) {
        m_pendingLockedTapId.reset();
        m_pendingLockedTapWasSelected = false;
    }
    if (!m_dragComponentId || !m_pressPosition)
        return;
    // Measured in screen pixels, whatever the zoom: 12 across and 9 down is exactly 15 and does
    // not start a drag yet. Once started, the drag goes on even when the pointer comes back near
    // the press.
    if (distance(position, *m_pressPosition) <= kDragThreshold && !m_isDragging)
        return;
    m_isDragging = true;
    m_pointerClaimed = true;
    const QPointF point = screenToCanvas(position);
    if (!m_pressSnapshot || m_pressSnapshot->isEmpty())
        return;
    // Looked up by id at each move, because the page's copies can be replaced or go away during
    // the gesture.
    const ComponentPtr dragged = m_liveById.value(*m_dragComponentId);
    if (!dragged)
        return;
    switch (determineDragType()) {
    case DragType::groupDrag:
        if (groupOf(dragged->id))
            dragGroup(point);
        break;
    case DragType::isolatedDrag:
    case DragType::singleDrag:
        dragSingle(*dragged, point);
        break;
    case DragType::multiselectDrag:
        dragMultiselect(point);
        break;
    }
}

// Shifts a start position by the way from the pressed component's centre to the snapped pointer. A
// 100 × 60 component at (40, 40) has its centre at (90, 70); with the pointer snapped to (120,
// 100) it goes to (70, 70), so its centre, not its corner, lands on the grid point. Starting from
// the press position each time keeps rounding from adding up. Callers must have checked
// `m_pressCenter`.
QPointF LayoutCanvas::dragTarget(const QPointF &snapped, const QPointF &start) const
{
    return snapped - *m_pressCenter + start;
}

void LayoutCanvas::dragSingle(UIComponent &component, const QPointF &point)
{
    if (!m_dragStartPosition || !m_pressCenter)
        return;
    const QPointF target = dragTarget(snapToGrid(point), *m_dragStartPosition);
    setComponentPosition(component, target.x(), target.y());
}

// Shifts each selected component by the same offset, so the distances between them stay as they
// were.
void LayoutCanvas::dragMultiselect(const QPointF &point)
{
    if (!m_multiselectStartPositions || !m_pressCenter)
        return;
    const EditModeController &controller = *m_inputs.editController;
    if (controller.selectedCount() <= 1)
        return;
    const QPointF snapped = snapToGrid(point);
    // Restored on leaving the scope, also by an exception, so single moves later repaint the
    // overlay again.
    const QScopedValueRollback batching(m_batchingGeometry, true);
    QHash<QString, QPointF> starts;
    for (const auto &[id, start] : std::as_const(*m_multiselectStartPositions))
        starts.insert(id, start);
    for (const QString &id : controller.selectedComponentIds()) {
        const ComponentPtr component = m_liveById.value(id);
        const auto start = starts.constFind(id);
        // A component selected only after the press has no start position and stays where it is.
        if (!component || start == starts.constEnd())
            continue;
        const QPointF target = dragTarget(snapped, *start);
        setComponentPosition(*component, target.x(), target.y());
    }
    m_overlay->update();
}

void LayoutCanvas::dragGroup(const QPointF &point)
{
    if (!m_groupStartPositions || !m_pressCenter || m_groupStartPositions->isEmpty() || !m_pressSnapshot)
        return;
    // All or nothing: checked before the first member moves, so a group is not torn apart by a
    // drag that stops halfway.
    for (const auto &[id, start] : std::as_const(*m_groupStartPositions))
        if (!m_pressSnapshot->contains(id))
            return;
    const QPointF snapped = snapToGrid(point);
    const QScopedValueRollback batching(m_batchingGeometry, true);
    for (const auto &[id, start] : std::as_const(*m_groupStartPositions)) {
        const ComponentPtr component = m_liveById.value(id);
        if (!component)
            continue;
        const QPointF target = dragTarget(snapped, start);
        setComponentPosition(*component, target.x(), target.y());
    }
    m_overlay->update();
}

// Ends a gesture as a tap on a locked component, a click or a drag. Only a drag commits geometry;
// the other two change the selection.
void LayoutCanvas::handlePointerUp(const QPointF &)
{
    EditModeController *controller = m_inputs.editController;
    if (!controller || !controller->isEditMode())
        return;
    if (!m_isDragging && m_pendingLockedTapId) {
        const QString id = *std::exchange(m_pendingLockedTapId, std::nullopt);
        const bool wasSelected = std::exchange(m_pendingLockedTapWasSelected, false);
        if (wasSelected)
            controller->deselectComponent(id);
        else
            controller->selectOnlyComponent(id);
        rebuild();
        clearDragGestureState();
        return;
    }
    m_pendingLockedTapId.reset();
    m_pendingLockedTapWasSelected = false;
    // A resize by a handle is no click on its component, however short it was.
    if (!m_isDragging && m_pressedComponentId && !m_selectionChangedOnPress && !m_resizeComponent) {
        const QString id = *m_pressedComponentId;
        const ButtonGroup *found = groupOf(id);
        const std::optional<ButtonGroup> group = found ? std::optional<ButtonGroup>(*found) : std::nullopt;
        const bool inGroup = group && controller->selectedGroupId() == group->id;
        const bool isMember = group && controller->singleSelectedInGroupId() == id;
        // Repeated clicks on one group member take turns: the first press selects the group and
        // its release does nothing, the next click singles the member out, and the one after
        // returns to the group. `isMember` is tested before `inGroup` because both can hold at
        // once.
        const ClickAction action = !group   ? ClickAction::toggleSelection
                                   : isMember ? ClickAction::returnToGroup
                                   : inGroup  ? ClickAction::isolateComponent
                                              : ClickAction::noAction;
        switch (action) {
        case ClickAction::isolateComponent:
            controller->selectSingleInGroup(id, *group);
            break;
        case ClickAction::returnToGroup:
            controller->clearSingleSelectionInGroup();
            break;
        case ClickAction::toggleSelection: {
            const ComponentPtr component = m_liveById.value(id);
            const bool chosenRadio = component && component->type == QLatin1String("radioGroup") &&
                                     controller->selectedRadioGroupId() == id;
            // A click on the radio group already chosen leaves it selected instead of toggling it
            // off.
            if (!chosenRadio)
                controller->toggleSelection(id);
            break;
        }
        case ClickAction::noAction:
            break;
        }
        rebuild();
    }
    // Must come before the clearing below, which resets `m_isDragging`.
    if (m_isDragging)
        commitGeometryChanges();
    clearDragGestureState();
    rebuild();
}

// Ends a gesture that got no release. Components already dragged keep their new place and are
// committed, but no click is carried out.
void LayoutCanvas::handlePointerCancel()
{
    if (!isEditMode())
        return;
    if (m_isDragging)
        commitGeometryChanges();
    clearDragGestureState();
    rebuild();
}

} // namespace kelzo::layout
