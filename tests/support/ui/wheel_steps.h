#pragma once

// The mouse wheel turned over a widget, as the window hands it to the widget
// under the pointer.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace kelzo::test {

// One notch is 120; a negative count turns it towards the user (down a page,
// to the next entry of a list). True when something took the wheel.
inline bool turnWheel(QWidget *target, int notches)
{
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}

} // namespace kelzo::test
