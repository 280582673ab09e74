/*
 * Turns a left click or a confirming key press on the frame into one tapped() signal and hands
 * other input to QFrame.
 */
#include "ui/layout/shared/layout_tap_card.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelzo::layout {

LayoutTapCard::LayoutTapCard(QWidget *parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void LayoutTapCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the card, after dragging off it, is no tap, so a press can still be
    // abandoned.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        emit tapped();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void LayoutTapCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        emit tapped();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace kelzo::layout
