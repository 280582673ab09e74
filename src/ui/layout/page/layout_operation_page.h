#pragma once

// One operation page of a layout device: its components' live controls on the
// layout canvas in operation mode, which stacks them by zIndex, pans by drag
// and keeps the content on screen, and zooms by wheel or pinch only when the
// layout allows it (the wheel scrolls otherwise). Each apply makes the page's
// own variable manager, command and macro maps and macro engine and builds
// the controls again; the controls' commands carry this page's variables and
// layout device with them, so nothing of the page lingers in the queue once
// it is gone. In edit mode the controls are drawn inert. The page opens at
// the layout's default zoom.
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/page/layout_component_factory.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QRect>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

class Device;
class EditModeController;
class LayoutDocument;
class LayoutPageEditor;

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
        // Runs a macro that follows a page change, which takes this page
        // away; none: the page's own engine runs it.
        std::function<QCoro::Task<bool>(QString macroId)> runMacroAfterPageChange;
        ControlTimerFactory makeTimer;
        // The page's device panel; none for a page without one.
        OpenDevicePanel openDevicePanel;
        // The stored layout could not be read: the page shows an empty stand-in.
        bool unreadable = false;
        // Opens the recovery wizard; none where the user lock forbids it.
        std::function<void()> openRecovery;
        // What the page's commands carry for its layout, asked at each apply.
        std::function<CommandContext()> commandContext;
        // The layout device: its own commands lie under the layout's in the command map.
        std::shared_ptr<const Device> device;
        // Turns the device page's edit mode on.
        std::function<void()> enterEditMode;
        // The device page's timer macros, rebuilt when cells of a group went.
        std::function<void()> rebuildScheduledMacros;
    };

    LayoutOperationPage(AppContext &context, std::shared_ptr<LayoutDocument> document, Inputs inputs, bool editing,
                        QWidget *parent = nullptr);
    ~LayoutOperationPage() override;

    // Takes the layout over again: new variables, maps, engine and controls.
    void apply();
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }

    QString pageId() const { return m_inputs.pageId; }
    VariableManager *variables() const { return m_variables.get(); }
    MacroEngine *macroEngine() const { return m_engine.get(); }
    // The control of the component on this page; nullptr when none is built
    // (the canvas builds those on screen or near it).
    QWidget *control(const QString &componentId) const;
    // Where the component's control sits in the canvas's content box, which
    // the view pans; an empty box when none is built.
    QRect controlBox(const QString &componentId) const;
    LayoutCanvas *canvas() const { return m_canvas; }
    // The centred text shown instead of the canvas; empty while the canvas shows.
    QString message() const;
    PanZoomController *panZoom() const { return m_panZoom; }
    // The layout's default zoom ("canvasZoom") from now on; in edit mode
    // about the middle of what the editor's chrome leaves free.
    void applyDefaultZoom();

    // --- edit mode ---

    EditModeController *editController() const { return m_editController; }
    // The editor screen while editing, else null.
    LayoutPageEditor *editor() const;
    // A change the page follows by itself (while editing: everything but
    // new contents and page changes; operating: new content of components
    // the canvas shows); for the others its owner applies again.
    bool followsChange(const LayoutChange &change) const;
    // The device's own commands, then the layout's over them, by id; a new
    // macro engine over them.
    void rebuildCommandsMap();
    const QHash<QString, LayoutCommand> &commandMap() const { return m_commands; }
    // Drops what the layout no longer has and adds what it gained.
    void syncVariableManager();
    // A stream control's natural size, noted beside the layout (never an
    // edit of it) while its component knows no source size. The controls'
    // reports reach it on the turn of the event loop after the report.
    void streamSourceSizeReported(const QString &componentId, int width, int height);
    // Edit mode on and the component selected (alone, or inside its group);
    // nothing for a component this page does not hold.
    void focusComponentForRecovery(const QString &componentId);

private:
    void buildRuntime();
    void buildCanvas();
    // "This layout could not be read." with the way to the recovery.
    void showUnreadable();
    void showEditor();
    void onDocumentChanged(const LayoutChange &change);
    PagePtr shownPage() const;
    void showMessage(const QString &text, const QString &hint, bool offerRecovery);

    AppContext &m_context;
    std::shared_ptr<LayoutDocument> m_document;
    std::shared_ptr<const LayoutModel> m_layout;
    Inputs m_inputs;
    bool m_editing;
    std::unique_ptr<VariableManager> m_variables;
    std::unique_ptr<MacroEngine> m_engine;
    // What the canvas builds each control from; made again at each apply.
    std::optional<ComponentFactoryInputs> m_factory;
    QStackedLayout *m_stack;
    QWidget *m_messageBox;
    QLabel *m_message;
    QLabel *m_hint;
    QPushButton *m_recoveryButton;
    PanZoomController *m_panZoom;
    QPointer<LayoutCanvas> m_canvas;
    EditModeController *m_editController;
    QPointer<LayoutPageEditor> m_editor;
    QHash<QString, LayoutCommand> m_commands;
    QHash<QString, LayoutMacro> m_macros;
};

} // namespace kelzo::layout
