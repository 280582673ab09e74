#include "ui/layout/runtime/layout_toggle_group.h"

#include "core/common/detach.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/state_value.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kelzo::layout {

namespace {

constexpr qreal kTextPaddingY = 6;
constexpr qreal kSegmentPressedOpacity = 0.16;
constexpr qreal kGroupDisabledOpacity = 0.38;

} // namespace

LayoutToggleGroup::LayoutToggleGroup(LayoutToggleGroupInputs inputs, ControlRuntime runtime, QWidget *parent)
    : PressableControl(parent), m_inputs(std::move(inputs)), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("tgroup_") + m_inputs.component.id);
    setInteractive(!m_runtime.isEditMode);
    connect(this, &PressableControl::tapped, this, &LayoutToggleGroup::onTapped);
    m_binding.bind(m_inputs.variable, this, [this] { update(); });
    m_keyboardIndex = selectedIndex();
}

void LayoutToggleGroup::setInputs(LayoutToggleGroupInputs inputs)
{
    m_inputs = std::move(inputs);
    m_binding.bind(m_inputs.variable, this, [this] { update(); });
    m_keyboardIndex = std::clamp(m_keyboardIndex, 0, std::max(0, segmentCount() - 1));
    update();
}

int LayoutToggleGroup::selectedIndex() const
{
    const Json value = m_inputs.variable ? m_inputs.variable->value() : m_localValue;
    return std::clamp(activeStateIndex(value, m_inputs.component.stateValues), 0, std::max(0, segmentCount() - 1));
}

QList<qreal> LayoutToggleGroup::naturalWidths() const
{
    const QFontMetricsF metrics(font());
    QList<qreal> widths;
    for (const QString &label : m_inputs.component.labels)
        widths << metrics.horizontalAdvance(label) + 2 * kSegmentPadding;
    return widths;
}

QSizeF LayoutToggleGroup::naturalSize() const
{
    qreal total = 0;
    for (qreal width : naturalWidths())
        total += width;
    const qreal height = std::max(kMinSegmentHeight, QFontMetricsF(font()).height() + 2 * kTextPaddingY);
    return QSizeF(std::max<qreal>(total, 1), height);
}

qreal LayoutToggleGroup::scale() const
{
    const QSizeF natural = naturalSize();
    return std::max<qreal>(0, std::min<qreal>({1.0, width() / natural.width(), height() / natural.height()}));
}

QPointF LayoutToggleGroup::origin() const
{
    const QSizeF shown = naturalSize() * scale();
    return QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2);
}

QRectF LayoutToggleGroup::segmentRect(int index) const
{
    const QList<qreal> widths = naturalWidths();
    if (index < 0 || index >= widths.size())
        return QRectF();
    qreal left = 0;
    for (int i = 0; i < index; ++i)
        left += widths.at(i);
    const qreal s = scale();
    return QRectF(origin() + QPointF(left * s, 0), QSizeF(widths.at(index), naturalSize().height()) * s);
}

int LayoutToggleGroup::segmentAt(const QPointF &position) const
{
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).contains(position))
            return i;
    return -1;
}

bool LayoutToggleGroup::hitArea(const QPoint &position) const
{
    return segmentAt(QPointF(position)) >= 0;
}

void LayoutToggleGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kGroupDisabledOpacity);
    const int n = segmentCount();
    if (n == 0)
        return;
    const ColorScheme scheme = colorScheme();
    const int selected = selectedIndex();
    const QRectF whole = segmentRect(0).united(segmentRect(n - 1));
    QPainterPath outline;
    outline.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const int pressed = isDown() ? (pressPosition() ? segmentAt(QPointF(*pressPosition())) : m_keyboardIndex) : -1;
    painter.save();
    painter.setClipPath(outline);
    for (int i = 0; i < n; ++i) {
        const QRectF box = segmentRect(i);
        if (i == selected)
            painter.fillRect(box, scheme.primaryContainer);
        if (i == pressed) {
            QColor ink = scheme.onSurface;
            ink.setAlphaF(float(kSegmentPressedOpacity));
            painter.fillRect(box, ink);
        }
        if (i > 0) {
            painter.setPen(QPen(scheme.outline, 1));
            painter.drawLine(box.topLeft(), box.bottomLeft());
        }
        const qreal s = scale();
        QFont label = font();
        label.setPixelSize(std::max(1, int(std::lround(QFontInfo(font()).pixelSize() * s))));
        painter.setFont(label);
        painter.setPen(i == selected ? scheme.onPrimaryContainer : scheme.onSurface);
        const QRectF textBox = box.adjusted(kSegmentPadding * s, 0, -kSegmentPadding * s, 0);
        const QString text = QFontMetricsF(label).elidedText(m_inputs.component.labels.at(i), Qt::ElideRight,
                                                             std::max<qreal>(textBox.width() + 1, 1));
        painter.drawText(textBox.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
        // The segment the keyboard is on, while the keyboard holds the group.
        if (hasFocus() && i == m_keyboardIndex && isInteractive()) {
            painter.setPen(QPen(scheme.onSurface, 2));
            painter.drawLine(QPointF(textBox.left(), box.bottom() - 3), QPointF(textBox.right(), box.bottom() - 3));
        }
    }
    painter.restore();
    painter.setPen(QPen(scheme.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void LayoutToggleGroup::focusInEvent(QFocusEvent *event)
{
    m_keyboardIndex = selectedIndex();
    PressableControl::focusInEvent(event);
    update();
}

void LayoutToggleGroup::keyPressEvent(QKeyEvent *event)
{
    if (isInteractive() && !isDown() && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        m_keyboardIndex = std::clamp(m_keyboardIndex + step, 0, std::max(0, segmentCount() - 1));
        update();
        event->accept();
        return;
    }
    PressableControl::keyPressEvent(event);
}

void LayoutToggleGroup::onTapped()
{
    const int index = pressPosition() ? segmentAt(QPointF(*pressPosition())) : m_keyboardIndex;
    onSegmentTapped(index);
}

void LayoutToggleGroup::onSegmentTapped(int index)
{
    if (m_runtime.isEditMode || index < 0 || index >= segmentCount() || index == selectedIndex())
        return;
    m_keyboardIndex = index;
    applySelect(index < m_inputs.selectCommands.size() ? m_inputs.selectCommands.at(index) : std::nullopt,
                m_inputs.component.stateValues.value(index));
}

void LayoutToggleGroup::applySelect(const std::optional<LayoutCommand> &command, const QString &value)
{
    if (!command) {
        setStateValue(value);
        return;
    }
    LayoutCommand resolved =
        resolveLayoutCommandForCustomMappings(*command, m_inputs.component.customValueMappings, m_runtime.variables);
    if (!resolved.hasExecutionTarget(m_runtime.deviceIp)) {
        ButtonFeedback::showFailure(this, m_runtime.showFeedbackBubbles);
        return;
    }
    detach(sendSelect(std::move(resolved), value), QStringLiteral("Layout toggle group command"));
}

QCoro::Task<> LayoutToggleGroup::sendSelect(LayoutCommand command, QString value)
{
    QPointer<LayoutToggleGroup> self(this);
    const std::optional<qint64> port = command.port;
    const QString logPrefix = QStringLiteral("LayoutToggleGroup: ");
    const bool success = co_await queueControlCommand(m_runtime, std::move(command), port, logPrefix);
    if (!self)
        co_return;
    if (success)
        self->setStateValue(value);
    ButtonFeedback::showOutcome(self, self->m_runtime.showFeedbackBubbles, success);
}

void LayoutToggleGroup::setStateValue(const QString &value)
{
    if (m_inputs.variable) {
        m_inputs.variable->setValue(Json(value));
    } else {
        m_localValue = Json(value);
        update();
    }
}

} // namespace kelzo::layout
