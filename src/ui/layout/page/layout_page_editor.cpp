/*
 * Shows one page of a layout for editing: a palette and a property panel in collapsible sidebars
 * over a canvas that fills the widget. User actions go through callbacks to four helper objects,
 * and the notices of document, selection and clipboard come back here to renew panel, toolbar or
 * canvas. Panel and canvas are not patched but handed a complete set of inputs built from the
 * current layout. When no page is found at construction, only a message is shown and m_canvas
 * stays null, which later calls test for. Shortcut keys are claimed ahead of the window's own.
 */
#include "ui/layout/page/layout_page_editor.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/design/canvas_guides_settings.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/editor/layout_clipboard.h"
#include "core/layout/editor/layout_editor_chrome.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/model/layout_model.h"
#include "platform/app_paths.h"
#include "ui/layout/editor/component_palette.h"
#include "ui/layout/editor/group_topology_apply.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_editor_collapsible_sidebar.h"
#include "ui/layout/editor/layout_editor_zoom.h"
#include "ui/layout/editor/layout_selection_toolbar.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/editor/selection_toolbar_button.h"
#include "ui/layout/page/layout_page_clipboard_actions.h"
#include "ui/layout/page/layout_page_command_edits.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_group_actions.h"
#include "ui/layout/page/layout_picker_escape.h"
#include "ui/layout/runtime/pan_zoom_controller.h"
#include "ui/widgets/detach_shown.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>

namespace kelzo::layout {

namespace {

const QColor kSidebarBackground(0x42, 0x42, 0x42);

// Nothing a callback throws leaves the canvas's or the palette's handler.
template <typename Step>
void guarded(const char *what, Step &&step)
{
    // The step runs before this returns, so the lambdas handed in may capture locals by reference.
    // A failure is logged under the given name and the caller goes on.
    try {
        step();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("LayoutPage: ") + QLatin1String(what) + QStringLiteral(" failed: ")
                                    + errorText(error);
    }
}

// A coroutine of its own, so that the guarded pointer lives in its frame; it ends at once if the
// editor is gone.
QCoro::Task<> openKitCatalog(QPointer<LayoutPageEditor> editor)
{
    if (editor)
        co_await editor->updates().openLayoutKitCatalog();
}

} // namespace

LayoutPageEditor::LayoutPageEditor(Inputs inputs, QSize windowSize, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("layoutPageEditor_") + m_inputs.pageId);
    setFocusPolicy(Qt::StrongFocus);
    // The helpers are made before the widgets, since panelConfig hands out m_updates and
    // refreshToolbar asks m_clipboard.
    m_updates = std::make_unique<LayoutPageComponentUpdates>(*this);
    m_groupActions = std::make_unique<LayoutPageGroupActions>(*this);
    m_clipboard = std::make_unique<LayoutPageClipboardActions>(*this);
    m_commands = std::make_unique<LayoutPageCommandEdits>(*this);
    // While an editable text has the focus, these keys belong to it.
    const auto allowed = [] { return !LayoutShortcutAction::isEditableTextFocused(); };
    // handleShortcutKey picks an entry by the number of its intent, so this list has to keep the
    // order of the LayoutShortcutIntent values.
    m_shortcuts = {
        LayoutShortcutAction(LayoutShortcutIntent::copy, allowed, [this] { m_clipboard->copySelection(); }),
        LayoutShortcutAction(LayoutShortcutIntent::paste, allowed, [this] { m_clipboard->pasteSelection(); }),
        LayoutShortcutAction(LayoutShortcutIntent::deleteSelection, allowed,
                             [this] {
                                 detachShown(this, m_clipboard->deleteSelection(),
                                             QStringLiteral("Deleting the selection"));
                             }),
        LayoutShortcutAction(LayoutShortcutIntent::clear, allowed, [this] { m_clipboard->clearSelection(); }),
    };

