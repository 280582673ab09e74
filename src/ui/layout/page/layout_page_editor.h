#pragma once

// The layout page's editor screen: the shown page's canvas in edit mode over
// the whole screen, the component palette in a collapsible sidebar at the
// left and the property panel of the selection in one at the right, both laid
// over the canvas, the selection toolbar in the canvas's bottom bar, and the
// four keyboard actions. Every change it makes is one edit of the open
// document; what the document then tells refreshes the panel only when the
// panel shows what changed, so an edit of a component the panel does not
// show redraws that component alone.
#include "core/data/device_item.h"
#include "core/layout/document/layout_change.h"
#include "core/layout/model/operation_page.h"
#include "ui/layout/editor/layout_selection_flash.h"
#include "ui/layout/page/layout_shortcut_action.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace kelzo {
class AppContext;
}

namespace kelzo::layout {

class ComponentPalette;
class EditModeController;
class LayoutCanvas;
class LayoutDocument;
class LayoutEditorCollapsibleSidebar;
class LayoutPageClipboardActions;
class LayoutPageCommandEdits;
class LayoutPageComponentUpdates;
class LayoutPageGroupActions;
class LayoutPickerEscape;
class LayoutSelectionToolbar;
class PanZoomController;
class PropertyPanel;
struct PropertyPanelConfig;

class LayoutPageEditor : public QWidget
{
    Q_OBJECT
public:
    // Below this window width both sidebars start collapsed: on a desktop
    // window the two of them (500 pixels) would leave the canvas half of it
    // or less, which covers the narrow windows below 720 as well.
    static constexpr int kNarrowWidth = 1000;

    struct Inputs
    {
        AppContext *context = nullptr;
        std::shared_ptr<LayoutDocument> document;
        QString pageId;
        // The layout device's record id and address, and its record when known.
        qint64 deviceId = 0;
        QString deviceIp;
        std::optional<DeviceItem> device;
        QPointer<EditModeController> controller;
        QPointer<PanZoomController> panZoom;
        // The control of a component (inert with `editMode`), a child of `parent`.
        std::function<QWidget *(const ComponentPtr &component, bool editMode, QWidget *parent)> componentBuilder;
        // The device page's timer macros, rebuilt after cells of a group went.
        std::function<void()> rebuildScheduledMacros;
        // The page's variables brought in line with the layout's.
        std::function<void()> syncVariableManager;
    };

    // `windowSize` decides whether the sidebars start collapsed.
    LayoutPageEditor(Inputs inputs, QSize windowSize, QWidget *parent = nullptr);
    ~LayoutPageEditor() override;

    const Inputs &inputs() const { return m_inputs; }
    LayoutDocument &document() const { return *m_inputs.document; }
    EditModeController &controller() const;
    PanZoomController &panZoom() const;
    // The shown page; none once the layout no longer has it.
    PagePtr shownPage() const;
    ComponentPtr pageComponent(const QString &id) const;

    // Null while the layout has no such page ("Error: No page available").
    LayoutCanvas *canvas() const;
    QLabel *noPageMessage() const { return m_noPage; }
    ComponentPalette *palette() const { return m_palette; }
    PropertyPanel *panel() const { return m_panel; }
    LayoutSelectionToolbar *toolbar() const { return m_toolbar; }
    LayoutEditorCollapsibleSidebar *leftSidebar() const { return m_left; }
    LayoutEditorCollapsibleSidebar *rightSidebar() const { return m_right; }
    LayoutPageComponentUpdates &updates() const { return *m_updates; }
    LayoutPageGroupActions &groupActions() const { return *m_groupActions; }
    LayoutPageClipboardActions &clipboardActions() const { return *m_clipboard; }
    LayoutPageCommandEdits &commandEdits() const { return *m_commands; }

    bool paletteCollapsed() const { return m_paletteCollapsed; }
    bool propertiesCollapsed() const { return m_propertiesCollapsed; }
    QMarginsF chromeInsets() const;

    // --- page state the operations share ---

    const std::optional<QString> &recentComponentId() const { return m_recentComponentId; }
    void setRecentComponentId(std::optional<QString> id) { m_recentComponentId = std::move(id); }
    // Grows each time the property sidebar is built again.
    quint64 panelRevision() const { return m_panelRevision; }
    quint64 geometryRevision() const { return m_geometryRevision; }
    // The next notice is a canvas geometry commit.
    void expectGeometryCommit() { m_geometryCommitPending = true; }
    // Whether the panel shows any of the components: selected, the member
    // chosen in a group, a member of the whole selected group, or the recent one.
    bool panelShowsAny(const QStringList &componentIds) const;
    std::optional<LayoutSelectionFlash> flash() const { return m_flash; }
    void setFlash(std::optional<LayoutSelectionFlash> flash);

    // The controls go now, before what they point at (the page's runtime
    // made anew); `reload` takes the layout again and builds them anew.
    void dropControls();
    void reload();
    // Sidebars, panel and toolbar from the current selection and layout.
    void refresh();
    void refreshToolbar();
    void applyDefaultZoom();
    void syncVariableManager() const;
    // Where the four keys lead; in the order copy, paste, delete, clear.
    const QList<LayoutShortcutAction> &shortcutActions() const { return m_shortcuts; }
    // The key's action, run when it is allowed; true when the key was taken.
    bool handleShortcutKey(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPalette();
    void buildCanvas();
    void buildPropertySidebar();
    void onDocumentChanged(const LayoutChange &change);
    void refreshPanel();
    PropertyPanelConfig panelConfig() const;
    void applyInsets();

    Inputs m_inputs;
    std::unique_ptr<LayoutPageComponentUpdates> m_updates;
    std::unique_ptr<LayoutPageGroupActions> m_groupActions;
    std::unique_ptr<LayoutPageClipboardActions> m_clipboard;
    std::unique_ptr<LayoutPageCommandEdits> m_commands;
    QList<LayoutShortcutAction> m_shortcuts;

    QPointer<LayoutCanvas> m_canvas;
    QLabel *m_noPage = nullptr;
    LayoutSelectionToolbar *m_toolbar = nullptr;
    ComponentPalette *m_palette = nullptr;
    PropertyPanel *m_panel = nullptr;
    LayoutEditorCollapsibleSidebar *m_left = nullptr;
    LayoutEditorCollapsibleSidebar *m_right = nullptr;
    LayoutPickerEscape *m_pickerEscape = nullptr;
    QList<QMetaObject::Connection> m_links;

    bool m_paletteCollapsed = false;
    bool m_propertiesCollapsed = false;
    std::optional<QString> m_recentComponentId;
    quint64 m_panelRevision = 0;
    quint64 m_geometryRevision = 0;
    bool m_geometryCommitPending = false;
    std::optional<LayoutSelectionFlash> m_flash;
    bool m_firstShow = true;
};

} // namespace kelzo::layout
