#include "ui/layout/runtime/layout_toggle_button.h"

#include "core/common/detach.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/state_value.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kelzo::layout {

namespace {

constexpr qreal kFilledPaddingX = 24;
constexpr qreal kFilledMinWidth = 64;
constexpr qreal kFilledMinHeight = 40;
constexpr qreal kHoldPaddingX = 16;
constexpr qreal kHoldPaddingY = 10;
constexpr qreal kTogglePressedOpacity = 0.16;
constexpr qreal kToggleDisabledOpacity = 0.38;

std::optional<QColor> stateColor(const OptionalArgbs &colors, int index)
{
    if (index < 0 || index >= colors.size() || !colors.at(index))
        return std::nullopt;
    return QColor::fromRgba(quint32(*colors.at(index)));
}

QCoro::Task<> sendHoldCommand(QPointer<LayoutToggleButton> control, ControlRuntime runtime, LayoutCommand command,
                              bool feedback)
{
    const std::optional<qint64> port = command.port;
    const QString logPrefix = QStringLiteral("LayoutToggleButton: ");
    const bool success = co_await queueControlCommand(runtime, std::move(command), port, logPrefix);
    if (control && feedback)
        ButtonFeedback::showOutcome(control, runtime.showFeedbackBubbles, success);
}

} // namespace

LayoutToggleButton::LayoutToggleButton(LayoutToggleButtonInputs inputs, ControlRuntime runtime, QWidget *parent)
    : PressableControl(parent), m_inputs(std::move(inputs)), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("tbtn_") + m_inputs.component.id);
    setInteractive(!m_runtime.isEditMode);
    setPressMode(usesPressAndHold() ? PressMode::hold : PressMode::tap);
    connect(this, &PressableControl::tapped, this, &LayoutToggleButton::onTap);
    connect(this, &PressableControl::holdStarted, this, &LayoutToggleButton::onHoldDown);
    connect(this, &PressableControl::holdEnded, this, &LayoutToggleButton::onHoldUp);
    m_binding.bind(m_inputs.variable, this, [this] { update(); });
}

LayoutToggleButton::~LayoutToggleButton()
{
    // A page closed while the button is held still stops what it started.
    if (m_holding)
        fireHoldStop(false);
}

void LayoutToggleButton::setInputs(LayoutToggleButtonInputs inputs)
{
    m_inputs = std::move(inputs);
    setPressMode(usesPressAndHold() ? PressMode::hold : PressMode::tap);
    m_binding.bind(m_inputs.variable, this, [this] { update(); });
    update();
}

bool LayoutToggleButton::usesPressAndHold() const
{
    return m_inputs.component.pressAndHold && stateCount() == 2 && !m_runtime.isEditMode;
}

Json LayoutToggleButton::currentValue() const
{
    return m_inputs.variable ? m_inputs.variable->value() : m_localValue;
}

int LayoutToggleButton::activeIndex() const
{
    return activeStateIndex(currentValue(), m_inputs.component.stateValues);
}

QString LayoutToggleButton::label() const
{
    const QStringList &labels = m_inputs.component.stateLabels;
    if (labels.isEmpty())
        return QString();
    return labels.at(std::clamp(activeIndex(), 0, int(labels.size()) - 1));
}

QColor LayoutToggleButton::background() const
{
    const int index = std::clamp(activeIndex(), 0, std::max(0, int(m_inputs.component.stateLabels.size()) - 1));
    if (const auto own = stateColor(m_inputs.component.stateBackgroundArgb, index))
        return *own;
    return m_inputs.component.backgroundColor.value_or(colorScheme().primary);
}

QColor LayoutToggleButton::foreground() const
{
    const int index = std::clamp(activeIndex(), 0, std::max(0, int(m_inputs.component.stateLabels.size()) - 1));
    if (const auto own = stateColor(m_inputs.component.stateForegroundArgb, index))
        return *own;
    if (m_inputs.component.foregroundColor)
        return *m_inputs.component.foregroundColor;
    QColor darkText(Qt::black);
    darkText.setAlphaF(0.87f);
    return colorCountsAsLight(background()) ? darkText : QColor(Qt::white);
}

LabelTextStyle LayoutToggleButton::labelStyle() const
{
    const ToggleButtonComponent &c = m_inputs.component;
    return buildLabelTextStyle(c.bold, foreground(), c.fontSize, c.italic, c.underline);
}

QSizeF LayoutToggleButton::naturalSize() const
{
    const QFontMetricsF metrics(labelStyle().font(font()));
    const qreal textWidth = metrics.horizontalAdvance(label());
    const qreal textHeight = metrics.height() * labelStyle().lineHeight;
    if (usesPressAndHold())
        return QSizeF(textWidth + 2 * kHoldPaddingX, textHeight + 2 * kHoldPaddingY);
    return QSizeF(std::max(kFilledMinWidth, textWidth + 2 * kFilledPaddingX), std::max(kFilledMinHeight, textHeight));
}