    // Without a page there is nothing to build or connect: the editor is this one label, and the
    // null m_canvas makes later calls such as reload and applyDefaultZoom do nothing.
    if (!shownPage()) {
        m_noPage = new QLabel(QStringLiteral("Error: No page available"), this);
        m_noPage->setObjectName(QStringLiteral("noPageMessage"));
        m_noPage->setAlignment(Qt::AlignCenter);
        return;
    }
    // Both flags are set before the parts are built, as the sidebars start from them and the
    // canvas gets its insets from them.
    const bool narrow = windowSize.width() < kNarrowWidth;
    m_paletteCollapsed = narrow;
    m_propertiesCollapsed = narrow;
    // Made in this order, the tab chain runs palette, canvas, panel.
    buildPalette();
    buildCanvas();
    buildPropertySidebar();
    // The canvas fills the whole editor and is made after the palette's sidebar, so it would cover
    // it; at the bottom of the stack it lies under both sidebars.
    m_canvas->lower();
    m_pickerEscape = new LayoutPickerEscape(this, m_panel, m_canvas);
    // The canvas's toolbar follows the canvas in the tab chain.
    QWidget *previous = m_canvas;
    // Each button is placed after the one before it, which gives canvas, copy, paste, clear,
    // delete.
    for (QWidget *button : {static_cast<QWidget *>(m_toolbar->copyButton()), static_cast<QWidget *>(m_toolbar->pasteButton()),
                            static_cast<QWidget *>(m_toolbar->clearButton()), static_cast<QWidget *>(m_toolbar->deleteButton())}) {
        setTabOrder(previous, button);
        previous = button;
    }

    m_links << connect(m_inputs.document.get(), &LayoutDocument::changed, this, [this](const LayoutChange &change) {
        guarded("a layout change", [&] { onDocumentChanged(change); });
    });
    m_links << connect(m_inputs.controller, &EditModeController::changed, this,
                       [this] { guarded("a selection change", [&] { refresh(); }); });
    m_links << connect(&m_inputs.context->layoutEditor().clipboard(), &LayoutClipboard::changed, this,
                       [this] { refreshToolbar(); });
    refreshToolbar();
}

LayoutPageEditor::~LayoutPageEditor()
{
    // Document, controller and clipboard can outlive the editor and may still send notices; with
    // the links cut first, none of them reaches an editor that is half taken down.
    for (const QMetaObject::Connection &link : std::as_const(m_links))
        disconnect(link);
    // The panel and the canvas go while the sink and the document they point at are intact.
    delete m_right;
    delete m_left;
    delete m_canvas;
    // Ended in the body, while the editor's remaining members still stand.
    m_clipboard.reset();
}

// Dereferenced without a test, as in panZoom: the inputs must carry both, and both must live as
// long as the editor uses them.
EditModeController &LayoutPageEditor::controller() const
{
    return *m_inputs.controller;
}

PanZoomController &LayoutPageEditor::panZoom() const
{
    return *m_inputs.panZoom;
}

LayoutCanvas *LayoutPageEditor::canvas() const
{
    return m_canvas;
}

// Looked up anew at each call, so a page replaced or removed in the document is noticed. Null
// without a document or when the id is not found.
PagePtr LayoutPageEditor::shownPage() const
{
    return m_inputs.document ? m_inputs.document->layout().getPageById(m_inputs.pageId) : nullptr;
}

ComponentPtr LayoutPageEditor::pageComponent(const QString &id) const
{
    const PagePtr page = shownPage();
    if (page)
        for (const ComponentPtr &component : page->components)
            if (component->id == id)
                return component;
    return nullptr;
}

QMarginsF LayoutPageEditor::chromeInsets() const
{
    return LayoutEditorChrome::screenChromeInsets(m_paletteCollapsed, m_propertiesCollapsed);
}

void LayoutPageEditor::dropControls()
{
    if (m_canvas)
        m_canvas->dropControls();
}

// The canvas gets its new inputs before it rebuilds its controls, so that they are made with the
// current settings; panel and toolbar follow.
void LayoutPageEditor::reload()
{
    if (!m_canvas)
        return;
    buildCanvas();
    m_canvas->rebuildControls();
    refresh();
}

