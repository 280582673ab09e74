// The canvas's selection outlines, corner handles, lock chips and the commit
// of a gesture's geometry.
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/images/image_aspect.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_selection_overlay.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

// Each colour belongs to one branch of selectionOutlines: green for the component or radio option
// chosen inside a group, orange for a group member or a lone selection, yellow for one of several
// selected.
const QColor kChosenOutline(0x4C, 0xAF, 0x50);
const QColor kGroupOutline(0xFF, 0x98, 0x00);
const QColor kMultiOutline(0xFF, 0xEB, 0x3B);

// Keep these kinds in step with lockedNow and toggleLock. A kind added only here would get a chip
// that reads as unlocked and does nothing when toggled.
bool lockableKind(const UIComponent &component)
{
    return dynamic_cast<const ImageComponent *>(&component) || dynamic_cast<const RTSPComponent *>(&component) ||
           dynamic_cast<const TextComponent *>(&component);
}

// Kinds without a lock read as unlocked, so selectionOutlines can ask this of any selected
// component without checking lockableKind first.
bool lockedNow(const UIComponent &component)
{
    if (const auto *image = dynamic_cast<const ImageComponent *>(&component))
        return image->locked;
    if (const auto *stream = dynamic_cast<const RTSPComponent *>(&component))
        return stream->locked;
    if (const auto *text = dynamic_cast<const TextComponent *>(&component))
        return text->locked;
    return false;
}

// The part of a handle's 8 × 8 square centred on the corner that lies inside
// the component: only it is drawn and takes presses.
QRectF liveQuarter(const UIComponent &component, const QString &handle)
{
    // For a component at (100, 50) sized 200 × 80, "bottomRight" gives the corner (300, 130) and
    // the square from (296, 126) to (304, 134). Clipping to the box leaves (296, 126) to (300,
    // 130), a 4 × 4 area. On a side shorter than 8 the live quarters overlap, and the search order
    // in handleAt settles which one takes the press.
    const double half = LayoutCanvas::kHandleSize / 2;
    const QRectF box(component.x, component.y, component.width, component.height);
    const double cx = handle.endsWith(QLatin1String("Left")) ? box.left() : box.right();
    const double cy = handle.startsWith(QLatin1String("top")) ? box.top() : box.bottom();
    return QRectF(cx - half, cy - half, LayoutCanvas::kHandleSize, LayoutCanvas::kHandleSize).intersected(box);
}

// The order matters: handleAt walks this list backwards, so where quarters overlap on a small
// component bottomRight wins over bottomLeft, and both win over the top handles.
const QStringList &handleNames()
{
    static const QStringList names{QStringLiteral("topLeft"), QStringLiteral("topRight"), QStringLiteral("bottomLeft"),
                                   QStringLiteral("bottomRight")};
    return names;
}

// QRectF::contains also accepts points on the right and bottom edges. Leaving those out means a
// point on an edge shared by two touching rectangles belongs to one of them only, and an empty
// rectangle holds no point.
bool containsHalfOpen(const QRectF &rect, const QPointF &point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() && point.y() < rect.bottom();
}

} // namespace

// The outlines come in m_live order, which handleAt and lockChipAt walk backwards. Outside edit
// mode, or without a controller, the list is empty.
QList<SelectionOutline> LayoutCanvas::selectionOutlines() const
{
    QList<SelectionOutline> outlines;
    const EditModeController *controller = m_inputs.editController;
    if (!controller || !controller->isEditMode())
        return outlines;
    for (const ComponentPtr &component : m_live) {
        if (!controller->isSelected(component->id))
            continue;
        SelectionOutline outline;
        outline.componentId = component->id;
        outline.box = QRectF(component->x, component->y, component->width, component->height);
        // A selected radio group counts as chosen only once one of its options is picked too;
        // until then it takes its colour from the branches below.
        const bool chosenRadio = component->type == QLatin1String("radioGroup") &&
                                 controller->selectedRadioGroupId() == component->id &&
                                 controller->selectedRadioOptionIndex().has_value();
        // Tested first, because a component chosen inside a group may also satisfy the group
        // member test and would then lose its own colour and wider line.
        if (controller->singleSelectedInGroupId() == component->id || chosenRadio) {
            outline.color = kChosenOutline;
            outline.width = 3;
        } else if (controller->isGroupMemberSelected(component->id) || controller->selectedCount() < 2) {
            outline.color = kGroupOutline;
            outline.width = 2;
        } else {
            outline.color = kMultiOutline;
            outline.width = 2;
        }
        outline.lockChip = lockableKind(*component);
        outline.locked = lockedNow(*component);
        outlines << outline;
    }
    return outlines;
}

