#pragma once

// The mouse wheel turned over a widget, as the window hands it to the widget
// under the pointer, and the click that lets a control take it.
#include <QApplication>
#include <QComboBox>
#include <QTest>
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

// A click on a control as a user gives it; a list that it opens is closed
// again. True once the control has the focus.
inline bool clickToChoose(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->hidePopup();
    return QTest::qWaitFor([control] { return control->hasFocus(); });
}

} // namespace kelzo::test