// Makes the canvas on the first call and feeds the existing one after that, so the settings taken
// from layout and sidebars are gathered in one place. The toolbar is made once and passed along
// each time.
void LayoutPageEditor::buildCanvas()
{
    if (!m_toolbar) {
        m_toolbar = new LayoutSelectionToolbar(this);
        m_toolbar->setObjectName(QStringLiteral("layoutSelectionToolbar"));
    }
    const LayoutModel &layout = m_inputs.document->layout();
    LayoutCanvasInputs inputs;
    inputs.document = m_inputs.document;
    inputs.pageId = m_inputs.pageId;
    inputs.editController = m_inputs.controller;
    inputs.panZoomController = m_inputs.panZoom;
    inputs.dropPointer = &m_inputs.context->layoutEditor().dropPointer();
    // The callbacks hold a plain this, which lasts long enough because the destructor deletes the
    // canvas before the helpers go.
    inputs.onComponentAdded = [this](const ComponentPtr &component) {
        guarded("adding a component", [&] { m_updates->componentAdded(component); });
    };
    inputs.onComponentUpdated = [this](const ComponentPtr &component) {
        guarded("updating a component", [&] { m_updates->componentUpdated(component); });
    };
    inputs.onComponentsGeometryCommitted = [this](const QList<ComponentPtr> &components) {
        guarded("a geometry commit", [&] { m_updates->componentsGeometryCommitted(components); });
    };
    inputs.onCanvasSizeChanged = [this](double width, double height) {
        guarded("a canvas size change", [&] { m_updates->canvasSizeChanged(width, height); });
    };
    inputs.showGrid = true;
    // Read from the metadata at each call, which is why a metadata change leads back here.
    inputs.guidesSettings = CanvasGuidesSettings::fromMetadata(layout.metadata);
    inputs.zoomSettings = CanvasZoomSettings::fromMetadata(layout.metadata);
    inputs.chromeInsets = chromeInsets();
    inputs.selectionToolbar = m_toolbar;
    inputs.componentBuilder = m_inputs.componentBuilder;
    inputs.infiniteCanvasMode = layout.infiniteCanvasMode;
    if (m_canvas) {
        // The widget itself stays, and with it its place in the stacking and in the tab chain.
        m_canvas->setInputs(std::move(inputs));
        return;
    }
    m_canvas = new LayoutCanvas(std::move(inputs), this);
    // Reached by Tab; a click leaves the focus where it was.
    m_canvas->setFocusPolicy(Qt::TabFocus);
    m_canvas->setGeometry(rect());
}

void LayoutPageEditor::buildPalette()
{
    LayoutEditorServices &services = m_inputs.context->layoutEditor();

    ComponentPalette::Inputs palette;
    palette.onComponentsAdded = [this](const QList<ComponentPtr> &components, const std::optional<ButtonGroup> &group,
                                       const std::optional<LayoutCommand> &command,
                                       const std::optional<QString> &placementLabel) {
        guarded("placing components", [&] { m_updates->multipleComponentsAdded(components, group, command, placementLabel); });
    };
    palette.document = m_inputs.document;
    // The catalog's task can still be waiting when the editor is destroyed, so it gets a guarded
    // pointer instead of this.
    const QPointer<LayoutPageEditor> self(this);
    palette.onOpenLayoutKitCatalog = [self] { return openKitCatalog(self); };
    palette.dropPointer = &services.dropPointer();
    palette.ids = &services.paletteIds();
    m_palette = new ComponentPalette(std::move(palette));
    m_left = new LayoutEditorCollapsibleSidebar({.title = QStringLiteral("Components"),
                                                 .isLeft = true,
                                                 .width = LayoutEditorChrome::kPaletteWidth,
                                                 .background = kSidebarBackground,
                                                 .content = m_palette,
                                                 .initiallyCollapsed = m_paletteCollapsed},
                                                this);
    connect(m_left, &LayoutEditorCollapsibleSidebar::collapsedChanged, this, [this](bool collapsed) {
        // Only a real switch goes on, as it costs the canvas a full set of inputs.
        if (collapsed == m_paletteCollapsed)
            return;
        m_paletteCollapsed = collapsed;
        applyInsets();
    });
}

