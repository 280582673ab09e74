// Which components the canvas builds: those on screen or near it, and those
// an edit needs.
#include "core/common/error_text.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_canvas_viewport.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QTimer>

namespace kelzo::layout {

void LayoutCanvas::scheduleVisibleSetUpdate()
{
    if (m_visibleSetUpdateScheduled)
        return;
    m_visibleSetUpdateScheduled = true;
    // After the pending paint, so the viewport has its size and the
    // transform its latest value; any number of requests meanwhile make one.
    QTimer::singleShot(0, this, [this] {
        m_visibleSetUpdateScheduled = false;
        try {
            updateVisibleComponentIds();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Layout canvas: the visible set failed: ") + errorText(error);
        }
    });
}

void LayoutCanvas::updateVisibleComponentIds()
{
    PanZoomController *panZoom = m_inputs.panZoomController;
    if (!panZoom || !isVisible() || width() <= 0 || height() <= 0)
        return;
    const QRectF visible = layoutCanvasVisibleRect(
        [panZoom](const QPointF &point) { return panZoom->screenToCanvas(point); }, QSizeF(size()));
    QSet<QString> shown;
    QSet<QString> all;
    all.reserve(m_live.size());
    for (const ComponentPtr &component : std::as_const(m_live)) {
        all.insert(component->id);
        if (mustKeepMounted(*component) || layoutComponentIntersectsVisible(*component, visible))
            shown.insert(component->id);
    }
    pruneGeometryTicks(all);
    m_knownComponentIds = all;
    if (m_visibleComponentIds && *m_visibleComponentIds == shown)
        return;
    m_visibleComponentIds = std::move(shown);
    ++m_visibleSetRebuilds;
    rebuild();
}

bool LayoutCanvas::mustKeepMounted(const UIComponent &component) const
{
    const QString &id = component.id;
    if ((m_resizeComponent && m_resizeComponent->id == id) || m_uncommittedGeometryIds.contains(id))
        return true;
    const EditModeController *controller = m_inputs.editController;
    if (!controller)
        return false;
    return controller->isSelected(id) || controller->isGroupMemberSelected(id) ||
           controller->isSingleSelectedInGroup(id) || controller->selectedRadioGroupId() == id;
}

void LayoutCanvas::pruneGeometryTicks(const QSet<QString> &keep)
{
    m_geometryTicks.removeIf([&](const auto &entry) { return !keep.contains(entry.key()); });
    m_contentTicks.removeIf([&](const auto &entry) { return !keep.contains(entry.key()); });
}

QList<ComponentPtr> LayoutCanvas::visibleComponentsByZ()
{
    QList<ComponentPtr> byZ = currentPageComponentsByZ();
    if (!m_visibleComponentIds)
        return byZ;
    byZ.removeIf([this](const ComponentPtr &component) {
        return !m_visibleComponentIds->contains(component->id) && m_knownComponentIds.contains(component->id);
    });
    return byZ;
}

} // namespace kelzo::layout
