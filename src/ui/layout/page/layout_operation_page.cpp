#include "ui/layout/page/layout_operation_page.h"

#include "core/app/app_context.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/exec/command_executor.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelzo::layout {

LayoutOperationPage::LayoutOperationPage(AppContext &context, std::shared_ptr<LayoutDocument> document, Inputs inputs,
                                         bool editing, QWidget *parent)
    : QWidget(parent), m_context(context), m_document(std::move(document)), m_layout(m_document->model()),
      m_inputs(std::move(inputs)), m_editing(editing)
{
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
    apply();
}

LayoutOperationPage::~LayoutOperationPage()
{
    // The controls go before the engine and the variables they point at.
    delete m_canvas;
    if (m_engine)
        m_engine->invalidate();
}

void LayoutOperationPage::apply()
{
    if (m_canvas)
        m_canvas->dropControls();
    m_factory.reset();
    if (m_engine)
        m_engine->invalidate();
    m_engine.reset();

    m_layout = m_document->model();
    auto variables = std::make_unique<VariableManager>();
    for (const auto &variable : m_layout->variables)
        variables->addVariable(variable);
    m_variables = std::move(variables);
    buildCanvas();
}

QString LayoutOperationPage::message() const
{
    return m_stack->currentWidget() == m_messageBox ? m_message->text() : QString();
}

void LayoutOperationPage::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    apply();
    if (!m_editing)
        applyDefaultZoom();
}

void LayoutOperationPage::applyDefaultZoom()
{
    m_panZoom->setZoom(CanvasZoomSettings::fromMetadata(m_layout->metadata).defaultZoom);
}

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

void LayoutOperationPage::showMessage(const QString &text, const QString &hint, bool offerRecovery)
{
    m_message->setText(text);
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    m_recoveryButton->setVisible(offerRecovery);
    m_stack->setCurrentWidget(m_messageBox);
}

void LayoutOperationPage::buildCanvas()
{
    PagePtr page = m_layout->getPageById(m_inputs.pageId);
    if (!page && !m_layout->pages.isEmpty())
        page = m_layout->pages.first();
    if (!page) {
        showMessage(QStringLiteral("Error loading layout"), QString(), false);
        return;
    }
    // An empty stand-in for a layout that could not be read is no blank layout.
    if (m_inputs.unreadable && page->components.isEmpty()) {
        showMessage(QStringLiteral("This layout could not be read."),
                    m_inputs.openRecovery
                        ? QStringLiteral("Its stored text is damaged and is kept as it is. Open recovery to see what "
                                         "it holds, copy it or start again.")
                        : QStringLiteral("Its stored text is damaged and is kept as it is."),
                    bool(m_inputs.openRecovery));
        return;
    }
    if (page->components.isEmpty() && !m_editing) {
        showMessage(QStringLiteral("This layout is blank."), QStringLiteral("Use edit mode to populate this page"), false);
        return;
    }

    QHash<QString, LayoutCommand> commands;
    for (const LayoutCommand &command : m_layout->commands)
        commands.insert(command.id, command);
    QHash<QString, LayoutMacro> macros;
    for (const LayoutMacro &macro : m_layout->macros)
        macros.insert(macro.id, macro);
    CommandExecutor &executor = m_context.commandExecutor();
    m_engine = std::make_unique<MacroEngine>(&executor, commands, m_inputs.deviceIp, std::nullopt, macros,
                                             m_inputs.goToPage, m_variables.get());
    CommandContext commandContext;
    if (m_inputs.commandContext)
        commandContext = m_inputs.commandContext();
    else
        commandContext.layoutDeviceId = m_inputs.deviceId;
    m_engine->setCommandContext(commandContext);

    ComponentFactoryInputs inputs;
    inputs.context = &m_context;
    inputs.layout = m_layout;
    inputs.variables = m_variables.get();
    inputs.commands = commands;
    inputs.macros = macros;
    ControlRuntime &runtime = inputs.runtime;
    runtime.executor = &executor;
    runtime.commandContext = std::move(commandContext);
    // Replies land in this page's variables, which go with the page.
    runtime.commandContext.variables = m_variables.get();
    runtime.deviceIp = m_inputs.deviceIp;
    runtime.macroEngine = m_engine.get();
    runtime.variables = m_variables.get();
    runtime.pageJump = m_inputs.goToPage;
    const Json bubbles = m_layout->metadata && m_layout->metadata->is_object()
                             ? m_layout->metadata->value("showFeedbackBubbles", Json())
                             : Json();
    runtime.showFeedbackBubbles = bubbles.is_boolean() && bubbles.get<bool>();
    runtime.isEditMode = m_editing;
    runtime.makeTimer = m_inputs.makeTimer;
    runtime.openDevicePanel = m_inputs.openDevicePanel;
    m_factory = std::move(inputs);

    // The canvas stays over applies, so a zoom the user chose lasts until the
    // layout's default zoom changes.
    LayoutCanvasInputs canvasInputs;
    canvasInputs.document = m_document;
    canvasInputs.pageId = page->id;
    canvasInputs.panZoomController = m_panZoom;
    canvasInputs.zoomSettings = CanvasZoomSettings::fromMetadata(m_layout->metadata);
    canvasInputs.componentBuilder = [this](const ComponentPtr &component, bool, QWidget *parent) -> QWidget * {
        return m_factory ? buildLayoutComponent(*m_factory, component, parent) : nullptr;
    };
    if (!m_canvas) {
        m_canvas = new LayoutCanvas(std::move(canvasInputs), this);
        m_stack->addWidget(m_canvas);
    } else {
        m_canvas->setInputs(std::move(canvasInputs));
        m_canvas->rebuildControls();
    }
    m_canvas->setObjectName(QStringLiteral("operation_canvas_") + page->id);
    m_stack->setCurrentWidget(m_canvas);
}

} // namespace kelzo::layout
