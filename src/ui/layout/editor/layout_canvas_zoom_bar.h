#pragma once

// The edit-mode bottom bar of a layout canvas, between the open sidebars: the
// page's selection toolbar and a divider, the zoom controls (zoom out, the zoom as a percentage with a menu of
// presets and a double click back to the layout's default, zoom in, reset
// to the default, fit the layout to the screen) and the pan readout, which
// a click returns to the origin and which gives up its width first. It
// follows the pan/zoom controller.
#include <QPointer>
#include <QWidget>

class QMenu;
class QTimer;
class QToolButton;

namespace kelzo::layout {

class LayoutCanvas;
class PanZoomController;

class LayoutCanvasZoomBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPresets[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

    explicit LayoutCanvasZoomBar(LayoutCanvas *canvas);

    void setSelectionToolbar(QWidget *toolbar);
    // The layout's default zoom or controller changed.
    void refresh();

    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *percentButton() const { return m_percent; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    QToolButton *resetButton() const { return m_reset; }
    QToolButton *fitButton() const { return m_fit; }
    QToolButton *panReadout() const { return m_pan; }
    // The presets as shown, the one at the current zoom checked.
    QMenu *presetMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPresetMenu();
    void fillPresetMenu();

    LayoutCanvas *m_canvas;
    QPointer<QWidget> m_toolbar;
    QWidget *m_divider;
    QToolButton *m_zoomOut;
    QToolButton *m_percent;
    QToolButton *m_zoomIn;
    QToolButton *m_reset;
    QToolButton *m_fit;
    QToolButton *m_pan;
    QMenu *m_menu;
    QTimer *m_singleClick;
    QMetaObject::Connection m_controllerConnection;
};

} // namespace kelzo::layout
