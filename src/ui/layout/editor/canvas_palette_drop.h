#pragma once

// A canvas's side of a drag from the component palette: it listens to the
// drop pointer, shows a ghost of the dragged component at the snapped drop
// centre while the pointer is over the canvas's drop zone (between the
// sidebars), and on a drop there in edit mode places the component with its
// centre on that point and hands it to the host. Outside edit mode, outside
// the zone or after a cancel nothing is added and the pointer is cleared.
#include "core/layout/model/ui_component.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <optional>

namespace kelzo::layout {

class CanvasDropPointer;
class LayoutCanvas;

class CanvasPaletteDrop : public QObject
{
    Q_OBJECT
public:
    explicit CanvasPaletteDrop(LayoutCanvas *canvas);
    ~CanvasPaletteDrop() override;

    // The canvas's inputs may name another pointer.
    void setPointer(CanvasDropPointer *pointer);

    bool dragInProgress() const { return m_dragInProgress; }
    bool ghostShown() const { return m_ghostShown; }
    const ComponentPtr &ghostPayload() const { return m_ghostPayload; }
    // Canvas units, snapped.
    const std::optional<QPointF> &dropPosition() const { return m_dropPosition; }
    bool pointerOverDropZone() const { return m_pointerOverDropZone; }
    // The ghost's frame while it is drawn.
    PlacedComponentHost *ghost() const { return m_ghost; }

    // Puts the ghost at the current transform above the selection overlay.
    void placeGhost();
    // The component's top-left for a drop centre, with its own size.
    static QPointF componentTopLeftForDropCenter(const UIComponent &component, const QPointF &center);

protected:
    // Presses, moves and pinches on the canvas wait while a palette drag runs.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPointerChanged();
    void dispatch();
    void markDragInProgress();
    void updateDragPreview();
    void syncPreviewFromPointer();
    void hideGhost();
    void finishDrop();
    void acceptComponent(const ComponentPtr &component);
    void endDragSession();
    bool globalPointInDropZone(const std::optional<QPointF> &global) const;
    std::optional<QPointF> dropCenterFromPointer() const;
    // Builds, moves or removes the ghost's frame for the current state.
    void showState();

    LayoutCanvas *m_canvas;
    QPointer<CanvasDropPointer> m_pointer;
    QMetaObject::Connection m_connection;
    ComponentPtr m_ghostPayload;
    std::optional<QPointF> m_dropPosition;
    bool m_ghostShown = false;
    bool m_pointerOverDropZone = false;
    bool m_dragInProgress = false;
    bool m_handling = false;
    QPointer<PlacedComponentHost> m_ghost;
};

} // namespace kelzo::layout
