/*
 * Stacks a caption over a combo box and paints a rounded outline around both in the accent of the
 * kind. The outline depends on the picker's focus, which the frame learns of by filtering the
 * picker's events.
 */
#include "ui/layout/editor/property_panel/command_field_frame.h"

#include "ui/base/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kelzo::layout {

QString commandFieldKindText(PropertyPanelCommandFieldKind kind)
{
    return kind == PropertyPanelCommandFieldKind::command ? QStringLiteral("PropertyPanelCommandFieldKind.command")
                                                          : QStringLiteral("PropertyPanelCommandFieldKind.overrideCommand");
}

QColor CommandFieldFrame::accentOf(PropertyPanelCommandFieldKind kind)
{
    return kind == PropertyPanelCommandFieldKind::command ? QColor(0xFFFFB74Du) : QColor(0xFF4FC3F7u);
}

CommandFieldFrame::CommandFieldFrame(const QString &label, PropertyPanelCommandFieldKind kind, QWidget *parent)
    : QFrame(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("commandField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 6);
    column->setSpacing(2);
    m_caption = new QLabel(label, this);
    QFont font = m_caption->font();
    font.setWeight(QFont::DemiBold);
    m_caption->setFont(font);
    setTextColor(m_caption, accentOf(kind));
    column->addWidget(m_caption);
    m_picker = new QComboBox(this);
    m_picker->setAccessibleName(label);
    // Sizes the box by a minimum of 8 characters instead of its longest entry, so long names do
    // not widen the panel.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(8);
    m_picker->installEventFilter(this);
    column->addWidget(m_picker);
}

bool CommandFieldFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A focus change in the child does not by itself repaint the frame. The event is only observed
    // here and still goes on to the picker.
    if (watched == m_picker && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QFrame::eventFilter(watched, event);
}

void CommandFieldFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_picker->hasFocus() ? 2.5 : 1.5;
    painter.setPen(QPen(accentOf(m_kind), width));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so half its width keeps it inside the widget: 1.25 when
    // focused, 0.75 otherwise.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

} // namespace kelzo::layout
