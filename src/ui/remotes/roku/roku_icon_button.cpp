/*
 * Paints the round key in four forms, each a circle with an icon or disc on top. The look, colour
 * and icon size are read again on each paint, so their setters only store a value and ask for a
 * repaint, in whatever order they are called. The diameter is fixed at construction and sets both
 * the widget's size and the first icon size.
 */
#include "ui/remotes/roku/roku_icon_button.h"

#include "ui/base/theme.h"
#include "ui/remotes/roku/roku_pad_parts.h"
#include "ui/widgets/material_icon.h"

#include <QPainter>

namespace kelzo::roku {

// A key up to 44 across starts with a 20 icon, a larger one with 24; setIconSize replaces that
// choice.
RokuIconButton::RokuIconButton(const QString &icon, const QString &label, int diameter, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_diameter(diameter), m_iconSize(diameter > 44 ? 24 : 20)
{
    setText(label);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // The page's keyboard drives the remote; the keys keep no focus.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(diameter, diameter);
}

QSize RokuIconButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void RokuIconButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side so the smoothed edge is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor iconColor = m_color.isValid() ? m_color : scheme.onSurface;
    switch (m_look) {
    case Look::tonal:
        painter.setPen(Qt::NoPen);
        painter.setBrush(rokuKeyFill(isDown()));
        painter.drawEllipse(circle);
        break;
    case Look::filled:
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color.isValid() ? (isDown() ? m_color.darker(120) : m_color) : scheme.primary);
        painter.drawEllipse(circle);
        iconColor = scheme.onPrimary;
        break;
    case Look::bare:
        if (isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 30));
            painter.drawEllipse(circle);
        }
        break;
    case Look::centre: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? m_color.darker(120) : m_color);
        painter.drawEllipse(circle);
        painter.setBrush(Qt::white);
        const qreal disc = width() * 0.2;
        painter.drawEllipse(QRectF(circle.center() - QPointF(disc / 2, disc / 2), QSizeF(disc, disc)));
        // The centre form has drawn its own disc, a fifth of the width, so it skips the icon
        // below.
        return;
    }
    }
    const QPixmap icon = materialIconPixmap(m_icon, m_iconSize, iconColor, devicePixelRatioF());
    // The pixmap counts device pixels while the painter works in logical ones: 48 pixels at ratio
    // 2 are 24 wide, which starts at 16 in a key of 56.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);
}

} // namespace kelzo::roku