QRectF LayoutToggleButton::buttonRect() const
{
    const QSizeF natural = naturalSize();
    const qreal scale = std::min<qreal>({1.0, width() / natural.width(), height() / natural.height()});
    const QSizeF shown = natural * std::max<qreal>(scale, 0);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

bool LayoutToggleButton::hitArea(const QPoint &position) const
{
    return buttonRect().contains(QPointF(position));
}

void LayoutToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kToggleDisabledOpacity);
    const QRectF shown = buttonRect();
    const QSizeF natural = naturalSize();
    if (shown.isEmpty())
        return;
    painter.translate(shown.topLeft());
    painter.scale(shown.width() / natural.width(), shown.height() / natural.height());
    const QRectF box(QPointF(0, 0), natural);
    const qreal radius = usesPressAndHold() ? kHoldRadius : box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, background());
    const LabelTextStyle style = labelStyle();
    if (m_runtime.isEditMode) {
        painter.setPen(QPen(colorScheme().outline, 1));
        painter.drawPath(path);
    }
    if (isDown()) {
        QColor ink = style.color;
        ink.setAlphaF(float(kTogglePressedOpacity));
        painter.fillPath(path, ink);
    }
    const qreal padX = usesPressAndHold() ? kHoldPaddingX : kFilledPaddingX;
    painter.setFont(style.font(font()));
    painter.setPen(style.color);
    const QRectF textBox = box.adjusted(padX, 0, -padX, 0);
    const QString shownLabel =
        QFontMetricsF(painter.font()).elidedText(label(), Qt::ElideRight, std::max<qreal>(textBox.width(), 1));
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shownLabel);
}

void LayoutToggleButton::showOutcome(bool success)
{
    ButtonFeedback::showOutcome(this, m_runtime.showFeedbackBubbles, success);
}

void LayoutToggleButton::setStateValue(const QString &value)
{
    if (m_inputs.variable) {
        m_inputs.variable->setValue(Json(value));
    } else {
        m_localValue = Json(value);
        update();
    }
}

void LayoutToggleButton::onTap()
{
    const int n = stateCount();
    if (m_runtime.isEditMode || usesPressAndHold() || n <= 1)
        return;
    const int i = activeIndex();
    const int next = (i + 1) % n;
    applyEdge(i < m_inputs.edgeCommands.size() ? m_inputs.edgeCommands.at(i) : std::nullopt,
              m_inputs.component.stateValues.at(next));
}

void LayoutToggleButton::applyEdge(const std::optional<LayoutCommand> &command, const QString &value)
{
    if (!command) {
        setStateValue(value);
        return;
    }
    LayoutCommand resolved = resolveLayoutCommandForCustomMappings(*command, m_inputs.component.customValueMappings, m_runtime.variables);
    if (!resolved.hasExecutionTarget(m_runtime.deviceIp)) {
        showOutcome(false);
        return;
    }
    detach(sendEdge(std::move(resolved), value), QStringLiteral("Layout toggle command"));
}

QCoro::Task<> LayoutToggleButton::sendEdge(LayoutCommand command, QString value)
{
    QPointer<LayoutToggleButton> self(this);
    const std::optional<qint64> port = command.port;
    const QString logPrefix = QStringLiteral("LayoutToggleButton: ");
    const bool success = co_await queueControlCommand(m_runtime, std::move(command), port, logPrefix);
    if (!self)
        co_return;
    // The state moves on only once the device took the command.
    if (success)
        self->setStateValue(value);
    self->showOutcome(success);
}

void LayoutToggleButton::onHoldDown()
{
    if (!usesPressAndHold() || m_holding)
        return;
    m_holding = true;
    setStateValue(m_inputs.component.stateValues.at(1));
    queueCommand(m_inputs.edgeCommands.isEmpty() ? std::nullopt : m_inputs.edgeCommands.first(), true);
}

void LayoutToggleButton::onHoldUp()
{
    if (usesPressAndHold() && m_holding)
        fireHoldStop(true);
}

void LayoutToggleButton::fireHoldStop(bool feedback)
{
    m_holding = false;
    setStateValue(m_inputs.component.stateValues.at(0));
    queueCommand(m_inputs.edgeCommands.size() >= 2 ? m_inputs.edgeCommands.at(1) : std::nullopt, feedback);
}

void LayoutToggleButton::queueCommand(const std::optional<LayoutCommand> &command, bool feedback)
{
    if (!command)
        return;
    LayoutCommand resolved = resolveLayoutCommandForCustomMappings(*command, m_inputs.component.customValueMappings, m_runtime.variables);
    if (!resolved.hasExecutionTarget(m_runtime.deviceIp)) {
        if (feedback)
            showOutcome(false);
        return;
    }
    detach(sendHoldCommand(QPointer<LayoutToggleButton>(this), m_runtime, std::move(resolved), feedback),
           QStringLiteral("Layout toggle hold command"));
}

} // namespace kelzo::layout
