/*
 * Gives palette tests one widget in which the real canvas, palette, sidebars and toolbar are wired
 * to a stored layout. The constructor builds everything; a test then calls showAndSettle before it
 * drags, and a drag is startDrag, moveDrag and releaseDrag in that order. A drop on the canvas is
 * recorded and added to the document, while additions from the palette are only recorded.
 * Collapsing a sidebar changes a flag and sends new insets to the canvas, and changes in selection
 * or clipboard rebuild the toolbar's inputs.
 */
#pragma once

// A layout page in edit mode as far as the palette and the editor's chrome
// need one: the layout stored in a device record and opened as its
// document, the canvas filling the window with the palette's sidebar at the
// left and a property sidebar at the right laid over it, the selection
// toolbar in the canvas's bottom bar, the insets following the sidebars, and
// the page callbacks: a dropped component is added to the page, what the
// add-many callback receives is recorded, the kit callback counts.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_clipboard_payload.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/editor/layout_editor_services.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/editor/component_palette.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_editor_zoom.h"
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"
#include "ui/layout/editor/layout_selection_toolbar.h"
#include "ui/layout/editor/palette_entry.h"
#include "ui/layout/page/layout_component_factory.h"
#include "ui/layout/runtime/pan_zoom_controller.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace kelzo::test {

// What one onComponentsAdded call delivered, after the components were moved to the origin. The
// callback's command argument is not kept.
struct PaletteAddition
{
    QList<layout::ComponentPtr> components;
    std::optional<layout::ButtonGroup> group;
    std::optional<QString> placementLabel;
};

class PaletteEditorHost : public QWidget
{
public:
    // The width also decides how the sidebars start: below 720 px both are collapsed, so the
    // default of 1400 opens them. withLayout concerns only the palette; the canvas has a document
    // either way.
    struct Options
    {
        QSize size = QSize(1400, 900);
        bool editMode = true;
        bool withKitCatalog = false;
        // No document: the palette works without a layout.
        bool withLayout = true;
    };

