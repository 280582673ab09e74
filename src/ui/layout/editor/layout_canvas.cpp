/*
 * Shows one page of a layout under pan and zoom, with live controls in operation mode and inert
 * previews in edit mode. The canvas works on its own copies of the page's components:
 * syncFromDocument() compares them with the document, notifies the frames of changed ones and ends
 * in rebuild(), which matches the frames to the visible components. Frames are children of one
 * contents widget and are placed relative to m_contentsRect, so a pan moves that widget and leaves
 * them alone. Zoom places every frame again.
 */
#include "ui/layout/editor/layout_canvas.h"

#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_canvas_viewport.h"
#include "ui/layout/editor/canvas_backdrop_layer.h"
#include "ui/layout/editor/canvas_component_copy.h"
#include "ui/layout/editor/canvas_guides_painter.h"
#include "ui/layout/editor/canvas_palette_drop.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"
#include "ui/layout/editor/layout_selection_overlay.h"
#include "ui/layout/editor/placed_component_host.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QDebug>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

const QColor kCanvasBackground(0x12, 0x12, 0x12);

} // namespace

LayoutCanvas::LayoutCanvas(LayoutCanvasInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName((isEditMode() ? QStringLiteral("canvas_") : QStringLiteral("operation_canvas_")) + m_inputs.pageId);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A click on the canvas leaves the keyboard focus where it was (the
    // property panel's field, the page's shortcuts).
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Qt does not clear the background with this attribute, so paintEvent() has to fill every
    // pixel that the backdrop leaves bare.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_contents = new QWidget(this);
    m_contents->setObjectName(QStringLiteral("canvasContents"));
    m_contents->setFocusPolicy(Qt::NoFocus);
    m_backdrop = new CanvasBackdropLayer(kCanvasBackground, m_contents);
    m_overlay = new LayoutSelectionOverlay(this);
    m_zoomBar = new LayoutCanvasZoomBar(this);
    m_paletteDrop = new CanvasPaletteDrop(this);
    m_paletteDrop->setPointer(m_inputs.dropPointer);
    // Mode and zoom are set before connectSources(), so the controller's signal cannot reach
    // onTransformChanged() while the canvas is still being put together.
    if (m_inputs.panZoomController) {
        m_inputs.panZoomController->setInfiniteCanvasMode(m_inputs.infiniteCanvasMode);
        if (!isEditMode())
            m_inputs.panZoomController->setZoom(m_inputs.zoomSettings.defaultZoom);
        m_placedZoom = m_inputs.panZoomController->zoomLevel();
        m_lastTransformScale = m_placedZoom;
    }
    m_lastEditMode = isEditMode();
    syncFromDocument(std::nullopt);
    connectSources();
    rebuild();
}

LayoutCanvas::~LayoutCanvas()
{
    // Disconnected first, so that no signal arrives while the frames are being deleted.
    disconnectSources();
    // The frames ask this canvas for their components: they go first.
    delete m_contents;
    m_contents = nullptr;
    m_hosts.clear();
}

bool LayoutCanvas::isEditMode() const
{
    return m_inputs.editController && m_inputs.editController->isEditMode();
}

void LayoutCanvas::connectSources()
{
    if (m_inputs.document)
        m_sourceConnections << connect(m_inputs.document.get(), &LayoutDocument::changed, this,
                                       [this](const LayoutChange &change) {
                                           // Exceptions are caught in each of these handlers
                                           // because Qt does not support one leaving a slot.
                                           try {
                                               onDocumentChanged(change);
                                           } catch (const std::exception &error) {
                                               qWarning().noquote()
                                                   << QStringLiteral("Layout canvas: a layout change failed: ") +
                                                          errorText(error);
                                           }
                                       });
    if (m_inputs.editController)
        m_sourceConnections << connect(m_inputs.editController, &EditModeController::changed, this, [this] {
            try {
                onSelectionChanged();
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("Layout canvas: a selection change failed: ") + errorText(error);
            }
        });
    if (m_inputs.panZoomController)
        m_sourceConnections << connect(m_inputs.panZoomController, &PanZoomController::changed, this, [this] {
            try {
                onTransformChanged();
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("Layout canvas: a pan or zoom failed: ") + errorText(error);
            }
        });
}

void LayoutCanvas::disconnectSources()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
}

