/*
 * Keeps a port's state in fields and draws it in two layers, child labels for icon and texts and a
 * painted rounded background. The setters store a value and call refresh(), which rewrites the
 * labels and schedules a repaint. A click changes nothing here: it goes to the callback, and the
 * owner answers through the setters.
 */
#include "ui/widgets/switch_chip.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelzo {

namespace {
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);
} // namespace

SwitchChip::SwitchChip(int portIndex, const QString &iconName, const QColor &color, const QString &label,
                       const QString &connections, bool selected, Callback callback, const QString &kind,
                       const QVariant &device, QWidget *parent)
    : QWidget(parent), m_portIndex(portIndex), m_iconName(iconName), m_color(color), m_label(label),
      m_connections(connections), m_selected(selected), m_initialSelected(selected),
      m_selectedColor(kind == QStringLiteral("inPort") ? kOrange : kBlue), m_callback(std::move(callback)),
      m_kind(kind), m_device(device)
{
    setObjectName(QStringLiteral("switchChip"));
    setFixedWidth(120);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(5);
    // For any other kind m_icon and m_feeds stay null, which refresh() checks before using them.
    if (m_kind == QStringLiteral("outPort")) {
        m_icon = new QLabel(this);
        m_icon->setFixedSize(16, 16);
        first->addWidget(m_icon);
    }
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("chipLabel"));
    setTextRole(m_name, TextRole::strong);
    first->addWidget(m_name, 1);
    layout->addLayout(first);
    if (m_kind == QStringLiteral("outPort")) {
        m_feeds = new QLabel(this);
        m_feeds->setObjectName(QStringLiteral("chipConnections"));
        layout->addWidget(m_feeds);
    }
    // Has to come last: refresh() writes to m_name without a null check.
    refresh();
}

void SwitchChip::setSelected(bool selected)
{
    m_selected = selected;
    refresh();
}

void SwitchChip::setConnections(const QString &connections)
{
    m_connections = connections;
    refresh();
}

QString SwitchChip::labelText() const
{
    // The index counts from zero, so an unnamed port with index 0 reads "P1".
    return m_label.isEmpty() ? QStringLiteral("P%1").arg(m_portIndex + 1) : m_label;
}

QString SwitchChip::connectionsText() const
{
    // Drops at most one bracket from each end: "[1, 2]" becomes "1, 2", and text without brackets
    // passes unchanged.
    QString text = m_connections;
    if (text.startsWith(u'['))
        text.remove(0, 1);
    if (text.endsWith(u']'))
        text.chop(1);
    return text;
}

bool SwitchChip::shownSelected() const
{
    // An input chip keeps the fill it was first shown with.
    return m_kind == QStringLiteral("outPort") ? m_selected : m_initialSelected;
}

void SwitchChip::refresh()
{
    const ColorScheme c = colorScheme();
    const QColor fore = m_selected ? c.primaryContainer : m_color;
    if (m_icon)
        m_icon->setPixmap(materialIconPixmap(m_iconName, 16, fore));
    m_name->setText(labelText());
    setTextColor(m_name, fore);
    if (m_feeds) {
        m_feeds->setText(connectionsText());
        setTextColor(m_feeds, m_selected ? c.surface : kOrange);
    }
    update();
}

void SwitchChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, shownSelected() ? m_selectedColor : colorScheme().primaryContainer);
    // The outline follows m_selected while the fill follows shownSelected(), so setSelected() can
    // change an input chip's outline and leave its fill alone.
    p.setPen(QPen(m_selected ? m_selectedColor : QColor(255, 255, 255, 31), 1));
    p.drawPath(path);
}

void SwitchChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the chip cancels the click. The callback gets the selection as it was
    // before the click and must not delete the chip directly, because the base handler still runs
    // on it afterwards.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_callback)
        m_callback(m_selected, m_portIndex, m_kind, m_device);
    QWidget::mouseReleaseEvent(event);
}

} // namespace kelzo
