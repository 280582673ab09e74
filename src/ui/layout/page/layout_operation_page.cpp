/*
 * Shows one page of a layout either as a canvas of working controls or as the editor, with a
 * centred message instead when there is nothing to draw. apply() does the building: it drops the
 * old controls, makes variables, maps and macro engine anew, packs them into m_factory and goes on
 * to showEditor() or buildCanvas(), whose builders read m_factory when a control is wanted.
 * Document changes arrive by signal, and followsChange() decides whether the page adapts by itself
 * or waits for its owner to call apply(). The runtime holds raw pointers to the variables and the
 * engine, so apply() and the destructor remove the controls before touching either.
 */
#include "ui/layout/page/layout_operation_page.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/rtsp_component.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/placed_component_host.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/shared/stream_size_notes.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

// m_document is declared before m_layout, so the model is read from the member after the argument
// has been moved into it. Changing the order of these members would read the model through a
// pointer not yet set.
LayoutOperationPage::LayoutOperationPage(AppContext &context, std::shared_ptr<LayoutDocument> document, Inputs inputs,
                                         bool editing, QWidget *parent)
    : QWidget(parent), m_context(context), m_document(std::move(document)), m_layout(m_document->model()),
      m_inputs(std::move(inputs)), m_editing(editing), m_editController(new EditModeController(this))
{
    m_editController->setEditMode(m_editing);
    setObjectName(QStringLiteral("layoutPage_") + m_inputs.pageId);
    // The page takes the room the window leaves.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedLayout(this);
    m_messageBox = new QWidget(this);
    auto *column = new QVBoxLayout(m_messageBox);
    column->addStretch(1);
    m_message = new QLabel(m_messageBox);
    m_message->setObjectName(QStringLiteral("layoutPageMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_hint = new QLabel(m_messageBox);
    m_hint->setObjectName(QStringLiteral("layoutPageHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    setTextRole(m_hint, TextRole::hint);
    column->addWidget(m_hint);
    m_recoveryButton = new QPushButton(QStringLiteral("Open recovery"), m_messageBox);
    m_recoveryButton->setObjectName(QStringLiteral("openRecoveryButton"));
    setAccent(m_recoveryButton);
    m_recoveryButton->hide();
    connect(m_recoveryButton, &QPushButton::clicked, this, [this] {
        if (m_inputs.openRecovery)
            m_inputs.openRecovery();
    });
    column->addWidget(m_recoveryButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_stack->addWidget(m_messageBox);
    m_panZoom = new PanZoomController(this);
    connect(m_document.get(), &LayoutDocument::changed, this, [this](const LayoutChange &change) {
        // Qt does not support exceptions leaving a slot, so a failure ends here as a warning and
        // the document's other listeners still get the change.
        try {
            onDocumentChanged(change);
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("LayoutPage: a layout change failed: ") + errorText(error);
        }
    });
    // Comes last because it may show a message or build a canvas at once, which needs the stack,
    // the message widgets and m_panZoom in place.
    apply();
}

// Left to Qt, the child widgets would be deleted in the QWidget destructor, after m_variables and
// m_engine are gone; hence the deletes by hand. Both pointers are QPointers, so a screen that was
// never built is just a delete of nullptr.
LayoutOperationPage::~LayoutOperationPage()
{
    // The controls go before the engine and the variables they point at.
    delete m_editor;
    delete m_canvas;
    if (m_engine)
        m_engine->invalidate();
}

// Safe to call again at any time after construction: the canvas or editor widget itself stays and
// only its contents are replaced. The order is fixed: controls first, then the factory and engine
// they were built from, then the new model and variables, and the screen at the end.
void LayoutOperationPage::apply()
{
    if (m_canvas)
        m_canvas->dropControls();
    if (m_editor)
        m_editor->dropControls();
    // With no factory the component builders return nullptr, so nothing can be built over the
    // engine that is about to go.
    m_factory.reset();
    if (m_engine)
        m_engine->invalidate();
    m_engine.reset();

    m_layout = m_document->model();
    auto variables = std::make_unique<VariableManager>();
    for (const auto &variable : m_layout->variables)
        variables->addVariable(variable);
    // The old manager is destroyed by this assignment, after the engine that pointed at it.
    // buildRuntime() needs the new one, since rebuildCommandsMap() makes no engine without
    // variables.
    m_variables = std::move(variables);
    buildRuntime();
    if (m_editing)
        showEditor();
    else
        buildCanvas();
}

LayoutPageEditor *LayoutOperationPage::editor() const
{
    return m_editor;
}

// Falls back to the first page when the layout has no page with the wanted id, so the shown page's
// id can differ from m_inputs.pageId. Gives null only when the id is unknown and the layout has no
// pages; callers test for that.
PagePtr LayoutOperationPage::shownPage() const
{
    PagePtr page = m_layout->getPageById(m_inputs.pageId);
    if (!page && !m_layout->pages.isEmpty())
        page = m_layout->pages.first();
    return page;
}

// The owner and onDocumentChanged() both rely on this answer, so it must not depend on which of
// them asks first. Operating, a change of components {a} on the shown page is followed if a has a
// live control; the same change with a groups part added is not, because a part outside components
// and variables remains after the mask.
bool LayoutOperationPage::followsChange(const LayoutChange &change) const
{
    if (m_editing)
        return !change.touches(LayoutChange::contents) && !change.touches(LayoutChange::pages);
    // Operating, new content of controls the canvas shows, with variables
    // they newly need, is taken without building the page anew, so that a
    // playing stream goes on (its measured size is such a change); what
    // adds or removes controls, or changes anything else, builds it anew.
    const LayoutChange::Parts followed(LayoutChange::components | LayoutChange::variables);
    const PagePtr page = shownPage();
    // The canvas outlives a switch to the message box, so its existence is not enough: it must
    // also be the widget the stack shows now.
    if (!change.parts.testFlag(LayoutChange::components) || (change.parts & ~followed).toInt() != 0
        || change.componentIds.isEmpty()
        || !page || change.pageId != page->id || !m_canvas || m_stack->currentWidget() != m_canvas || !m_variables)
        return false;
    // A component just added to the page is in its list but has no live control yet, so it fails
    // here and the page is built anew.
    const bool shown = std::all_of(change.componentIds.begin(), change.componentIds.end(), [&](const QString &id) {
        return m_canvas->liveComponentById(id)
               && std::any_of(page->components.begin(), page->components.end(),
                              [&](const ComponentPtr &c) { return c && c->id == id; });
    });
    // New to the page, or already taken from this layout: the answer is the
    // same before and after the page followed the change.
    const bool added = std::all_of(change.variableIds.begin(), change.variableIds.end(), [&](const QString &id) {
        const auto inLayout = std::find_if(m_layout->variables.begin(), m_layout->variables.end(),
                                           [&](const auto &variable) { return variable && variable->id == id; });
        // The comparison is by pointer: a variable under a known id that is a different object
        // from the layout's means the manager holds an outdated one, and the change is not
        // followed.
        const std::shared_ptr<LayoutVariable> held = m_variables->getVariable(id);
        return inLayout != m_layout->variables.end() && (!held || held == *inLayout);
    });
    // all_of is true for an empty list, so a variables change that names no ids would pass as
    // added; the last test turns it down, as nothing tells which variables changed.
    return shown && added && (!change.parts.testFlag(LayoutChange::variables) || !change.variableIds.isEmpty());
}

// A change that is not followed is left alone here, as the owner's apply() will replace variables,
// maps and engine anyway.
void LayoutOperationPage::onDocumentChanged(const LayoutChange &change)
{
    if (!followsChange(change))
        return;
    if (change.touches(LayoutChange::variables))
        syncVariableManager();
    if (change.touches(LayoutChange::commands) || change.touches(LayoutChange::macros))
        rebuildCommandsMap();
}

// Variables present on both sides are not touched, so the controls and the engine keep the objects
// they use. With a and b in the layout and b and c in the manager, c is removed, a is added and b
// stays.
void LayoutOperationPage::syncVariableManager()
{
    if (!m_variables)
        return;
    QSet<QString> kept;
    for (const auto &variable : m_layout->variables)
        kept.insert(variable->id);
    // The ids are gathered first because removing a variable while looping over the manager's own
    // map would invalidate the iteration.
    QStringList gone;
    for (const auto &[id, variable] : m_variables->variables())
        if (!kept.contains(id))
            gone << id;
    for (const QString &id : std::as_const(gone))
        m_variables->removeVariable(id);
    for (const auto &variable : m_layout->variables)
        if (!m_variables->getVariable(variable->id))
            m_variables->addVariable(variable);
}

// Called from buildRuntime(), where m_factory is still empty, and after command or macro changes,
// where the existing factory is brought up to date at the end. Without variables it stops after
// the maps and leaves the engine as it is.
void LayoutOperationPage::rebuildCommandsMap()
{
    m_commands = buildScheduledMacroCommandsMap(m_inputs.device.get(), *m_layout);
    m_macros.clear();
    for (const LayoutMacro &macro : m_layout->macros)
        m_macros.insert(macro.id, macro);
    if (!m_variables)
        return;
    // The old engine is told to stop before the assignment below destroys it, the same order as in
    // apply() and the destructor.
    if (m_engine)
        m_engine->invalidate();
    CommandExecutor &executor = m_context.commandExecutor();
    m_engine = std::make_unique<MacroEngine>(&executor, m_commands, m_inputs.deviceIp, std::nullopt, m_macros,
                                             m_inputs.goToPage, m_variables.get());
    CommandContext commandContext;
    // Asked anew for each engine; without a provider the context carries just the device id.
    if (m_inputs.commandContext)
        commandContext = m_inputs.commandContext();
    else
        commandContext.layoutDeviceId = m_inputs.deviceId;
    m_engine->setCommandContext(commandContext);
    // Controls built from now on, for instance when they come near the screen, take the new maps
    // and engine from here.
    if (m_factory) {
        m_factory->commands = m_commands;
        m_factory->macros = m_macros;
        m_factory->runtime.macroEngine = m_engine.get();
    }
}

// Reports with a zero or negative side are dropped. A component that already knows both sides
// keeps them; one with a width of 1920 but no height counts as unknown, and the report is noted.
void LayoutOperationPage::streamSourceSizeReported(const QString &componentId, int width, int height)
{
    const PagePtr page = shownPage();
    if (!page || width <= 0 || height <= 0)
        return;
    for (const ComponentPtr &component : std::as_const(page->components)) {
        const auto *stream = dynamic_cast<const RTSPComponent *>(component.get());
        if (component->id != componentId || !stream)
            continue;
        if (stream->sourceWidth.value_or(0) > 0 && stream->sourceHeight.value_or(0) > 0)
            return;
        // Watching is not editing: the size is the program's note beside
        // the layout, which neither marks it changed nor reaches the store.
        StreamSizeNotes::of(*m_document).note(componentId, QSize(width, height));
        return;
    }
}

// Works in either mode: outside edit mode it first asks the owner to switch, and gives up if that
// did not happen.
void LayoutOperationPage::focusComponentForRecovery(const QString &componentId)
{
    const PagePtr page = shownPage();
    if (componentId.isEmpty() || !page
        || std::none_of(page->components.begin(), page->components.end(),
                        [&](const ComponentPtr &c) { return c->id == componentId; }))
        return;
    if (!m_editing && m_inputs.enterEditMode)
        m_inputs.enterEditMode();
    // Tested again because enterEditMode is a callback that may be empty or may not have led to
    // setEditing(true).
    if (!m_editing)
        return;
    m_editController->clearSelection();
    // Looked up after the switch, since setEditing() runs apply(), which takes m_layout from the
    // document again.
    if (const ButtonGroup *group = m_layout->getGroupByComponentId(componentId))
        m_editController->selectSingleInGroup(componentId, *group);
    else
        m_editController->selectComponent(componentId);
}

QString LayoutOperationPage::message() const
{
    return m_stack->currentWidget() == m_messageBox ? m_message->text() : QString();
}

// Setting the mode it already has does nothing, so controls and playing streams are not disturbed.
// Otherwise the old screen is deleted, the controller told, and apply() builds the other screen.
void LayoutOperationPage::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    // One screen at a time: the other goes with its controls, before the
    // mode changes under them (the editor's canvas would make live controls,
    // streams playing among them, only to drop them again).
    if (m_editing) {
        delete m_canvas;
    } else {
        delete m_editor;
    }
    m_editController->setEditMode(editing);
    apply();
    // Both screens share m_panZoom, so a zoom used in the editor would otherwise carry over to the
    // operation canvas.
    if (!m_editing)
        applyDefaultZoom();
}

void LayoutOperationPage::applyDefaultZoom()
{
    // While editing without an editor, as with an unreadable layout, the zoom is set directly on
    // the shared controller instead.
    if (m_editing && m_editor) {
        m_editor->applyDefaultZoom();
        return;
    }
    m_panZoom->setZoom(CanvasZoomSettings::fromMetadata(m_layout->metadata).defaultZoom);
}

// Looks at the operation canvas alone, which does not exist in edit mode, so the answer is then
// nullptr.
QWidget *LayoutOperationPage::control(const QString &componentId) const
{
    const PlacedComponentHost *host = m_canvas ? m_canvas->host(componentId) : nullptr;
    return host ? host->content() : nullptr;
}

QRect LayoutOperationPage::controlBox(const QString &componentId) const
{
    const PlacedComponentHost *host = m_canvas ? m_canvas->host(componentId) : nullptr;
    return host ? host->geometry() : QRect();
}

// Only switches the stack: a canvas built earlier stays alive behind the message and can be shown
// again by a later buildCanvas().
void LayoutOperationPage::showMessage(const QString &text, const QString &hint, bool offerRecovery)
{
    m_message->setText(text);
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    m_recoveryButton->setVisible(offerRecovery);
    m_stack->setCurrentWidget(m_messageBox);
}

// Needs m_variables and m_layout to be set by apply(). The maps and the engine are made first
// because the inputs below copy the maps and take the engine's address.
void LayoutOperationPage::buildRuntime()
{
    rebuildCommandsMap();
    ComponentFactoryInputs inputs;
    inputs.context = &m_context;
    inputs.layout = m_layout;
    inputs.variables = m_variables.get();
    inputs.commands = m_commands;
    inputs.macros = m_macros;
    ControlRuntime &runtime = inputs.runtime;
    runtime.executor = &m_context.commandExecutor();
    CommandContext commandContext;
    if (m_inputs.commandContext)
        commandContext = m_inputs.commandContext();
    else
        commandContext.layoutDeviceId = m_inputs.deviceId;
    runtime.commandContext = std::move(commandContext);
    // Replies land in this page's variables, which go with the page.
    runtime.commandContext.variables = m_variables.get();
    runtime.deviceIp = m_inputs.deviceIp;
    runtime.macroEngine = m_engine.get();
    runtime.variables = m_variables.get();
    runtime.pageJump = m_inputs.goToPage;
    runtime.macroAfterPageChange = m_inputs.runMacroAfterPageChange;
    // Bubbles are off unless the metadata is an object holding a real boolean true; a missing key,
    // the number 1 or the text "true" all leave them off.
    const Json bubbles = m_layout->metadata && m_layout->metadata->is_object()
                             ? m_layout->metadata->value("showFeedbackBubbles", Json())
                             : Json();
    runtime.showFeedbackBubbles = bubbles.is_boolean() && bubbles.get<bool>();
    runtime.isEditMode = m_editing;
    runtime.makeTimer = m_inputs.makeTimer;
    runtime.openDevicePanel = m_inputs.openDevicePanel;
    // The callback goes into the factory inputs and from there to controls, so it watches the page
    // through a QPointer instead of holding a bare this.
    const QPointer<LayoutOperationPage> self(this);
    // The store can build this page's controls anew: it runs once the
    // control that measured the size has returned from its report.
    inputs.onStreamSourceSize = [self](const QString &componentId, int width, int height) {
        if (!self)
            return;
        // With the page as context the call is dropped if the page is destroyed before the event
        // loop turns. The id is captured by value, as the reference ends with the report.
        QTimer::singleShot(0, self.data(), [self, componentId, width, height] {
            try {
                if (self)
                    self->streamSourceSizeReported(componentId, width, height);
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("LayoutPage: storing a stream's size failed: ") + errorText(error);
            }
        });
    };
    m_factory = std::move(inputs);
}

void LayoutOperationPage::showUnreadable()
{
    QString hint = QStringLiteral("Its stored text is damaged and is kept as it is.");
    if (m_editing)
        hint += QStringLiteral(" Nothing can be placed on it until it is repaired or replaced.");
    if (m_inputs.openRecovery)
        hint += QStringLiteral(" Open recovery to see what it holds, copy it or start again.");
    showMessage(QStringLiteral("This layout could not be read."), hint, bool(m_inputs.openRecovery));
}

// The editor is made once and reloaded on later applies. For an unreadable document an editor left
// from before is deleted, so editor() gives null while the message shows.
void LayoutOperationPage::showEditor()
{
    // An editor on a layout that could not be read would refuse every drop
    // and edit; the page says why instead and leads to the recovery.
    if (m_document->isUnreadable()) {
        delete m_editor;
        showUnreadable();
        return;
    }
    const PagePtr page = shownPage();
    if (!m_editor) {
        LayoutPageEditor::Inputs inputs;
        inputs.context = &m_context;
        inputs.document = m_document;
        // Takes the id of the page really shown, which may be the first page; the requested id
        // serves only when there is no page at all.
        inputs.pageId = page ? page->id : m_inputs.pageId;
        inputs.deviceId = m_inputs.deviceId;
        inputs.deviceIp = m_inputs.deviceIp;
        if (m_inputs.device)
            inputs.device = m_inputs.device->item;
        inputs.controller = m_editController;
        inputs.panZoom = m_panZoom;
        // Reads m_factory when called, not now, so an editor kept over applies builds its controls
        // from the newest variables and engine.
        inputs.componentBuilder = [this](const ComponentPtr &component, bool editMode, QWidget *parent) -> QWidget * {
            if (!m_factory)
                return nullptr;
            if (editMode == m_factory->runtime.isEditMode)
                return buildLayoutComponent(*m_factory, component, parent);
            // A control wanted in the other mode gets its own copy of the inputs, so the page's
            // factory keeps its mode for the next control.
            ComponentFactoryInputs inputs = *m_factory;
            inputs.runtime.isEditMode = editMode;
            return buildLayoutComponent(inputs, component, parent);
        };
        inputs.rebuildScheduledMacros = m_inputs.rebuildScheduledMacros;
        const QPointer<LayoutOperationPage> self(this);
        inputs.syncVariableManager = [self] {
            if (self)
                self->syncVariableManager();
        };
        const QSize windowSize = window() ? window()->size() : size();
        m_editor = new LayoutPageEditor(std::move(inputs), windowSize, this);
        m_stack->addWidget(m_editor);
    } else {
        m_editor->reload();
    }
    m_stack->setCurrentWidget(m_editor);
}

// The tests run from worst to mildest: no page, an unreadable layout, a blank page. Testing for
// blank first would invite the user to populate a layout whose stored text is damaged.
void LayoutOperationPage::buildCanvas()
{
    PagePtr page = shownPage();
    if (!page) {
        showMessage(QStringLiteral("Error loading layout"), QString(), false);
        return;
    }
    // An empty stand-in for a layout that could not be read is no blank layout.
    if (m_inputs.unreadable && page->components.isEmpty()) {
        showUnreadable();
        return;
    }
    if (page->components.isEmpty()) {
        showMessage(QStringLiteral("This layout is blank."), QStringLiteral("Use edit mode to populate this page"), false);
        return;
    }

    // The canvas stays over applies, so a zoom the user chose lasts until the
    // layout's default zoom changes.
    LayoutCanvasInputs canvasInputs;
    canvasInputs.document = m_document;
    canvasInputs.pageId = page->id;
    canvasInputs.panZoomController = m_panZoom;
    canvasInputs.zoomSettings = CanvasZoomSettings::fromMetadata(m_layout->metadata);
    // The mode flag is ignored because this canvas is built only while operating, when the
    // factory's isEditMode is already false.
    canvasInputs.componentBuilder = [this](const ComponentPtr &component, bool, QWidget *parent) -> QWidget * {
        return m_factory ? buildLayoutComponent(*m_factory, component, parent) : nullptr;
    };
    canvasInputs.componentUpdater = [this](QWidget *control, const ComponentPtr &component) {
        return m_factory && updateLayoutComponent(*m_factory, control, component);
    };
    if (!m_canvas) {
        m_canvas = new LayoutCanvas(std::move(canvasInputs), this);
        m_stack->addWidget(m_canvas);
    } else {
        // The new inputs go in before the rebuild, so the controls dropped by apply() come back
        // for the right page and through the new builder.
        m_canvas->setInputs(std::move(canvasInputs));
        m_canvas->rebuildControls();
    }
    m_canvas->setObjectName(QStringLiteral("operation_canvas_") + page->id);
    m_stack->setCurrentWidget(m_canvas);
}

} // namespace kelzo::layout