void LayoutCanvas::dropControls()
{
    qDeleteAll(m_hosts);
    m_hosts.clear();
    // An empty stack order makes the next rebuild() raise the new frames, even when the same ids
    // come back in the same order.
    m_stackOrder.clear();
}

void LayoutCanvas::rebuildControls()
{
    dropControls();
    // The host may be answering a document change this canvas has not heard
    // (new inputs connect anew in the middle of it): take the page again.
    syncFromDocument(std::nullopt);
}

void LayoutCanvas::setInputs(LayoutCanvasInputs inputs)
{
    // These comparisons need the old inputs, so they are made before the new ones are moved in.
    const bool samePage = inputs.document == m_inputs.document && inputs.pageId == m_inputs.pageId;
    const bool infiniteChanged = inputs.infiniteCanvasMode != m_inputs.infiniteCanvasMode;
    const double previousDefaultZoom = m_inputs.zoomSettings.defaultZoom;
    // The old sources are released before m_inputs is replaced and the new ones connected after
    // it, so each handler runs once per signal and reads the inputs it belongs to.
    disconnectSources();
    m_inputs = std::move(inputs);
    connectSources();
    m_paletteDrop->setPointer(m_inputs.dropPointer);
    if (m_inputs.panZoomController) {
        if (infiniteChanged)
            m_inputs.panZoomController->setInfiniteCanvasMode(m_inputs.infiniteCanvasMode);
        // The zoom is reset only when the default itself changed; other new inputs leave the
        // user's current zoom alone.
        if (!isEditMode() && !(m_inputs.zoomSettings.defaultZoom == previousDefaultZoom))
            m_inputs.panZoomController->setZoom(m_inputs.zoomSettings.defaultZoom);
    }
    if (infiniteChanged && !m_inputs.infiniteCanvasMode && isEditMode())
        scheduleDefinedPanClamp();
    // Pan limits, a running gesture and the cached z-order belong to the old page and must not
    // carry over.
    if (!samePage) {
        m_operationPanMinX.reset();
        m_operationPanMaxX.reset();
        m_operationPanMinY.reset();
        m_operationPanMaxY.reset();
        abandonGesture();
        m_zOrderCacheIds.reset();
        m_zOrderCacheKey.reset();
        syncFromDocument(std::nullopt);
        // Gathered after the sync, when m_live already holds the components of the new page.
        QSet<QString> ids;
        for (const ComponentPtr &component : std::as_const(m_live))
            ids.insert(component->id);
        pruneGeometryTicks(ids);
    }
    scheduleVisibleSetUpdate();
    m_zoomBar->refresh();
    // Also needed for the same page, since grid, guides, toolbar or mode may have changed without
    // any change in the document.
    rebuild();
}

void LayoutCanvas::onDocumentChanged(const LayoutChange &change)
{
    if (change.replacesContents()) {
        // Whatever a gesture moved belongs to objects the document no longer holds.
        abandonGesture();
        m_zOrderCacheIds.reset();
        m_zOrderCacheKey.reset();
        syncFromDocument(std::nullopt);
        return;
    }
    // A change without a page id counts as touching this page.
    const bool onThisPage = change.pageId.isEmpty() || change.pageId == m_inputs.pageId;
    if (change.parts.testFlag(LayoutChange::pages)) {
        syncFromDocument(std::nullopt);
    } else if (change.parts.testFlag(LayoutChange::components) && onThisPage) {
        // A change that names no components may concern any of them, so the whole page is
        // compared.
        if (change.componentIds.isEmpty())
            syncFromDocument(std::nullopt);
        else
            syncFromDocument(QSet<QString>(change.componentIds.begin(), change.componentIds.end()));
    } else if (change.parts.testFlag(LayoutChange::groups)) {
        // Group changes alone leave the component copies as they are; frames and outlines are only
        // laid out again.
        rebuild();
    }
}