    // The context is kept by reference and must outlive the host. The controller and the pan and
    // zoom controller are children of the host and exist before anything that points to them.
    PaletteEditorHost(AppContext &context, const QString &layoutText, Options options)
        : m_context(context), m_options(options), m_controller(new layout::EditModeController(this)),
          m_panZoom(new layout::PanZoomController(this))
    {
        using namespace kelzo::layout;
        setObjectName(QStringLiteral("paletteEditorHost"));
        resize(m_options.size);
        // The order matters: the database has to be ready before the insert, and the insert
        // finished before the layout can be opened. waitTask runs each task to its end.
        waitTask(context.devices().initDatabase());
        const QList<DeviceItem> stored =
            waitTask(context.devices().insertDevices({layoutRecord(-1, QStringLiteral("Palette"), layoutText)}));
        // The record went in with the id -1, so the document is opened by the id of the record the
        // insert returned.
        m_document = context.layoutDocuments().open(stored.first().id.get());
        m_document->setEditing(m_options.editMode);
        m_controller->setEditMode(m_options.editMode);
        // Both flags have to be set before insets() is called for the canvas inputs below, as the
        // insets are worked out from them.
        const bool narrow = m_options.size.width() < 720;
        m_paletteCollapsed = narrow;
        m_propertiesCollapsed = narrow;

        // Created before the canvas because the canvas receives it through the inputs.
        m_toolbar = new LayoutSelectionToolbar(this);
        m_inputs.document = m_document;
        m_inputs.pageId = pageId();
        m_inputs.editController = m_controller;
        m_inputs.panZoomController = m_panZoom;
        m_inputs.dropPointer = &context.layoutEditor().dropPointer();
        m_inputs.showGrid = true;
        m_inputs.infiniteCanvasMode = m_document->layout().infiniteCanvasMode;
        m_inputs.chromeInsets = insets();
        m_inputs.selectionToolbar = m_toolbar;
        // The path of a drop: the test's list is filled first, then the component goes into the
        // document.
        m_inputs.onComponentAdded = [this](const ComponentPtr &component) {
            added << component;
            m_document->addComponent(pageId(), component);
        };
        // Edit mode comes from the caller's argument and not from the options, so the canvas
        // decides for each component it builds.
        m_inputs.componentBuilder = [this](const ComponentPtr &component, bool editMode, QWidget *parent) {
            ComponentFactoryInputs inputs;
            inputs.context = &m_context;
            inputs.layout = m_document->model();
            inputs.variables = &m_document->variables();
            inputs.runtime.executor = &m_context.commandExecutor();
            inputs.runtime.variables = &m_document->variables();
            inputs.runtime.isEditMode = editMode;
            return buildLayoutComponent(inputs, component, parent);
        };
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Built only after the inputs are complete. A later change to m_inputs has no effect until
        // applyInsets passes them on with setInputs.
        m_canvas = new LayoutCanvas(m_inputs, this);
        column->addWidget(m_canvas);

        ComponentPalette::Inputs palette;
        // The components are moved to the origin before they are recorded, so tests compare
        // positions that don't depend on where the palette laid them out. The document is left as
        // it is.
        palette.onComponentsAdded = [this](const QList<ComponentPtr> &components,
                                           const std::optional<ButtonGroup> &group,
                                           const std::optional<LayoutCommand> &,
                                           const std::optional<QString> &placementLabel) {
            LayoutEditorChrome::offsetComponentsToOrigin(components);
            additions << PaletteAddition{components, group, placementLabel};
        };
        if (m_options.withLayout)
            palette.document = m_document;
        // Without the option the callback stays unset, so tests can see the palette with and
        // without a catalog to open. The co_return makes the lambda a coroutine although it waits
        // for nothing, so the counter is raised in the same run.
        if (m_options.withKitCatalog)
            palette.onOpenLayoutKitCatalog = [this]() -> QCoro::Task<> {
                ++kitCatalogOpened;
                co_return;
            };
        palette.dropPointer = &context.layoutEditor().dropPointer();
        palette.ids = &context.layoutEditor().paletteIds();
        m_palette = new ComponentPalette(std::move(palette));
        // Created after the canvas and not put in the column layout, so the sidebar lies above the
        // canvas instead of taking width from it. It receives the palette as its content.
        m_left = new LayoutEditorCollapsibleSidebar({.title = QStringLiteral("Components"),
                                                     .isLeft = true,
                                                     .width = LayoutEditorChrome::kPaletteWidth,
                                                     .background = QColor(0x42, 0x42, 0x42),
                                                     .content = m_palette,
                                                     .initiallyCollapsed = m_paletteCollapsed},
                                                    this);
        // An empty widget is enough here, since only the sidebar's width and collapsed state count
        // for the canvas.
        auto *properties = new QWidget;
        properties->setObjectName(QStringLiteral("propertyPanelStandIn"));
        m_right = new LayoutEditorCollapsibleSidebar({.title = QStringLiteral("Properties"),
                                                      .isLeft = false,
                                                      .width = LayoutEditorChrome::kPropertyPanelWidth,
                                                      .background = QColor(0x42, 0x42, 0x42),
                                                      .content = properties,
                                                      .initiallyCollapsed = m_propertiesCollapsed},
                                                     this);
        // An unchanged state is ignored, so the canvas gets new inputs only when the insets really
        // differ. The other sidebar below works the same way.
        QObject::connect(m_left, &LayoutEditorCollapsibleSidebar::collapsedChanged, this, [this](bool collapsed) {
            if (collapsed == m_paletteCollapsed)
                return;
            m_paletteCollapsed = collapsed;
            applyInsets();
        });
        QObject::connect(m_right, &LayoutEditorCollapsibleSidebar::collapsedChanged, this, [this](bool collapsed) {
            if (collapsed == m_propertiesCollapsed)
                return;
            m_propertiesCollapsed = collapsed;
            applyInsets();
        });
        QObject::connect(m_controller, &EditModeController::changed, this, [this] { refreshToolbar(); });
        // The clipboard belongs to the context and can outlive this widget. With the host as the
        // connection's context object, Qt drops the connection when the host is destroyed.
        QObject::connect(&clipboard(), &LayoutClipboard::changed, this, [this] { refreshToolbar(); });
        // No signal has been sent yet, so the toolbar needs this first call to get its inputs.
        refreshToolbar();
    }