// Fills the panel from the present selection and links its requests. Deleting, ungrouping,
// resetting and resizing are tasks and start through detachShown with a label for the step;
// opening the command editor is a plain call and goes through guarded.
void LayoutPageEditor::buildPropertySidebar()
{
    m_panel = new PropertyPanel(panelConfig());
    connect(m_panel, &PropertyPanel::deleteComponentRequested, this, [this](const QString &id) {
        detachShown(this, m_groupActions->confirmAndDeleteComponent(id), QStringLiteral("Deleting a component"));
    });
    connect(m_panel, &PropertyPanel::deleteGroupRequested, this, [this](const QString &id) {
        detachShown(this, m_groupActions->confirmDeleteGroup(id), QStringLiteral("Deleting a group"));
    });
    connect(m_panel, &PropertyPanel::ungroupGroupRequested, this, [this](const QString &id) {
        detachShown(this, m_groupActions->confirmUngroupGroup(id), QStringLiteral("Ungrouping"));
    });
    connect(m_panel, &PropertyPanel::resetGroupRequested, this, [this](const QString &id) {
        detachShown(this, m_groupActions->confirmResetGroup(id), QStringLiteral("Resetting a group"));
    });
    connect(m_panel, &PropertyPanel::createCommandRequested, this,
            [this] { guarded("opening the command editor", [&] { m_commands->openNewCommandEditor(); }); });
    connect(m_panel, &PropertyPanel::editCommandRequested, this, [this](const LayoutCommand &command) {
        guarded("opening the command editor", [&] { m_commands->openCommandEditor(command); });
    });
    connect(m_panel, &PropertyPanel::groupTopologyResizeRequested, this,
            [this](const ButtonGroup &group, std::optional<qint64> columns, std::optional<qint64> rows,
                   std::optional<qint64> cells) {
                if (!shownPage())
                    return;
                GroupTopologyRequest request;
                request.groupId = group.id;
                // A count the panel did not give stays absent and does not become 0: with 4
                // columns and nothing else, only gridColumns is set.
                request.gridColumns = columns ? std::optional<int>(int(*columns)) : std::nullopt;
                request.gridRows = rows ? std::optional<int>(int(*rows)) : std::nullopt;
                request.rowCellCount = cells ? std::optional<int>(int(*cells)) : std::nullopt;
                detachShown(this,
                            applyGroupTopologyResizeInEditor(this, m_inputs.document.get(), m_inputs.pageId,
                                                             m_inputs.controller, request,
                                                             m_inputs.context->layoutEditor().topologyIds(),
                                                             m_inputs.rebuildScheduledMacros,
                                                             m_inputs.syncVariableManager),
                            QStringLiteral("Resizing a group"));
            });
    m_right = new LayoutEditorCollapsibleSidebar({.title = QStringLiteral("Properties"),
                                                  .isLeft = false,
                                                  .width = LayoutEditorChrome::kPropertyPanelWidth,
                                                  .background = kSidebarBackground,
                                                  .content = m_panel,
                                                  .initiallyCollapsed = m_propertiesCollapsed},
                                                 this);
    connect(m_right, &LayoutEditorCollapsibleSidebar::collapsedChanged, this, [this](bool collapsed) {
        if (collapsed == m_propertiesCollapsed)
            return;
        m_propertiesCollapsed = collapsed;
        applyInsets();
    });
}

// The insets are worked out in buildCanvas from the two collapsed flags, so the flags must be set
// before this call.
void LayoutPageEditor::applyInsets()
{
    if (m_canvas)
        guarded("new insets", [&] { buildCanvas(); });
}

// Tells whether a change to these components can alter what the panel shows: one is selected, is
// the picked member of a group, is the recent component, or belongs to a group selected as a
// whole. With a group of a and b selected, a change to b counts. An empty list gives false.
bool LayoutPageEditor::panelShowsAny(const QStringList &componentIds) const
{
    const EditModeController &controller = *m_inputs.controller;
    // Stays empty while a single member is picked, as the panel then shows that member and not the
    // group.
    std::optional<QStringList> groupMembers;
    if (controller.selectedGroupId() && !controller.singleSelectedInGroupId()) {
        for (const ButtonGroup &group : m_inputs.document->layout().buttonGroups)
            if (group.id == *controller.selectedGroupId())
                groupMembers = group.componentIds;
    }
    for (const QString &id : componentIds) {
        if (controller.isSelected(id) || controller.singleSelectedInGroupId() == id || m_recentComponentId == id)
            return true;
        if (groupMembers && groupMembers->contains(id))
            return true;
    }
    return false;
}

