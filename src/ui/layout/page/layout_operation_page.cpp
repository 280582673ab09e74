#include "ui/layout/page/layout_operation_page.h"

#include "core/app/app_context.h"
#include "core/layout/design/canvas_zoom_settings.h"
#include "core/layout/exec/command_executor.h"
#include "ui/app/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

LayoutOperationPage::LayoutOperationPage(AppContext &context, std::shared_ptr<const LayoutModel> layout, Inputs inputs, bool editing,
                               QWidget *parent)
    : QWidget(parent), m_context(context), m_layout(std::move(layout)), m_inputs(std::move(inputs)), m_editing(editing)
{
    setObjectName(QStringLiteral("layoutPage_") + m_inputs.pageId);
    // The page takes the room the window leaves.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("layoutCanvasView"));
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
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
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_messageBox);
    m_panZoom = new PanZoomController(this);
    connect(m_panZoom, &PanZoomController::changed, this, &LayoutOperationPage::placeAtZoom);
    m_scroll->viewport()->installEventFilter(this);
    apply();
}

LayoutOperationPage::~LayoutOperationPage()
{
    // The controls go before the engine and the variables they point at.
    delete m_scroll->takeWidget();
    if (m_engine)
        m_engine->invalidate();
}

void LayoutOperationPage::apply()
{
    delete m_scroll->takeWidget();
    m_controls.clear();
    if (m_engine)
        m_engine->invalidate();
    m_engine.reset();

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
    const CanvasZoomSettings settings = CanvasZoomSettings::fromMetadata(m_layout->metadata);
    m_defaultZoomShown = settings.defaultZoom;
    m_panZoom->setZoom(settings.defaultZoom);
    placeAtZoom();
}

void LayoutOperationPage::placeAtZoom()
{
    if (!m_canvas)
        return;
    const double zoom = m_panZoom->zoomLevel();
    const auto scaled = [zoom](int length) { return std::max(1, int(std::lround(length * zoom))); };
    m_canvas->setFixedSize(scaled(m_canvasSize.width()), scaled(m_canvasSize.height()));
    for (const auto &[control, box] : std::as_const(m_boxes)) {
        if (!control)
            continue;
        const int left = int(std::lround(box.x() * zoom));
        const int top = int(std::lround(box.y() * zoom));
        control->setGeometry(left, top, int(std::lround((box.x() + box.width()) * zoom)) - left,
                             int(std::lround((box.y() + box.height()) * zoom)) - top);
    }
}

void LayoutOperationPage::wheelZoom(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !m_canvas)
        return;
    // The canvas point under the pointer stays under it.
    const QPointF inViewport = event->position();
    const double before = m_panZoom->zoomLevel();
    const QPointF canvasPoint = QPointF(m_canvas->mapFrom(m_scroll->viewport(), inViewport.toPoint())) / before;
    m_panZoom->setZoom(PanZoomController::clampZoom(before + steps * PanZoomController::kZoomStep));
    const double after = m_panZoom->zoomLevel();
    m_scroll->horizontalScrollBar()->setValue(int(std::lround(canvasPoint.x() * after - inViewport.x())));
    m_scroll->verticalScrollBar()->setValue(int(std::lround(canvasPoint.y() * after - inViewport.y())));
}

void LayoutOperationPage::buildCanvas()
{
    PagePtr page = m_layout->getPageById(m_inputs.pageId);
    if (!page && !m_layout->pages.isEmpty())
        page = m_layout->pages.first();
    m_recoveryButton->hide();
    if (!page) {
        m_message->setText(QStringLiteral("Error loading layout"));
        m_hint->hide();
        m_stack->setCurrentWidget(m_messageBox);
        return;
    }
    // An empty stand-in for a layout that could not be read is no blank layout.
    if (m_inputs.unreadable && page->components.isEmpty()) {
        m_message->setText(QStringLiteral("This layout could not be read."));
        m_hint->setText(m_inputs.openRecovery
                            ? QStringLiteral("Its stored text is damaged and is kept as it is. Open recovery to see what "
                                             "it holds, copy it or start again.")
                            : QStringLiteral("Its stored text is damaged and is kept as it is."));
        m_hint->show();
        m_recoveryButton->setVisible(bool(m_inputs.openRecovery));
        m_stack->setCurrentWidget(m_messageBox);
        return;
    }
    if (page->components.isEmpty() && !m_editing) {
        m_message->setText(QStringLiteral("This layout is blank."));
        m_hint->setText(QStringLiteral("Use edit mode to populate this page"));
        m_hint->show();
        m_stack->setCurrentWidget(m_messageBox);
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

    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("operation_canvas_") + m_inputs.pageId);
    canvas->setFixedSize(std::max(1, int(page->canvasWidth)), std::max(1, int(page->canvasHeight)));
    QList<ComponentPtr> stacked = page->components;
    std::stable_sort(stacked.begin(), stacked.end(),
                     [](const ComponentPtr &a, const ComponentPtr &b) { return a->zIndex < b->zIndex; });
    for (const ComponentPtr &component : stacked)
        if (QWidget *control = buildLayoutComponent(inputs, component, canvas))
            m_controls.insert(component->id, control);
    canvas->installEventFilter(this);
    m_boxes.clear();
    for (QWidget *control : std::as_const(m_controls))
        m_boxes.append({control, control->geometry()});
    m_canvasSize = canvas->size();
    m_scroll->setWidget(canvas);
    m_canvas = canvas;
    const CanvasZoomSettings zoom = CanvasZoomSettings::fromMetadata(m_layout->metadata);
    m_wheelZoom = zoom.wheelZoomEnabled;
    // A changed default zoom (canvas settings) takes over; otherwise the
    // zoom the user wheeled to stays over a rebuild.
    if (m_defaultZoomShown != zoom.defaultZoom) {
        m_defaultZoomShown = zoom.defaultZoom;
        m_panZoom->setZoom(zoom.defaultZoom);
    }
    placeAtZoom();
    m_stack->setCurrentWidget(m_scroll);
}

bool LayoutOperationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel && m_wheelZoom) {
        wheelZoom(static_cast<QWheelEvent *>(event));
        return true;
    }
    // A drag on the canvas outside every control pans the view.
    if (watched == m_canvas) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragFrom = mouse->globalPosition().toPoint();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                const QPoint now = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
                const QPoint delta = now - m_dragFrom;
                m_dragFrom = now;
                m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->value() - delta.x());
                m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->value() - delta.y());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelzo::layout