    // The members, among them the document and the inputs, are destroyed before QWidget deletes
    // its remaining children. The widgets that use them are therefore deleted here while all of
    // that still exists. Deleting a child also takes it off its parent's list, so it isn't deleted
    // twice.
    ~PaletteEditorHost() override
    {
        delete m_left;
        delete m_right;
        delete m_canvas;
    }

    static QString pageId() { return QStringLiteral("p1"); }

    layout::LayoutDocument &document() { return *m_document; }
    layout::LayoutCanvas &canvas() { return *m_canvas; }
    layout::EditModeController &controller() { return *m_controller; }
    layout::PanZoomController &panZoom() { return *m_panZoom; }
    layout::ComponentPalette &palette() { return *m_palette; }
    layout::LayoutEditorCollapsibleSidebar &leftSidebar() { return *m_left; }
    layout::LayoutEditorCollapsibleSidebar &rightSidebar() { return *m_right; }
    layout::LayoutSelectionToolbar &toolbar() { return *m_toolbar; }
    layout::CanvasDropPointer &pointer() { return m_context.layoutEditor().dropPointer(); }
    layout::LayoutClipboard &clipboard() { return m_context.layoutEditor().clipboard(); }

    // Components dropped on the canvas, one entry per drop; additions holds what the palette's
    // add-many callback delivered.
    QList<layout::ComponentPtr> added;
    QList<PaletteAddition> additions;
    int kitCatalogOpened = 0;
    // Counts clicks on the toolbar's copy, which writes nothing to the clipboard here. A test that
    // needs a filled clipboard calls copyComponents.
    int copies = 0;

    QMarginsF insets() const
    {
        return layout::LayoutEditorChrome::screenChromeInsets(m_paletteCollapsed, m_propertiesCollapsed);
    }

    QList<layout::ComponentPtr> pageComponents() const
    {
        // An unknown page gives an empty list, so a test compares counts without a null check.
        const layout::PagePtr page = m_document->layout().getPageById(pageId());
        return page ? page->components : QList<layout::ComponentPtr>();
    }

    void showAndSettle()
    {
        show();
        // A failed check here returns only from this helper. The test is marked as failed but goes
        // on after the call.
        QVERIFY(QTest::qWaitForWindowExposed(this));
        // The canvas has no list of visible components until it has worked one out, so a value
        // here means it is ready for points and drags.
        QTRY_VERIFY(m_canvas->visibleComponentIds().has_value());
        // The page's default view: the canvas's origin beside the open palette.
        if (!m_paletteCollapsed)
            layout::LayoutEditorChrome::alignDefaultEditViewport(*m_panZoom);
    }

    // A window point as the draggable entry receives it while it holds the mouse.
    QPoint inEntry(layout::PaletteEntry *entry, const QPoint &windowPoint) const
    {
        // The entry holds the mouse during a drag, so moves over the canvas still go to it in its
        // own coordinates. These may lie far outside its rectangle or be negative.
        return entry->mapFrom(this, windowPoint);
    }

