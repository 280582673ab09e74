/*
 * Draws and runs a toolbar button from one Look value. setLook stores it and derives the icon,
 * tooltip and enabled state, painting takes the wash from it, and a click by mouse or key calls
 * its action. A flash colour wins over a tint in both icon and wash.
 */
#include "ui/layout/editor/selection_toolbar_button.h"

#include "core/common/error_text.h"
#include "ui/widgets/material_icon.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelzo::layout {

namespace {

constexpr int kIconSize = 18;
constexpr int kPadding = 6;
constexpr int kMinSide = 32;

// Scales the alpha the colour already has instead of replacing it: half-transparent with a factor
// of 0.22 becomes 0.11.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

SelectionToolbarButton::SelectionToolbarButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // Tab can reach the button, but a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(kIconSize, kIconSize));
    connect(this, &QToolButton::clicked, this, [this] {
        if (!m_look.action)
            return;
        // Qt does not support exceptions leaving a slot, so a failing action ends here as a logged
        // warning.
        try {
            m_look.action();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("Layout editor: the toolbar action failed: ") + errorText(error);
        }
    });
}

void SelectionToolbarButton::setLook(Look look)
{
    m_look = std::move(look);
    const QColor color = iconColor();
    // The disabled form keeps the colours of the enabled one.
    const QPixmap pixmap = materialIconPixmap(m_look.icon, kIconSize, color, devicePixelRatioF());
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // Without a pixmap of its own for this mode, QIcon would derive a greyed one.
    icon.addPixmap(pixmap, QIcon::Disabled);
    icon.addPixmap(pixmap, QIcon::Active);
    setIcon(icon);
    setToolTip(m_look.tooltip);
    setAccessibleName(m_look.tooltip);
    setEnabled(bool(m_look.action));
    update();
}

QColor SelectionToolbarButton::iconColor() const
{
    if (m_look.flash)
        return *m_look.flash;
    if (m_look.tint)
        return *m_look.tint;
    if (m_look.base)
        return *m_look.base;
    return Qt::white;
}

QColor SelectionToolbarButton::backgroundColor() const
{
    if (m_look.flash)
        return withAlpha(*m_look.flash, 0.22);
    if (m_look.tint)
        return withAlpha(*m_look.tint, 0.14);
    return Qt::transparent;
}

QSize SelectionToolbarButton::sizeHint() const
{
    // The icon with its padding needs 18 + 2 * 6 = 30, so the minimum of 32 decides.
    const int side = std::max(kMinSide, kIconSize + 2 * kPadding);
    return QSize(side, side);
}

void SelectionToolbarButton::paintEvent(QPaintEvent *event)
{
    const QColor wash = backgroundColor();
    if (wash.alpha() > 0) {
        // The wash goes under the icon, so it is painted first. The painter has to end with this
        // block, before the base class opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        painter.fillPath(path, wash);
    }
    QToolButton::paintEvent(event);
}

void SelectionToolbarButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        // click() does nothing on a disabled button, so the keys cannot start a missing action.
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace kelzo::layout
