#include "ui/layout/runtime/pressable_control.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelzo::layout {

PressableControl::PressableControl(QWidget *parent) : QWidget(parent)
{
    setInteractive(true);
}

void PressableControl::setInteractive(bool interactive)
{
    if (!interactive)
        cancel();
    m_interactive = interactive;
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    if (interactive)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void PressableControl::setPressMode(PressMode mode)
{
    if (mode != m_mode)
        cancel();
    m_mode = mode;
}

void PressableControl::setDown(bool down)
{
    if (m_down != down) {
        m_down = down;
        update();
    }
}

bool PressableControl::isPressKey(const QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void PressableControl::begin(Source source)
{
    m_source = source;
    setDown(true);
    if (m_mode == PressMode::hold)
        Q_EMIT holdStarted();
}

void PressableControl::finish(bool act)
{
    if (m_source == Source::none)
        return;
    const bool wasDown = m_down;
    m_source = Source::none;
    m_key = 0;
    setDown(false);
    // The signal may end the control; nothing of it is touched after.
    if (m_mode == PressMode::hold)
        Q_EMIT holdEnded();
    else if (act && wasDown)
        Q_EMIT tapped();
}

void PressableControl::cancel()
{
    finish(false);
}

void PressableControl::mousePressEvent(QMouseEvent *event)
{
    if (!m_interactive || event->button() != Qt::LeftButton || m_source != Source::none
        || !hitArea(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_pressPosition = event->position().toPoint();
    begin(Source::mouse);
}

void PressableControl::mouseMoveEvent(QMouseEvent *event)
{
    // A tap that leaves the control is not taken; a hold goes on until the
    // button is let go.
    if (m_source == Source::mouse && m_mode == PressMode::tap)
        setDown(hitArea(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PressableControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_source != Source::mouse || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    finish(hitArea(event->position().toPoint()));
}

void PressableControl::keyPressEvent(QKeyEvent *event)
{
    if (!m_interactive || !isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || m_source != Source::none)
        return;
    m_key = event->key();
    m_pressPosition.reset();
    begin(Source::key);
}

void PressableControl::keyReleaseEvent(QKeyEvent *event)
{
    if (m_source != Source::key || event->key() != m_key) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        finish(true);
}

void PressableControl::focusOutEvent(QFocusEvent *event)
{
    if (m_source == Source::key)
        cancel();
    QWidget::focusOutEvent(event);
}

void PressableControl::hideEvent(QHideEvent *event)
{
    cancel();
    QWidget::hideEvent(event);
}

void PressableControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancel();
    QWidget::changeEvent(event);
}

} // namespace kelzo::layout