// Only selected components offer handles. The body of a higher component does not block the
// search, so a handle of a selected component underneath it can still be hit.
std::optional<std::pair<ComponentPtr, QString>> LayoutCanvas::handleAt(const QPointF &point) const
{
    const EditModeController *controller = m_inputs.editController;
    if (!controller || !controller->isEditMode())
        return std::nullopt;
    // The last drawn is on top.
    for (auto it = m_live.crbegin(); it != m_live.crend(); ++it) {
        const ComponentPtr &component = *it;
        if (!controller->isSelected(component->id))
            continue;
        const QStringList &names = handleNames();
        for (auto name = names.crbegin(); name != names.crend(); ++name)
            if (containsHalfOpen(liveQuarter(*component, *name), point))
                return std::make_pair(component, *name);
    }
    return std::nullopt;
}

// The point must lie inside the component's box as well as on the chip, so any part of the chip
// that reaches past a small component takes no press.
ComponentPtr LayoutCanvas::lockChipAt(const QPointF &point) const
{
    const EditModeController *controller = m_inputs.editController;
    if (!controller || !controller->isEditMode())
        return nullptr;
    for (auto it = m_live.crbegin(); it != m_live.crend(); ++it) {
        const ComponentPtr &component = *it;
        const QRectF box(component->x, component->y, component->width, component->height);
        if (controller->isSelected(component->id) && lockableKind(*component) && containsHalfOpen(box, point) &&
            isOnImageLockChip(*component, point))
            return component;
    }
    return nullptr;
}

// The live component is not changed here. A copy with the lock flipped goes to onComponentUpdated,
// and without that callback the new state is dropped.
void LayoutCanvas::toggleLock(const QString &componentId)
{
    const ComponentPtr component = m_liveById.value(componentId);
    if (!component)
        return;
    ComponentPtr copy;
    if (const auto *image = dynamic_cast<const ImageComponent *>(component.get())) {
        ImageComponent::Changes changes;
        changes.locked = !image->locked;
        copy = std::make_shared<ImageComponent>(image->copyWithLayout(changes));
    } else if (const auto *stream = dynamic_cast<const RTSPComponent *>(component.get())) {
        RTSPComponent::Changes changes;
        changes.locked = !stream->locked;
        copy = std::make_shared<RTSPComponent>(stream->copyWithLayout(changes));
    } else if (const auto *text = dynamic_cast<const TextComponent *>(component.get())) {
        copy = std::make_shared<TextComponent>(text->copyWithLayout(!text->locked));
    }
    // Still null for a kind that has no lock, in which case there is nothing to report or redraw.
    if (!copy)
        return;
    if (m_inputs.onComponentUpdated)
        m_inputs.onComponentUpdated(copy);
    ++m_overlayTick;
    m_overlay->update();
}

// Records the geometry and pointer position at the press. handleDragUpdate overwrites the live
// component on each move, so these starting values cannot be read back from it later.
void LayoutCanvas::handleDragStart(const ComponentPtr &component, const QString &handle, const QPointF &canvasPoint)
{
    // A handle press replaces any move or pending tap on a locked component, so their state is
    // cleared before the resize begins.
    m_isDragging = false;
    m_pendingLockedTapId.reset();
    m_pendingLockedTapWasSelected = false;
    // While this is set, mustKeepMounted keeps the component built, wherever the resize takes it.
    m_resizeComponent = component;
    m_resizeHandle = handle;
    m_resizeStartSize = QSizeF(component->width, component->height);
    m_resizeStartPosition = QPointF(component->x, component->y);
    m_resizeStartPointer = canvasPoint;
    rebuild();
}

