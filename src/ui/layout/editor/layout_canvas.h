#pragma once

// The canvas of one shown layout page, in edit or in operation mode. It shows
// the page's components as their real controls (inert in edit mode) placed at
// box × zoom + pan and stacked in z order, and in edit mode the selection
// outlines, corner handles and lock chips over them, and it turns pointer
// presses, moves and releases into selections, moves and resizes.
//
// It works on copies of the page's components: a gesture writes into them and
// re-places their frames, and only the gesture's end hands the changed ones
// to the host (`onComponentsGeometryCommitted`), which stores them in the
// document. What the document tells (`changed`) comes back as content: a
// component named there whose copy differs from the document's object is
// copied again and only its control is built anew, or, where the host can
// hand it the new content, kept.
//
// Only the components on screen or within 300 pixels of it, and those an edit
// needs, are built; the set is worked out again at most once per turn of the
// event loop after a pan, a zoom, a selection change, a configuration change
// or a commit.
//
// Behind the components it draws the page's grid and guides (a picture drawn
// again only when they change) or, on an infinite canvas, a grid that follows
// the view; in edit mode a bottom bar holds the selection toolbar, the zoom
// controls and the pan readout. A pan by whole pixels moves what is already
// drawn and paints only what it uncovers (and the bar's band). A defined
// canvas is kept inside the editor's chrome and an operation page on screen.
#include "core/layout/design/canvas_guides_settings.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/document/layout_change.h"
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/model/ui_component.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::layout {

class ButtonGroup;
class CanvasBackdropLayer;
class CanvasPaletteDrop;
class EditModeController;
class LayoutDocument;
class LayoutCanvasZoomBar;
class LayoutSelectionOverlay;
class PanZoomController;
class PlacedComponentHost;
struct SelectionState;

struct LayoutCanvasInputs
{
    std::shared_ptr<LayoutDocument> document;
    QString pageId;
    QPointer<EditModeController> editController;
    QPointer<PanZoomController> panZoomController;
    std::function<void(const ComponentPtr &component)> onComponentAdded;
    // Where the palette's drags arrive (the application's editor services).
    QPointer<CanvasDropPointer> dropPointer;
    // A same-id copy that replaces the component (the lock chip).
    std::function<void(const ComponentPtr &component)> onComponentUpdated;
    // Once per gesture, the moved or resized components in page order.
    std::function<void(const QList<ComponentPtr> &components)> onComponentsGeometryCommitted;
    std::function<void(double width, double height)> onCanvasSizeChanged;
    bool showGrid = false;
    // Device frames and rulers; the default (rulers) outside edit mode is not drawn.
    CanvasGuidesSettings guidesSettings;
    CanvasZoomSettings zoomSettings;
    // Screen pixels of the canvas that the editor's chrome covers.
    QMarginsF chromeInsets;
    QPointer<QWidget> selectionToolbar;
    // The control of a component, a child of `parent`; with `editMode` an
    // inert preview. May throw for a component it cannot show.
    std::function<QWidget *(const ComponentPtr &component, bool editMode, QWidget *parent)> componentBuilder;
    // Hands a built control the component's new content in place; false when
    // it cannot take it. None: a change of content builds the control anew.
    std::function<bool(QWidget *control, const ComponentPtr &component)> componentUpdater;
    bool infiniteCanvasMode = false;
    double gridSize = 10;
};

enum class DragType { groupDrag, isolatedDrag, multiselectDrag, singleDrag };
enum class ClickAction { isolateComponent, returnToGroup, toggleSelection, noAction };

// One selected component's outline as the overlay draws it.
struct SelectionOutline
{
    QString componentId;
    QColor color;
    int width = 0;
    // Canvas units.
    QRectF box;
    bool lockChip = false;
    bool locked = false;
};

class LayoutCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDragThreshold = 15;
    static constexpr double kCornerHitSlop = 20;
    static constexpr double kMinResizeSide = 20;
    static constexpr double kHandleSize = 8;
    static constexpr double kLockChipHeight = 28;
    static constexpr double kLockChipMaxWidth = 88;
    static constexpr double kLockChipTop = 6;
    // Pixels the selection overlay reaches past each side of the view.
    static constexpr int kOverlayScrollMargin = 512;

    explicit LayoutCanvas(LayoutCanvasInputs inputs, QWidget *parent = nullptr);
    ~LayoutCanvas() override;

    // The host built the canvas again with new inputs (same page).
    void setInputs(LayoutCanvasInputs inputs);
    // Drops every control now, before what the controls point at goes (a
    // host's runtime made anew); `rebuildControls` takes the page from the
    // document again and builds them anew.
    void dropControls();
    void rebuildControls();
    const LayoutCanvasInputs &inputs() const { return m_inputs; }
    bool isEditMode() const;

    // The canvas's copies of the page's components, in page order.
    const QList<ComponentPtr> &currentPageComponents() const { return m_live; }
    ComponentPtr liveComponentById(const QString &id) const { return m_liveById.value(id); }
    // Drawing order: ascending zIndex, page order among equals.
    QList<ComponentPtr> currentPageComponentsByZ();

    PlacedComponentHost *host(const QString &componentId) const { return m_hosts.value(componentId); }
    // The built components, bottom first.
    QStringList hostedIds() const { return m_stackOrder; }
    QWidget *contentsLayer() const { return m_contents; }
    // The grid, border and guides behind the components; hidden when none is needed.
    CanvasBackdropLayer *backdrop() const { return m_backdrop; }
    LayoutSelectionOverlay *overlay() const { return m_overlay; }
    CanvasPaletteDrop *paletteDrop() const { return m_paletteDrop; }

    const std::optional<QSet<QString>> &visibleComponentIds() const { return m_visibleComponentIds; }
    // How often a new visible set rebuilt the contents.
    int visibleSetRebuilds() const { return m_visibleSetRebuilds; }
    bool hasTicks(const QString &id) const { return m_geometryTicks.contains(id) || m_contentTicks.contains(id); }
    quint64 geometryTick(const QString &id) const { return m_geometryTicks.value(id); }
    quint64 contentTick(const QString &id) const { return m_contentTicks.value(id); }
    quint64 overlayTick() const { return m_overlayTick; }

    bool isDragging() const { return m_isDragging; }
    bool pointerClaimed() const { return m_pointerClaimed; }
    // Whether a drag on the canvas pans the view, as the last rebuild decided.
    bool panEnabled() const { return m_panEnabled; }
    std::optional<QString> resizeHandle() const { return m_resizeHandle; }

    // --- zoom and pan ---
    LayoutCanvasZoomBar *zoomBar() const { return m_zoomBar; }
    // The middle of the canvas view.
    QPointF editZoomFocalPoint() const;
    void zoomOutStep();
    void zoomInStep();
    // To the layout's default zoom.
    void resetEditZoom();
    void setEditZoomPreset(double zoom);
    // The content (or the page when it has none) centred at the zoom that shows it whole.
    void fitEditZoomToContent();
    void resetPan();

    QList<SelectionOutline> selectionOutlines() const;
    // The screen box of a canvas box at the current transform.
    QRectF canvasToScreenRect(const QRectF &box) const;
    double zoom() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Pinches zoom an operation page when the layout allows free zoom.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A canvas hidden in the middle of a gesture cancels it.
    void hideEvent(QHideEvent *event) override;

private:
    friend class CanvasPaletteDrop;

    // --- hosting (layout_canvas.cpp) ---
    void connectSources();
    void disconnectSources();
    void onDocumentChanged(const LayoutChange &change);
    // Copies the document's page again; only `named` when given.
    void syncFromDocument(const std::optional<QSet<QString>> &named);
    void onTransformChanged();
    void onSelectionChanged();
    quint64 &geometryTickFor(const QString &id);
    quint64 &contentTickFor(const QString &id);
    void notifyComponentGeometry(const QString &id);
    void notifyComponentContent(const QString &id);
    // Places and stacks the frames of the components to build, the overlay
    // and the pan permission.
    void rebuild();
    PlacedComponentHost *buildComponentHost(const ComponentPtr &component);
    void placeHost(PlacedComponentHost *host);
    // With the component it shows, known to the caller.
    void placeHost(PlacedComponentHost *host, const UIComponent &component);
    QRect contentsPlacement() const;
    void placeContents();
    // A pan by whole pixels scrolls what is drawn and asks only for the
    // strip it uncovers; false when the view must be drawn anew.
    bool scrollToPan();
    void placeOverlay();
    bool coverWithContents(const QRectF &box);
    void updateContentsRect();
    QRect hostRect(const UIComponent &component) const;
    QPointF pan() const;
    QPointF screenToCanvas(const QPointF &point) const;
    const ButtonGroup *groupOf(const QString &componentId) const;
    void placeToolbar();

    // --- gestures (layout_canvas_gestures.cpp) ---
    void handlePointerDown(const QPointF &position);
    void handlePointerMove(const QPointF &position);
    void handlePointerUp(const QPointF &position);
    void handlePointerCancel();
    SelectionState determineSelectionState() const;
    DragType determineDragType() const;
    QPointF snapToGrid(const QPointF &point) const;
    void setComponentPosition(UIComponent &component, double x, double y);
    void clearDragGestureState();
    double canvasHitSlop() const;
    bool isNearCornerHandle(const UIComponent &component, const QPointF &point) const;
    bool pointerNearSelectedCornerHandle(const QPointF &point) const;
    bool isOnImageLockChip(const UIComponent &component, const QPointF &point) const;
    ComponentPtr hitTest(const QPointF &point) const;
    // Runs a pointer step; nothing it throws leaves the event handler.
    void guardedPointerStep(const char *what, const std::function<void()> &step);
    void dragSingle(UIComponent &component, const QPointF &point);
    void dragMultiselect(const QPointF &point);
    void dragGroup(const QPointF &point);
    QPointF dragTarget(const QPointF &snapped, const QPointF &start) const;
    void updateCursor(const QPointF &position);
    // Forgets the gesture and what it changed without committing it.
    void abandonGesture();

    // --- overlay, handles and commit (layout_canvas_resize.cpp) ---
    // The handle whose live quarter holds the canvas point, of the topmost
    // selected component that has one there.
    std::optional<std::pair<ComponentPtr, QString>> handleAt(const QPointF &point) const;
    void handleDragStart(const ComponentPtr &component, const QString &handle, const QPointF &canvasPoint);
    void handleDragUpdate(const QPointF &canvasPoint);
    void handleDragEnd();
    void commitGeometryChanges();
    ComponentPtr lockChipAt(const QPointF &point) const;
    void toggleLock(const QString &componentId);

    // --- zoom and pan (layout_canvas_zoom.cpp) ---
    // What the edit-mode layout pass saw; a change asks for the pan clamp.
    void recordEditLayout();
    void scheduleDefinedPanClamp();
    void clampDefinedEditPan();
    void clampOperationPan();
    QSizeF containerSize() const;
    void placeZoomBar();
    void updateCanvasBounds();
    bool needsCanvasBackdrop() const;
    bool drawsViewportGrid() const;
    void placeBackdrop();

    // --- visible set (layout_canvas_visible_set.cpp) ---
    // `panOnly`: the transform moved without a zoom, nothing else changed.
    void scheduleVisibleSetUpdate(bool panOnly = false);
    void updateVisibleComponentIds();
    bool mustKeepMounted(const UIComponent &component) const;
    void pruneGeometryTicks(const QSet<QString> &keep);
    QList<ComponentPtr> visibleComponentsByZ();

    LayoutCanvasInputs m_inputs;
    QList<QMetaObject::Connection> m_sourceConnections;

    QList<ComponentPtr> m_live;
    QHash<QString, ComponentPtr> m_liveById;
    QWidget *m_contents = nullptr;
    LayoutSelectionOverlay *m_overlay = nullptr;
    CanvasBackdropLayer *m_backdrop = nullptr;
    CanvasPaletteDrop *m_paletteDrop = nullptr;
    QHash<QString, PlacedComponentHost *> m_hosts;
    QStringList m_stackOrder;
    // Canvas units covered by the contents layer; its top-left sits at
    // contentsRect.topLeft() × zoom + pan.
    QRectF m_contentsRect;
    double m_placedZoom = 1;
    // The pan the contents layer was placed at.
    QPointF m_placedPan;

    QHash<QString, quint64> m_geometryTicks;
    QHash<QString, quint64> m_contentTicks;
    quint64 m_overlayTick = 0;
    std::optional<QStringList> m_zOrderCacheIds;
    std::optional<size_t> m_zOrderCacheKey;

    // Gesture state.
    std::optional<QString> m_dragComponentId;
    std::optional<QString> m_pressedComponentId;
    bool m_isDragging = false;
    bool m_selectionChangedOnPress = false;
    bool m_pointerClaimed = false;
    std::optional<QString> m_pendingLockedTapId;
    bool m_pendingLockedTapWasSelected = false;
    std::optional<QPointF> m_pressPosition;
    std::optional<QPointF> m_pressCenter;
    std::optional<QList<std::pair<QString, QPointF>>> m_multiselectStartPositions;
    std::optional<QList<std::pair<QString, QPointF>>> m_groupStartPositions;
    std::optional<QPointF> m_dragStartPosition;
    std::optional<QHash<QString, ComponentPtr>> m_pressSnapshot;
    QSet<QString> m_uncommittedGeometryIds;
    std::optional<QString> m_lockChipPressId;

    // Resize state.
    ComponentPtr m_resizeComponent;
    std::optional<QString> m_resizeHandle;
    std::optional<QSizeF> m_resizeStartSize;
    std::optional<QPointF> m_resizeStartPosition;
    std::optional<QPointF> m_resizeStartPointer;

    // Zoom and pan.
    LayoutCanvasZoomBar *m_zoomBar = nullptr;
    QSizeF m_lastViewportSize;
    QSizeF m_lastContainerSize;
    QMarginsF m_lastChromeInsets;
    double m_lastTransformScale = 1;
    bool m_lastEditMode = false;
    bool m_definedPanClampScheduled = false;
    std::optional<double> m_operationPanMinX;
    std::optional<double> m_operationPanMaxX;
    std::optional<double> m_operationPanMinY;
    std::optional<double> m_operationPanMaxY;

    // The view's own pan by drag.
    bool m_panEnabled = true;
    bool m_panning = false;
    QPointF m_panFrom;
    bool m_buttonDown = false;
    // Inside one drag step of several components.
    bool m_batchingGeometry = false;

    // Visible set.
    std::optional<QSet<QString>> m_visibleComponentIds;
    QSet<QString> m_knownComponentIds;
    bool m_visibleSetUpdateScheduled = false;
    // Since the last computation something besides a pan changed.
    bool m_visibleSetStale = true;
    // The last computation's rectangle, zoom and viewport, and how far
    // (canvas units, on either axis) that rectangle can move before any
    // component's verdict changes: pans within it need no visit.
    QRectF m_visibleBasisRect;
    double m_visibleBasisZoom = 0;
    QSize m_visibleBasisViewport;
    double m_visibleSlack = 0;
    bool m_firstShowDone = false;
    int m_visibleSetRebuilds = 0;
};

} // namespace kelzo::layout