    // Presses the entry and moves right past the drag distance: the drag starts.
    void startDrag(layout::PaletteEntry *entry)
    {
        // An entry scrolled out of view couldn't be pressed in a meaningful place, so it is
        // brought into view before its center is used.
        m_palette->scrollArea()->ensureWidgetVisible(entry);
        const QPoint start = entry->rect().center();
        QTest::mousePress(entry, Qt::LeftButton, Qt::NoModifier, start);
        // Qt's drag distance is the least movement that counts as a drag. With a distance of 10
        // the pointer moves 30 px to the right, clearly past it.
        QTest::mouseMove(entry, start + QPoint(QApplication::startDragDistance() + 20, 0));
    }
    void moveDrag(layout::PaletteEntry *entry, const QPoint &windowPoint)
    {
        QTest::mouseMove(entry, inEntry(entry, windowPoint));
    }
    void releaseDrag(layout::PaletteEntry *entry, const QPoint &windowPoint)
    {
        // The release carries its own point, so a caller should pass the one last moved to unless
        // a jump is wanted.
        QTest::mouseRelease(entry, Qt::LeftButton, Qt::NoModifier, inEntry(entry, windowPoint));
    }
    // The whole drag of an entry onto a window point.
    void dragOnto(const QString &label, const QPoint &windowPoint)
    {
        layout::PaletteEntry *entry = m_palette->entry(label);
        // The label is the failure message, so a misspelled or missing entry is named in the log,
        // and the helper stops before using a null entry.
        QVERIFY2(entry, qPrintable(label));
        startDrag(entry);
        moveDrag(entry, windowPoint);
        releaseDrag(entry, windowPoint);
    }

    // Copies `count` components of the page into the clipboard.
    void copyComponents(const QStringList &ids)
    {
        // Needs the page to exist and takes ids of components on it. The write goes straight to
        // the context's clipboard and leaves the copies counter alone.
        const layout::PagePtr page = m_document->layout().getPageById(pageId());
        clipboard().write(layout::captureLayoutSelection(ids, m_document->layout(), *page));
    }

private:
    // The canvas takes its inputs as a whole, which is why m_inputs is kept as a member: only the
    // insets change and every other input is sent again as it was.
    void applyInsets()
    {
        m_inputs.chromeInsets = insets();
        m_canvas->setInputs(m_inputs);
    }

    void refreshToolbar()
    {
        using namespace kelzo::layout;
        const PagePtr page = m_document->layout().getPageById(pageId());
        // The ids come from the controller's current selection. Without a page the list is empty,
        // which turns off both copy and delete.
        const QStringList ids = page ? componentIdsForCopy(*m_controller, *page) : QStringList();
        const LayoutClipboardPayload *payload = clipboard().payload();
        LayoutSelectionToolbar::Inputs inputs;
        inputs.canCopy = page && !ids.isEmpty();
        inputs.canDelete = inputs.canCopy;
        inputs.hasClipboard = payload != nullptr;
        // The payload pointer is null when the clipboard is empty, so the count is read only
        // behind that check.
        inputs.clipboardCount = payload ? int(payload->components.size()) : 0;
        // There is something to clear if components are selected, a group is selected or the
        // clipboard is filled, because onClear empties the selection and the clipboard together.
        inputs.canClear = m_controller->selectedCount() > 0 || m_controller->selectedGroup().has_value() || payload != nullptr;
        inputs.onCopy = [this] { ++copies; };
        // Paste and delete do nothing in this host; only whether the toolbar offers them can be
        // tested.
        inputs.onPaste = [] {};
        inputs.onClear = [this] {
            m_controller->clearSelection();
            clipboard().clear();
        };
        inputs.onDelete = [] {};
        m_toolbar->setInputs(std::move(inputs));
    }

    AppContext &m_context;
    Options m_options;
    // Shared ownership keeps the document open for as long as the host lives. The raw pointers
    // below are widgets and objects held through Qt's parent tree.
    std::shared_ptr<layout::LayoutDocument> m_document;
    layout::EditModeController *m_controller;
    layout::PanZoomController *m_panZoom;
    layout::LayoutCanvasInputs m_inputs;
    layout::LayoutCanvas *m_canvas = nullptr;
    layout::LayoutSelectionToolbar *m_toolbar = nullptr;
    layout::ComponentPalette *m_palette = nullptr;
    layout::LayoutEditorCollapsibleSidebar *m_left = nullptr;
    layout::LayoutEditorCollapsibleSidebar *m_right = nullptr;
    // The host's own copy of the sidebars' state. The constructor sets both from the width, and
    // the collapsedChanged handlers keep them up to date for insets().
    bool m_paletteCollapsed = false;
    bool m_propertiesCollapsed = false;
};

} // namespace kelzo::test