void LayoutCanvas::handleDragUpdate(const QPointF &canvasPoint)
{
    if (!m_resizeComponent || !m_resizeHandle || !m_resizeStartPointer || !m_resizeStartSize || !m_resizeStartPosition)
        return;
    // Measured from the press and not from the previous move, so rounding does not add up, and a
    // side held at its minimum grows again only once the pointer has come back past that point.
    const QPointF delta = canvasPoint - *m_resizeStartPointer;
    const double dx = delta.x();
    const double dy = delta.y();
    const double w0 = m_resizeStartSize->width();
    const double h0 = m_resizeStartSize->height();
    const double x0 = m_resizeStartPosition->x();
    const double y0 = m_resizeStartPosition->y();
    const auto atLeast = [](double v) { return std::max(kMinResizeSide, v); };
    const QString &handle = *m_resizeHandle;
    double w = w0;
    double h = h0;
    double x = x0;
    double y = y0;
    if (handle == QLatin1String("topLeft")) {
        w = atLeast(w0 - dx);
        h = atLeast(h0 - dy);
        // The position follows from the clamped size, which keeps the opposite corner still even
        // at the minimum. Starting from 200 × 100 at (50, 40), a move of (30, 10) gives 170 × 90
        // at (80, 50), provided the minimum is not reached: the right edge stays at 250 and the
        // bottom at 140.
        x = x0 + w0 - w;
        y = y0 + h0 - h;
    } else if (handle == QLatin1String("topRight")) {
        w = atLeast(w0 + dx);
        h = atLeast(h0 - dy);
        y = y0 + h0 - h;
    } else if (handle == QLatin1String("bottomLeft")) {
        w = atLeast(w0 - dx);
        h = atLeast(h0 + dy);
        x = x0 + w0 - w;
    } else if (handle == QLatin1String("bottomRight")) {
        w = atLeast(w0 + dx);
        h = atLeast(h0 + dy);
    }
    UIComponent &component = *m_resizeComponent;
    bool lockAspect = false;
    std::optional<double> storedRatio;
    // Only images and streams can hold a ratio; every other kind keeps the free size worked out
    // above.
    if (const auto *image = dynamic_cast<const ImageComponent *>(&component)) {
        lockAspect = image->lockAspectRatio;
        storedRatio = image->aspectRatio;
    } else if (const auto *stream = dynamic_cast<const RTSPComponent *>(&component)) {
        lockAspect = stream->lockAspectRatio;
        storedRatio = stream->aspectRatio;
    }
    if (lockAspect) {
        double ratio = 0;
        // Without a positive stored ratio the component's present shape is used, so 200 × 100
        // gives 2. With no height either, the ratio stays 0 and the free resize stands.
        if (storedRatio && *storedRatio > 0)
            ratio = *storedRatio;
        else if (component.height > 0)
            ratio = component.width / component.height;
        if (ratio > 0) {
            // The start geometry goes in as well, and all four results replace the free ones,
            // since changing a side to fit the ratio can also move the origin.
            const ImageAspectResizeResult locked = applyImageAspectLock(handle, ratio, w, h, x0, y0, w0, h0);
            w = locked.width;
            h = locked.height;
            x = locked.x;
            y = locked.y;
        }
    }
    component.x = x;
    component.y = y;
    component.width = w;
    component.height = h;
    // The live component already has its new geometry, but nobody has been told to keep it. The id
    // waits here until commitGeometryChanges, and repeated moves add it only once.
    m_uncommittedGeometryIds.insert(component.id);
    notifyComponentGeometry(component.id);
}

void LayoutCanvas::handleDragEnd()
{
    // The commit may find nothing to do, as when a handle is pressed and released without a move;
    // the resize state is cleared either way.
    commitGeometryChanges();
    m_resizeComponent.reset();
    m_resizeHandle.reset();
    m_resizeStartSize.reset();
    m_resizeStartPosition.reset();
    m_resizeStartPointer.reset();
    rebuild();
}

void LayoutCanvas::commitGeometryChanges()
{
    if (m_uncommittedGeometryIds.isEmpty())
        return;
    // Emptied before the callback runs, so a commit started from inside it finds no ids and does
    // not report the same change twice.
    const QSet<QString> ids = std::exchange(m_uncommittedGeometryIds, {});
    QList<ComponentPtr> committed;
    // Taken from m_live, so the list follows that order and an id whose component has gone in the
    // meantime is dropped.
    for (const ComponentPtr &component : std::as_const(m_live))
        if (ids.contains(component->id))
            committed << component;
    if (committed.isEmpty())
        return;
    if (m_inputs.onComponentsGeometryCommitted)
        m_inputs.onComponentsGeometryCommitted(committed);
    scheduleVisibleSetUpdate();
}

} // namespace kelzo::layout