void LayoutPageEditor::onDocumentChanged(const LayoutChange &change)
{
    // Taken off before the first return, so that the mark covers just the next notice and cannot
    // stick to a later, unrelated one.
    const bool geometryCommit = std::exchange(m_geometryCommitPending, false);
    if (!m_canvas)
        return;
    const LayoutChange::Parts componentParts(LayoutChange::components | LayoutChange::variables);
    // The short way is for components, with or without variables, and nothing else. Components
    // plus variables leaves no bit after the mask; components plus commands leaves one and takes
    // the full way below.
    if (change.parts.testFlag(LayoutChange::components) && (change.parts & ~componentParts) == LayoutChange::Parts()) {
        // The canvas redraws what changed; the panel only when it shows it
        // (a variable the component got comes with the panel's next build).
        if (change.pageId != m_inputs.pageId || !panelShowsAny(change.componentIds))
            return;
        // Raised only when the panel is about to get a new config, which carries it as
        // geometryRevision.
        if (geometryCommit)
            ++m_geometryRevision;
        refreshPanel();
        return;
    }
    // Guides, zoom settings and page size matter to the canvas, which gets its settings through
    // its inputs, so these changes hand it a new set.
    if (change.touches(LayoutChange::metadata) || change.touches(LayoutChange::pages))
        buildCanvas();
    EditModeController &controller = *m_inputs.controller;
    // The controller gets the stored group in place of its older copy before refresh reads the
    // selection. A removed group matches nothing here, and panelConfig then reports no selected
    // group.
    if (change.touches(LayoutChange::groups) && controller.selectedGroupId()) {
        for (const ButtonGroup &group : m_inputs.document->layout().buttonGroups)
            if (group.id == *controller.selectedGroupId())
                controller.refreshSelectedGroup(group);
    }
    refresh();
}

// Gathers a complete snapshot for the panel from layout and selection. Selected ids are resolved
// against the shown page, so those no longer on it drop out.
PropertyPanelConfig LayoutPageEditor::panelConfig() const
{
    PropertyPanelConfig config;
    const PagePtr page = shownPage();
    const LayoutModel &layout = m_inputs.document->layout();
    EditModeController &controller = *m_inputs.controller;
    QHash<QString, ComponentPtr> onPage;
    if (page) {
        config.pageComponents = page->components;
        for (const ComponentPtr &component : std::as_const(page->components))
            onPage.insert(component->id, component);
    }
    const QSet<QString> pageIds(onPage.keyBegin(), onPage.keyEnd());
    // The const_cast serves only to make a guarded pointer, which is tested for life and not
    // written through; the controller can ask it whether the editor still exists.
    const QPointer<LayoutPageEditor> self(const_cast<LayoutPageEditor *>(this));
    controller.schedulePruneStalePageSelectionIfNeeded(pageIds, [self] { return bool(self); });

    // The picked member of a group comes first, then the first of a plain selection. A group
    // selected as a whole leaves this empty, and the panel gets the group instead.
    std::optional<QString> primary = controller.singleSelectedInGroupId();
    if (!primary && !controller.selectedGroupId() && controller.selectedCount() > 0)
        primary = controller.selectedComponentIds().first();
    if (primary)
        config.selectedComponent = onPage.value(*primary);
    for (const QString &id : controller.selectedComponentIds())
        if (const ComponentPtr component = onPage.value(id))
            config.selectedComponents << component;
    // Counts what was found on the page: three selected ids, one of them deleted, give 2.
    config.selectionCount = int(config.selectedComponents.size());
    // The group is handed over only when all its members are on this page; one member elsewhere
    // leaves it out. An empty member list passes the test.
    if (controller.selectedGroupId())
        for (const ButtonGroup &group : layout.buttonGroups)
            if (group.id == *controller.selectedGroupId()
                && std::all_of(group.componentIds.begin(), group.componentIds.end(),
                               [&](const QString &id) { return onPage.contains(id); }))
                config.selectedGroup = group;
    config.commands = layout.commands;
    config.macros = layout.macros;
    config.variables = layout.variables;
    config.document = m_inputs.document;
    config.deviceId = m_inputs.deviceId;
    config.pageId = m_inputs.pageId;
    config.editController = m_inputs.controller;
    // The panel gets a bare pointer to this sink, so it has to be gone before m_updates is.
    config.edits = m_updates.get();
    config.geometryRevision = m_geometryRevision;
    if (m_inputs.context)
        config.imageSources = LayoutImageSources{&m_inputs.context->layoutImages(), m_inputs.context->paths().dataRoot()};
    return config;
}

