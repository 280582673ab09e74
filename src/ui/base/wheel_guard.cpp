#include "ui/base/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kelzo {

namespace {

// A control that changes its value on a wheel; a scroll bar scrolls, as the
// wheel should.
bool takesWheel(const QObject *object)
{
    if (qobject_cast<const QScrollBar *>(object))
        return false;
    return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
           || qobject_cast<const QAbstractSlider *>(object);
}

// The control a widget is, or stands for: a spin box's or an editable combo
// box's text field stands for it.
QWidget *controlOf(QObject *object)
{
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (takesWheel(widget))
        return widget;
    QWidget *parent = widget->parentWidget();
    return parent && takesWheel(parent) ? parent : nullptr;
}

// A wheel gives them no focus; a click or the keyboard still does.
void refuseWheelFocus(QWidget *widget)
{
    if (takesWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// The scroll areas around the widget in its window, the innermost first.
QList<QAbstractScrollArea *> scrollAreasAround(const QWidget *widget)
{
    QList<QAbstractScrollArea *> areas;
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            areas << area;
        if (w->isWindow())
            break;
    }
    return areas;
}

// Each scroll area around the control, from the inside out, is offered the
// wheel at the same place on the screen until one scrolls: an area at its
// end leaves it to the next.
void scrollPageUnder(const QWidget *control, const QWheelEvent &wheel)
{
    for (QAbstractScrollArea *area : scrollAreasAround(control)) {
        QWidget *port = area->viewport();
        QWheelEvent copy(port->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                         wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                         wheel.source(), wheel.pointingDevice());
        copy.setTimestamp(wheel.timestamp());
        QCoreApplication::sendEvent(port, &copy);
        if (copy.isAccepted())
            return;
    }
}

} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("wheelGuard"));
}

WheelGuard *WheelGuard::install()
{
    if (auto *existing = qApp->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto *guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    // Controls made before the guard are held to the same rule.
    for (QWidget *widget : QApplication::allWidgets())
        refuseWheelFocus(widget);
    return guard;
}

bool WheelGuard::passesWheelOn(const QWidget *control) const
{
    if (!control || !takesWheel(control) || scrollAreasAround(control).isEmpty())
        return false;
    return !(control == m_chosen && control->hasFocus());
}

void WheelGuard::noteChoice(QObject *watched, QEvent *event)
{
    QWidget *control = controlOf(watched);
    if (!control)
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        // Also a click on a control that had the focus already.
        if (control->focusPolicy() & Qt::ClickFocus)
            m_chosen = control;
        return;
    }
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (event->type() == QEvent::FocusIn) {
        // A page also focuses its first field "as by Tab" when it opens: only
        // a key the user pressed makes that a choice.
        const bool byKey = m_keyMovesFocus
                           && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                               || reason == Qt::ShortcutFocusReason);
        if (reason == Qt::MouseFocusReason || byKey)
            m_chosen = control;
    } else if (control == m_chosen && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
               && !QApplication::activePopupWidget()) {
        // A list or menu opening over it, or its window losing the foreground
        // for a while, keeps the choice.
        m_chosen.clear();
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (watched->isWidgetType())
            refuseWheelFocus(static_cast<QWidget *>(watched));
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_keyMovesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                          || key->modifiers().testFlag(Qt::AltModifier);
        break;
    }
    case QEvent::KeyRelease:
        m_keyMovesFocus = false;
        break;
    case QEvent::FocusIn:
        noteChoice(watched, event);
        m_keyMovesFocus = false;
        break;
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        noteChoice(watched, event);
        break;
    case QEvent::Wheel:
        if (watched->isWidgetType() && passesWheelOn(static_cast<QWidget *>(watched))) {
            scrollPageUnder(static_cast<QWidget *>(watched), *static_cast<QWheelEvent *>(event));
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace kelzo