// `named` limits which known components are compared; without it all are. Components new to the
// page are copied in either case, and those the page no longer holds drop out of m_live.
void LayoutCanvas::syncFromDocument(const std::optional<QSet<QString>> &named)
{
    m_visibleSetStale = true;
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    QList<ComponentPtr> fresh;
    QHash<QString, ComponentPtr> byId;
    QStringList contentIds;
    QStringList geometryIds;
    if (page) {
        fresh.reserve(page->components.size());
        for (const ComponentPtr &stored : std::as_const(page->components)) {
            // Empty entries are skipped, and of two components with the same id the first one
            // wins.
            if (!stored || byId.contains(stored->id))
                continue;
            ComponentPtr mine = m_liveById.value(stored->id);
            if (!mine) {
                mine = copyCanvasComponent(*stored);
            } else if (!named || named->contains(stored->id)) {
                // A geometry the running gesture has not committed yet stays.
                const bool moving = m_uncommittedGeometryIds.contains(stored->id);
                switch (compareCanvasComponents(*mine, *stored)) {
                case CanvasComponentDifference::none:
                    break;
                case CanvasComponentDifference::geometry:
                    if (!moving) {
                        // The copy is changed in place, so holders of this object see the new
                        // geometry without a new lookup.
                        mine->x = stored->x;
                        mine->y = stored->y;
                        mine->width = stored->width;
                        mine->height = stored->height;
                        geometryIds << stored->id;
                    }
                    break;
                case CanvasComponentDifference::content: {
                    // Changed content gets a fresh copy instead of an update in place. During a
                    // gesture that copy takes over the position and size shown so far, so the
                    // component does not jump back under the pointer.
                    ComponentPtr copy = copyCanvasComponent(*stored);
                    if (moving) {
                        copy->x = mine->x;
                        copy->y = mine->y;
                        copy->width = mine->width;
                        copy->height = mine->height;
                    }
                    mine = copy;
                    contentIds << stored->id;
                    break;
                }
                }
            }
            fresh << mine;
            byId.insert(mine->id, mine);
        }
    }
    // The new lists must be in place before the notifications below, because the frames look their
    // component up in m_liveById.
    m_live = std::move(fresh);
    m_liveById = std::move(byId);
    // A running resize is pointed at the new copy; otherwise it would go on changing an object
    // that is no longer drawn.
    if (m_resizeComponent)
        if (ComponentPtr now = m_liveById.value(m_resizeComponent->id))
            m_resizeComponent = now;
    // Content goes first and geometry second, but no id is in both lists, since each component
    // falls into one case of the comparison.
    for (const QString &id : std::as_const(contentIds))
        notifyComponentContent(id);
    for (const QString &id : std::as_const(geometryIds))
        notifyComponentGeometry(id);
    rebuild();
}

void LayoutCanvas::onTransformChanged()
{
    if (!m_inputs.panZoomController)
        return;
    const double zoom = m_inputs.panZoomController->zoomLevel();
    // The tiny tolerance keeps rounding noise in the zoom from placing every frame again during a
    // plain pan.
    const bool zoomed = std::abs(zoom - m_placedZoom) > 1e-12;
    if (zoomed) {
        m_placedZoom = zoom;
        for (PlacedComponentHost *host : std::as_const(m_hosts))
            placeHost(host);
        placeBackdrop();
    }
    // After a zoom the scroll is not even tried, as moved pixels would show the old scale. A pan
    // takes the full placement only when scrollToPan() refuses.
    if (zoomed || !scrollToPan()) {
        placeContents();
        placeOverlay();
        m_overlay->update();
        update();
    }
    m_paletteDrop->placeGhost();
    scheduleVisibleSetUpdate(!zoomed);
    if (isEditMode()) {
        if (!m_inputs.infiniteCanvasMode) {
            // A pan is pulled back at once; a zoom once the step that made it is done.
            const double change = std::abs(zoom - m_lastTransformScale);
            m_lastTransformScale = zoom;
            if (change > PanZoomController::kZoomTolerance)
                scheduleDefinedPanClamp();
            else
                clampDefinedEditPan();
        }
    } else {
        clampOperationPan();
    }
}

void LayoutCanvas::onSelectionChanged()
{
    const bool edit = isEditMode();
    if (edit != m_lastEditMode) {
        m_lastEditMode = edit;
        if (!edit)
            // Back at the layout's own zoom once the page shows operation mode.
            QTimer::singleShot(0, this, [this] {
                // The mode is asked again because this runs on a later turn of the event loop,
                // when edit mode may be back.
                if (!isEditMode() && m_inputs.panZoomController)
                    m_inputs.panZoomController->setZoom(m_inputs.zoomSettings.defaultZoom);
            });
        m_zoomBar->refresh();
    }
    scheduleVisibleSetUpdate();
    rebuild();
}

