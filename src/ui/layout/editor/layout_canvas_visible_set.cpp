// Which components the canvas builds: those on screen or near it, and those
// an edit needs.
#include "core/common/error_text.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_canvas_viewport.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelzo::layout {

namespace {

// How far the rectangle can move on either axis (strictly less) before the
// component's verdict (in or out) could change.
double verdictSlack(const UIComponent &component, const QRectF &visible, bool in)
{
    const double left = component.x;
    const double top = component.y;
    const double right = component.x + component.width;
    const double bottom = component.y + component.height;
    // A component without area is judged as a point at its top left corner.
    if (component.width <= 0 || component.height <= 0) {
        if (in)
            return std::min({left - visible.left(), visible.right() - left, top - visible.top(), visible.bottom() - top});
        return std::max({visible.left() - left, left - visible.right(), visible.top() - top, top - visible.bottom(), 0.0});
    }
    // Inside, crossing the nearest edge is enough to change the verdict, hence the minimum.
    if (in)
        return std::min({visible.right() - left, right - visible.left(), visible.bottom() - top, bottom - visible.top()});
    // Outside, the component stays out as long as one axis still separates it, hence the maximum.
    // If it starts 100 to the right of the rectangle and 250 below it, the slack is 250. The 0.0
    // covers a component that no axis separates, which forces a new check.
    return std::max({left - visible.right(), visible.left() - right, top - visible.bottom(), visible.top() - bottom, 0.0});
}

} // namespace

void LayoutCanvas::scheduleVisibleSetUpdate(bool panOnly)
{
    // Set before the early return, so a real change that arrives while a pan's update is already
    // waiting still forces a full pass.
    if (!panOnly)
        m_visibleSetStale = true;
    if (m_visibleSetUpdateScheduled)
        return;
    m_visibleSetUpdateScheduled = true;
    // After the pending paint, so the viewport has its size and the
    // transform its latest value; any number of requests meanwhile make one.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a request made during the update schedules another one, and
        // a failure does not block later requests.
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
    // Without a usable viewport the previous set and the stale flag stay as they are, so a pending
    // change is picked up by a later call.
    PanZoomController *panZoom = m_inputs.panZoomController;
    if (!panZoom || !isVisible() || width() <= 0 || height() <= 0)
        return;
    const QRectF visible = layoutCanvasVisibleRect(
        [panZoom](const QPointF &point) { return panZoom->screenToCanvas(point); }, QSizeF(size()));
    // A pan that cannot have changed any verdict since the last visit.
    const double zoom = panZoom->zoomLevel();
    // With a basis left edge of 100 and a slack of 40, a pan to 130 is skipped and one to 140 is
    // worked out again. Slack is measured at one zoom and one size, so a change in either also
    // needs a full pass.
    if (!m_visibleSetStale && m_visibleComponentIds && zoom == m_visibleBasisZoom &&
        size() == m_visibleBasisViewport &&
        std::abs(visible.left() - m_visibleBasisRect.left()) < m_visibleSlack &&
        std::abs(visible.top() - m_visibleBasisRect.top()) < m_visibleSlack)
        return;
    QSet<QString> shown;
    QSet<QString> all;
    all.reserve(m_live.size());
    // Stays infinite when no component depends on the rectangle, and then no pan at this zoom and
    // size needs another pass.
    double slack = std::numeric_limits<double>::infinity();
    for (const ComponentPtr &component : std::as_const(m_live)) {
        all.insert(component->id);
        // Kept components add nothing to the slack, since panning cannot remove them. A change in
        // which ones are kept is therefore noticed only through the stale flag.
        if (mustKeepMounted(*component)) {
            shown.insert(component->id);
            continue;
        }
        const bool in = layoutComponentIntersectsVisible(*component, visible);
        if (in)
            shown.insert(component->id);
        slack = std::min(slack, verdictSlack(*component, visible, in));
    }
    m_visibleSetStale = false;
    m_visibleBasisRect = visible;
    m_visibleBasisZoom = zoom;
    m_visibleBasisViewport = size();
    m_visibleSlack = slack;
    // Done before the comparison below: a new component off screen leaves the shown set equal, yet
    // must become known or visibleComponentsByZ would go on building it.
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
    // Checked before the controller, so a component being resized or awaiting its commit stays
    // built even without one.
    if ((m_resizeComponent && m_resizeComponent->id == id) || m_uncommittedGeometryIds.contains(id))
        return true;
    const EditModeController *controller = m_inputs.editController;
    if (!controller)
        return false;
    return controller->isSelected(id) || controller->isGroupMemberSelected(id) ||
           controller->isSingleSelectedInGroup(id) || controller->selectedRadioGroupId() == id;
}

// The caller passes the ids of all live components, so those merely off screen keep their ticks
// and only removed ones lose them.
void LayoutCanvas::pruneGeometryTicks(const QSet<QString> &keep)
{
    m_geometryTicks.removeIf([&](const auto &entry) { return !keep.contains(entry.key()); });
    m_contentTicks.removeIf([&](const auto &entry) { return !keep.contains(entry.key()); });
}

QList<ComponentPtr> LayoutCanvas::visibleComponentsByZ()
{
    QList<ComponentPtr> byZ = currentPageComponentsByZ();
    // Until the first pass has run there is no verdict, so the whole page is built.
    if (!m_visibleComponentIds)
        return byZ;
    byZ.removeIf([this](const ComponentPtr &component) {
        // A component added since the last pass is unknown and is built until the next pass judges
        // it. With a and b known and only a visible, a page of a, b and d yields a and d.
        return !m_visibleComponentIds->contains(component->id) && m_knownComponentIds.contains(component->id);
    });
    return byZ;
}

} // namespace kelzo::layout