void LayoutPageEditor::refreshPanel()
{
    if (!m_panel)
        return;
    ++m_panelRevision;
    m_panel->reconfigure(panelConfig());
    const EditModeController &controller = *m_inputs.controller;
    // The title speaks of the group only while it is selected as a whole; with one member picked
    // the panel is about that member.
    m_right->setTitle(controller.selectedGroupId() && !controller.singleSelectedInGroupId()
                          ? QStringLiteral("Group Properties")
                          : QStringLiteral("Properties"));
}

void LayoutPageEditor::refresh()
{
    refreshPanel();
    refreshToolbar();
}

void LayoutPageEditor::refreshToolbar()
{
    if (m_toolbar)
        m_toolbar->setInputs(m_clipboard->toolbarInputs());
}

// Stored first, then the toolbar gets new inputs; an empty value stands for no flash.
void LayoutPageEditor::setFlash(std::optional<LayoutSelectionFlash> flash)
{
    m_flash = flash;
    refreshToolbar();
}

// Depends on the widget's size and on the space the sidebars leave, so it has to wait until the
// editor has its real size, as showEvent does.
void LayoutPageEditor::applyDefaultZoom()
{
    if (!m_canvas)
        return;
    const double zoom = CanvasZoomSettings::fromMetadata(m_inputs.document->layout().metadata).defaultZoom;
    LayoutEditorChrome::applyDefaultEditZoom(chromeInsets(), *m_inputs.panZoom, QSizeF(size()), zoom);
}

void LayoutPageEditor::syncVariableManager() const
{
    if (m_inputs.syncVariableManager)
        m_inputs.syncVariableManager();
}

// True means the key is used up, even when the action failed and was only logged; false lets the
// key travel on.
bool LayoutPageEditor::handleShortcutKey(const QKeyEvent &event)
{
    const std::optional<LayoutShortcutIntent> intent = LayoutShortcutAction::intentFor(event);
    if (!intent || !m_canvas)
        return false;
    // If there is a picker to leave, the clear key does only that and the selection stays; a
    // further press then reaches the clear action.
    if (*intent == LayoutShortcutIntent::clear && m_pickerEscape && m_pickerEscape->leavePicker())
        return true;
    const LayoutShortcutAction &action = m_shortcuts.at(int(*intent));
    if (!action.consumesKey())
        return false;
    guarded("a shortcut", [&] { action.invoke(); });
    return true;
}

bool LayoutPageEditor::event(QEvent *event)
{
    // The editor's keys are its own wherever its focus sits: the window's
    // Escape (back, which would ask to leave the layout) must not see them.
    // With a text field focused the key still goes to the field, as typing.
    if (event->type() == QEvent::ShortcutOverride && m_canvas
        && LayoutShortcutAction::intentFor(*static_cast<QKeyEvent *>(event))) {
        // Qt sends this event before it looks for a matching shortcut; accepting it makes the key
        // arrive as a normal key press, which keyPressEvent handles.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void LayoutPageEditor::keyPressEvent(QKeyEvent *event)
{
    if (handleShortcutKey(*event)) {
        event->accept();
        return;
    }
    // By default the base class ignores the key, so that it goes on to the parent widget.
    QWidget::keyPressEvent(event);
}

void LayoutPageEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages these children, so the canvas or the message label is fitted to the new
    // size by hand.
    if (m_canvas)
        m_canvas->setGeometry(rect());
    if (m_noPage)
        m_noPage->setGeometry(rect());
}

void LayoutPageEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show sets the view; later ones keep the pan and zoom as they were left.
    if (!std::exchange(m_firstShow, false))
        return;
    if (m_canvas) {
        // With the palette collapsed the alignment is left out and only the default zoom is
        // applied.
        if (!m_paletteCollapsed)
            LayoutEditorChrome::alignDefaultEditViewport(*m_inputs.panZoom);
        applyDefaultZoom();
    }
    setFocus(Qt::OtherFocusReason);
}

} // namespace kelzo::layout