quint64 &LayoutCanvas::geometryTickFor(const QString &id)
{
    // An id seen for the first time is added with a counter of zero.
    return m_geometryTicks[id];
}

quint64 &LayoutCanvas::contentTickFor(const QString &id)
{
    return m_contentTicks[id];
}

void LayoutCanvas::notifyComponentGeometry(const QString &id)
{
    // The counter rises even when the component has no frame, for instance because it is out of
    // view.
    ++geometryTickFor(id);
    if (PlacedComponentHost *host = m_hosts.value(id))
        placeHost(host);
    ++m_overlayTick;
    // A step that moves many components asks for the overlay once, at its end.
    if (!m_batchingGeometry)
        m_overlay->update();
}

void LayoutCanvas::notifyComponentContent(const QString &id)
{
    // New content counts as a geometry change too, since the fresh copy may differ in position and
    // size as well.
    ++geometryTickFor(id);
    ++contentTickFor(id);
    if (PlacedComponentHost *host = m_hosts.value(id)) {
        placeHost(host);
        // The existing widget is kept only if there is an updater, the frame has proper content
        // and the updater reports success. In all other cases the content is built anew.
        const bool kept = m_inputs.componentUpdater && host->content() && !host->showsBrokenBox()
                          && m_inputs.componentUpdater(host->content(), host->live());
        if (!kept)
            host->rebuildContent();
    }
    ++m_overlayTick;
    m_overlay->update();
}

QList<ComponentPtr> LayoutCanvas::currentPageComponentsByZ()
{
    // The key covers ids and z-indexes in page order, so an added, removed, reordered or restacked
    // component gives a new key and a new sort.
    size_t key = 0;
    for (const ComponentPtr &component : std::as_const(m_live))
        key = qHashMulti(key, component->id, component->zIndex);
    if (m_zOrderCacheIds && m_zOrderCacheKey == key && m_zOrderCacheIds->size() == m_live.size()) {
        // The cache holds ids, not objects: a component whose copy was swapped since the sort is
        // still returned in its current form.
        QList<ComponentPtr> ordered;
        ordered.reserve(m_zOrderCacheIds->size());
        for (const QString &id : std::as_const(*m_zOrderCacheIds))
            if (ComponentPtr component = m_liveById.value(id))
                ordered << component;
        return ordered;
    }
    QList<ComponentPtr> sorted = m_live;
    // Stable, so equal z-indexes keep the page order: a=2, b=0, c=2 gives b, a, c.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ComponentPtr &a, const ComponentPtr &b) { return a->zIndex < b->zIndex; });
    QStringList ids;
    ids.reserve(sorted.size());
    for (const ComponentPtr &component : std::as_const(sorted))
        ids << component->id;
    m_zOrderCacheIds = ids;
    m_zOrderCacheKey = key;
    return sorted;
}

PlacedComponentHost *LayoutCanvas::buildComponentHost(const ComponentPtr &component)
{
    // The frame gets a lookup by id, as syncFromDocument() may replace the component object during
    // the frame's lifetime.
    auto *host = new PlacedComponentHost(
        component, [this](const QString &id) { return m_liveById.value(id); },
        [this](const ComponentPtr &live, QWidget *parent) -> QWidget * {
            return m_inputs.componentBuilder ? m_inputs.componentBuilder(live, isEditMode(), parent) : nullptr;
        },
        m_contents);
    geometryTickFor(component->id);
    contentTickFor(component->id);
    host->setAttribute(Qt::WA_TransparentForMouseEvents, isEditMode());
    // Content and place are set before show(), so the frame does not appear empty or in a wrong
    // spot first.
    host->rebuildContent();
    placeHost(host);
    host->show();
    return host;
}

