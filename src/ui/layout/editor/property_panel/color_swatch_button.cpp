/*
 * Paints a fixed-size colour button by hand and adds Return and Enter to the keys that
 * QAbstractButton already handles. The colour is set in the constructor, and the accessible name
 * doubles as the tooltip.
 */
#include "ui/layout/editor/property_panel/color_swatch_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace kelzo::layout {

ColorSwatchButton::ColorSwatchButton(const QColor &color, const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

void ColorSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_color.alpha() < 255) {
        // The inner area is 36 wide, so 36 / 8 rounds up to 5 columns, which reach 40; the clip
        // cuts off the excess.
        const int columns = int(std::ceil(inner.width() / 8));
        const int rows = int(std::ceil(inner.height() / 8));
        painter.save();
        painter.setClipRect(inner);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                painter.fillRect(QRectF(inner.left() + j * 8, inner.top() + i * 8, 8, 8),
                                 (i + j) % 2 ? QColor(0xFF9E9E9Eu) : QColor(0xFFE0E0E0u));
        painter.restore();
    }
    if (m_color.alpha() > 0)
        painter.fillRect(inner, m_color);
    painter.setPen(QPen(Qt::white, 2));
    // A pen 2 wide, centred 1 inside the edge, fills exactly the ring around the inner area.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5));
    }
}

void ColorSwatchButton::keyPressEvent(QKeyEvent *event)
{
    // A held key clicks once; its repeats go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace kelzo::layout
