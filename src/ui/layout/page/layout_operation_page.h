#pragma once

// One operation page of a layout device: its components' live controls on a
// canvas of the page's size, stacked by zIndex, inside a view that scrolls
// and pans by drag when the canvas is larger than the window. Each apply
// makes the page's own variable manager, command and macro maps and macro
// engine; the controls' commands carry this page's variables and layout
// device with them, so nothing of the page lingers in the queue once it is
// gone. In edit mode the controls are drawn inert. The page opens at the
// layout's default zoom; the wheel zooms only when the layout allows it,
// and scrolls otherwise.
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "ui/layout/page/layout_component_factory.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QWheelEvent;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

class LayoutOperationPage : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        qint64 deviceId = 0;
        QString deviceIp;
        QString pageId;
        // Shows the page with that id; false when the layout has none.
        PageJumpCallback goToPage;
        ControlTimerFactory makeTimer;
        // The page's device panel; none for a page without one.
        OpenDevicePanel openDevicePanel;
        // The stored layout could not be read: the page shows an empty stand-in.
        bool unreadable = false;
        // Opens the recovery wizard; none where the user lock forbids it.
        std::function<void()> openRecovery;
        // What the page's commands carry for its layout, asked at each apply.
        std::function<CommandContext()> commandContext;
    };

    LayoutOperationPage(AppContext &context, std::shared_ptr<const LayoutModel> layout, Inputs inputs, bool editing,
                   QWidget *parent = nullptr);
    ~LayoutOperationPage() override;

    // Takes the layout over again: new variables, maps, engine and controls.
    void apply();
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }

    QString pageId() const { return m_inputs.pageId; }
    VariableManager *variables() const { return m_variables.get(); }
    MacroEngine *macroEngine() const { return m_engine.get(); }
    // The control of the component on this page; nullptr when none.
    QWidget *control(const QString &componentId) const { return m_controls.value(componentId); }
    QWidget *canvas() const { return m_canvas; }
    // The centred text shown instead of the canvas; empty while the canvas shows.
    QString message() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    PanZoomController *panZoom() const { return m_panZoom; }
    // The layout's default zoom ("canvasZoom") from now on.
    void applyDefaultZoom();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCanvas();
    // Places the canvas and every control at the controller's zoom.
    void placeAtZoom();
    void wheelZoom(QWheelEvent *event);

    AppContext &m_context;
    std::shared_ptr<const LayoutModel> m_layout;
    Inputs m_inputs;
    bool m_editing;
    std::unique_ptr<VariableManager> m_variables;
    std::unique_ptr<MacroEngine> m_engine;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_messageBox;
    QLabel *m_message;
    QLabel *m_hint;
    QPushButton *m_recoveryButton;
    QPointer<QWidget> m_canvas;
    QHash<QString, QWidget *> m_controls;
    PanZoomController *m_panZoom;
    // The canvas and each control's box at zoom 1.
    QSize m_canvasSize;
    QList<std::pair<QPointer<QWidget>, QRect>> m_boxes;
    std::optional<double> m_defaultZoomShown;
    bool m_wheelZoom = false;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

} // namespace kelzo::layout