void LayoutCanvas::rebuild()
{
    // Panning is off while a component is dragged or resized, or while something else has claimed
    // the pointer.
    m_panEnabled = !(m_isDragging || m_pointerClaimed || m_resizeComponent);
    const bool edit = isEditMode();
    // Edit mode shows inert previews that take no input, so every press
    // reaches the canvas; operation mode shows the live controls.
    if (m_contents->testAttribute(Qt::WA_TransparentForMouseEvents) != edit || m_hosts.isEmpty()) {
        // The builder is given the mode when it creates content, so frames made for the other mode
        // cannot be reused.
        if (!m_hosts.isEmpty()) {
            qDeleteAll(m_hosts);
            m_hosts.clear();
            m_stackOrder.clear();
        }
        m_contents->setAttribute(Qt::WA_TransparentForMouseEvents, edit);
    }
    // Must come before frames are built or placed, because hostRect() measures from the top left
    // of m_contentsRect.
    updateContentsRect();
    if (edit)
        recordEditLayout();
    const QList<ComponentPtr> wanted = visibleComponentsByZ();
    QStringList order;
    order.reserve(wanted.size());
    QSet<QString> wantedIds;
    for (const ComponentPtr &component : wanted) {
        if (wantedIds.contains(component->id))
            continue;
        wantedIds.insert(component->id);
        order << component->id;
        if (PlacedComponentHost *host = m_hosts.value(component->id))
            placeHost(host);
        else
            m_hosts.insert(component->id, buildComponentHost(component));
    }
    // Frames of components that are no longer wanted are deleted; erase() returns the next entry,
    // so the iterator stays valid.
    for (auto it = m_hosts.begin(); it != m_hosts.end();) {
        if (wantedIds.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_hosts.erase(it);
    }
    // The list runs from lowest to highest, so raising each in turn leaves the last on top. An
    // unchanged order skips this work.
    if (order != m_stackOrder) {
        for (const QString &id : std::as_const(order))
            m_hosts.value(id)->raise();
        m_stackOrder = order;
    }
    placeBackdrop();
    placeContents();
    placeOverlay();
    // Raised after the frames are settled so that the outlines lie above the contents widget.
    m_overlay->raise();
    m_overlay->update();
    m_paletteDrop->placeGhost();
    placeToolbar();
    updateCanvasBounds();
    if (!edit)
        clampOperationPan();
    update();
}

// Edges are rounded rather than widths, so neighbours share an edge without gap or overlap. At
// zoom 1.5 with origin 0, a box from 1 to 2 spans pixels 2 to 3, and its neighbour from 2 to 3
// spans 3 to 5.
QRect LayoutCanvas::hostRect(const UIComponent &component) const
{
    const double zoom = m_placedZoom;
    const QPointF origin = m_contentsRect.topLeft();
    const int left = int(std::lround((component.x - origin.x()) * zoom));
    const int top = int(std::lround((component.y - origin.y()) * zoom));
    const int right = int(std::lround((component.x + component.width - origin.x()) * zoom));
    const int bottom = int(std::lround((component.y + component.height - origin.y()) * zoom));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void LayoutCanvas::placeHost(PlacedComponentHost *host)
{
    placeHost(host, *host->live());
}

void LayoutCanvas::placeHost(PlacedComponentHost *host, const UIComponent &component)
{
    const QRectF box(component.x, component.y, std::max(0.0, component.width), std::max(0.0, component.height));
    // A component that reaches outside the covered area first widens it; that step places the
    // known frames anew, so nothing is left to do here.
    if (!m_contentsRect.contains(box) && coverWithContents(box))
        return;
    host->place(hostRect(component));
}

bool LayoutCanvas::coverWithContents(const QRectF &box)
{
    const QRectF wider = m_contentsRect.united(box);
    // A box with neither width nor height fails QRectF::contains() but adds nothing to the union.
    // The caller then gets false and places the frame itself.
    if (wider == m_contentsRect)
        return false;
    m_contentsRect = wider;
    // Growing to the left or top moves the origin, which shifts every frame inside the contents.
    // With the origin going from 0 to -20 at zoom 1, a frame at x 0 moves to 20, while the
    // contents widget moves 20 to the left.
    for (PlacedComponentHost *host : std::as_const(m_hosts))
        host->place(hostRect(*host->live()));
    placeBackdrop();
    placeContents();
    return true;
}

void LayoutCanvas::updateContentsRect()
{
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    const QPointF extent = layoutContentExtent(m_live);
    QSizeF container = page ? QSizeF(page->canvasWidth, page->canvasHeight) : QSizeF();
    if (isEditMode())
        container = layoutEditCanvasContainerSize(m_inputs.infiniteCanvasMode, container.width(), container.height(),
                                                  extent.x(), extent.y());
    // The area is at least 1 by 1 and starts at the canvas origin. Each component is then added,
    // so those at negative positions or beyond the page edge are not cut off by the contents
    // widget.
    QRectF covered(QPointF(0, 0), container.expandedTo(QSizeF(1, 1)));
    for (const ComponentPtr &component : std::as_const(m_live))
        covered |= QRectF(component->x, component->y, std::max(0.0, component->width),
                          std::max(0.0, component->height));
    if (covered == m_contentsRect)
        return;
    // The origin may have moved, so all frames are placed anew before the contents widget follows.
    m_contentsRect = covered;
    for (PlacedComponentHost *host : std::as_const(m_hosts))
        host->place(hostRect(*host->live()));
    placeBackdrop();
    placeContents();
}

// Size is rounded up with one pixel to spare, so that rounded edges of the frames still fit
// inside: a width of 100.2 at zoom 1 gives 102.
QRect LayoutCanvas::contentsPlacement() const
{
    const QPointF topLeft = m_contentsRect.topLeft() * m_placedZoom + pan();
    return QRect(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())),
                 int(std::ceil(m_contentsRect.width() * m_placedZoom)) + 1,
                 int(std::ceil(m_contentsRect.height() * m_placedZoom)) + 1);
}

void LayoutCanvas::placeContents()
{
    const QRect placed = contentsPlacement();
    // Remembered as the base from which scrollToPan() measures the next step.
    m_placedPan = pan();
    if (m_contents->geometry() != placed)
        m_contents->setGeometry(placed);
}

bool LayoutCanvas::scrollToPan()
{
    // Tries to show a pan by shifting the pixels already drawn. From pan (10, 10) to (13, 10) the
    // step is 3 whole pixels and can scroll; to (12.5, 10) it rounds to 3, differs from 2.5 and is
    // refused.
    const QPointF step = pan() - m_placedPan;
    const QPoint pixels(int(std::lround(step.x())), int(std::lround(step.y())));
    // Only a step by whole pixels of the screen moves every drawn pixel
    // exactly where a new paint would put it; the infinite canvas's grid is
    // drawn with the view.
    const double ratio = devicePixelRatioF();
    // It also refuses when the step is as large as the view, when the contents would not land
    // exactly on their computed place, or when the shifted overlay would no longer cover the view.
    // The caller then places everything in full.
    if (pixels.isNull() || double(pixels.x()) != step.x() || double(pixels.y()) != step.y() ||
        std::floor(ratio) != ratio || !isVisible() || !updatesEnabled() || drawsViewportGrid() ||
        std::abs(pixels.x()) >= width() || std::abs(pixels.y()) >= height() ||
        contentsPlacement() != m_contents->geometry().translated(pixels) ||
        !m_overlay->geometry().translated(pixels).contains(rect()))
        return false;
    scroll(pixels.x(), pixels.y());
    m_placedPan = pan();
    // The scroll took every child along: only the contents and the outlines
    // belong to the view.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // Moved back by the same step, so these stay fixed in the view: a bar at x 50 goes to 53
        // with a scroll of 3 and returns to 50.
        if (widget && widget != m_contents && widget != m_overlay && !widget->isWindow())
            widget->move(widget->pos() - pixels);
    }
    return true;
}

void LayoutCanvas::placeOverlay()
{
    // Wider than the view, so that the pans that scroll it leave it covering the view.
    const int margin = kOverlayScrollMargin;
    // Setting this rectangle also centres the overlay again after scrolls have used up part of its
    // margin.
    const QRect placed = rect().adjusted(-margin, -margin, margin, margin);
    if (m_overlay->geometry() != placed)
        m_overlay->setGeometry(placed);
}

QPointF LayoutCanvas::pan() const
{
    // Without a controller the pan is zero and the zoom 1, so canvas and widget coordinates are
    // the same.
    return m_inputs.panZoomController ? m_inputs.panZoomController->panOffset() : QPointF();
}

double LayoutCanvas::zoom() const
{
    return m_inputs.panZoomController ? m_inputs.panZoomController->zoomLevel() : 1.0;
}

QPointF LayoutCanvas::screenToCanvas(const QPointF &point) const
{
    return m_inputs.panZoomController ? m_inputs.panZoomController->screenToCanvas(point) : point;
}

QRectF LayoutCanvas::canvasToScreenRect(const QRectF &box) const
{
    const double z = zoom();
    // Scale first, then shift: at zoom 2 with pan (10, 0), a box at (5, 5) sized 20 by 10 lands at
    // (20, 10) sized 40 by 20.
    return QRectF(box.topLeft() * z + pan(), box.size() * z);
}

const ButtonGroup *LayoutCanvas::groupOf(const QString &componentId) const
{
    // The pointer leads into the document's layout and is not owned here, so it should not be kept
    // across a change.
    return m_inputs.document ? m_inputs.document->layout().getGroupByComponentId(componentId) : nullptr;
}

void LayoutCanvas::placeToolbar()
{
    m_zoomBar->setSelectionToolbar(isEditMode() ? m_inputs.selectionToolbar.data() : nullptr);
    placeZoomBar();
}

void LayoutCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The backdrop's picture is opaque and already holds the background.
    QRegion bare = event->region();
    // The backdrop's geometry is relative to the contents widget, so it is shifted by that
    // widget's position before being taken out of the area to fill.
    if (m_backdrop->isVisible())
        bare -= QRect(m_backdrop->geometry().translated(m_contents->pos()));
    for (const QRect &part : bare)
        painter.fillRect(part, kCanvasBackground);
    // An infinite canvas's grid follows the view in screen space.
    if (drawsViewportGrid())
        CanvasGuidesPainter::paintViewportGrid(painter, QSizeF(size()), m_inputs.panZoomController->transform(),
                                               kCanvasBackground);
}

bool LayoutCanvas::drawsViewportGrid() const
{
    // The controller is part of the test because paintEvent() uses it without asking again.
    return isEditMode() && m_inputs.infiniteCanvasMode && m_inputs.showGrid && m_inputs.panZoomController;
}

bool LayoutCanvas::needsCanvasBackdrop() const
{
    // The grid of a finite page shows in both modes, guides only in edit mode.
    if (m_inputs.showGrid && !m_inputs.infiniteCanvasMode)
        return true;
    return isEditMode() && m_inputs.guidesSettings.hasVisibleGuides();
}

void LayoutCanvas::placeBackdrop()
{
    const PagePtr page = m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
    const bool edit = isEditMode();
    QSizeF area;
    if (page)
        area = edit && m_inputs.infiniteCanvasMode ? containerSize() : QSizeF(page->canvasWidth, page->canvasHeight);
    // Written as "not greater than zero" so that a size that is not a number hides the backdrop
    // too.
    if (!page || !needsCanvasBackdrop() || !(area.width() > 0) || !(area.height() > 0)) {
        m_backdrop->hide();
        return;
    }
    CanvasBackdropState state;
    state.canvasWidth = page->canvasWidth;
    state.canvasHeight = page->canvasHeight;
    state.zoom = m_placedZoom;
    state.showGrid = m_inputs.showGrid && !m_inputs.infiniteCanvasMode;
    state.showGuides = edit;
    state.guides = m_inputs.guidesSettings;
    state.size = area;
    m_backdrop->setState(state);
    const QPointF origin = m_contentsRect.topLeft();
    // The backdrop starts at the canvas origin, not at the corner of the contents. With the
    // contents starting at x -20, zoom 2 and an area 100 wide, it runs from 40 to 240.
    const int left = int(std::lround(-origin.x() * m_placedZoom));
    const int top = int(std::lround(-origin.y() * m_placedZoom));
    const QRect placed(left, top, int(std::lround((area.width() - origin.x()) * m_placedZoom)) - left,
                       int(std::lround((area.height() - origin.y()) * m_placedZoom)) - top);
    if (m_backdrop->geometry() != placed)
        m_backdrop->setGeometry(placed);
    m_backdrop->show();
    // The component frames are siblings in the same widget, so the backdrop has to go below them.
    m_backdrop->lower();
}

void LayoutCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
    placeToolbar();
    // Edit mode records the new view size, while operation mode pulls the pan back into its limits
    // for it.
    if (isEditMode())
        recordEditLayout();
    else
        clampOperationPan();
    scheduleVisibleSetUpdate();
}

void LayoutCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing the canvas again must not reset the zoom, so this runs for the first show
    // only.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // Put off to the next turn of the event loop, so that it runs after the handling of this show
    // event; the timer is dropped if the canvas is destroyed first.
    QTimer::singleShot(0, this, [this] {
        try {
            if (!isEditMode() && m_inputs.panZoomController)
                m_inputs.panZoomController->setZoom(m_inputs.zoomSettings.defaultZoom);
            updateVisibleComponentIds();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Layout canvas: the visible set failed: ") + errorText(error);
        }
    });
}

} // namespace kelzo::layout
