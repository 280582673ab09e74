#include "ui/layout/editor/property_panel/commit_on_blur_field.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace kelzo::layout {

CommitOnBlurField::CommitOnBlurField(QLineEdit *edit, std::function<void()> commit, std::function<bool()> suppressed)
    : QObject(edit), m_edit(edit), m_commit(std::move(commit)), m_suppressed(std::move(suppressed))
{
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, [this] { runCommit(); });
}

void CommitOnBlurField::runCommit()
{
    if (m_suppressed && m_suppressed())
        return;
    if (m_commit)
        m_commit();
}

bool CommitOnBlurField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            if (!m_watchingClicks) {
                qApp->installEventFilter(this);
                m_watchingClicks = true;
            }
            if (m_onFocusGained && !(m_suppressed && m_suppressed()))
                m_onFocusGained();
        } else if (event->type() == QEvent::FocusOut) {
            if (m_watchingClicks) {
                qApp->removeEventFilter(this);
                m_watchingClicks = false;
            }
            runCommit();
        }
        return false;
    }
    // A press elsewhere: commit, then let the field go, which commits again
    // with the same texts.
    if (event->type() == QEvent::MouseButtonPress && m_edit->hasFocus()) {
        auto *target = qobject_cast<QWidget *>(watched);
        if (target && target->window() == m_edit->window() && target != m_edit && !m_edit->isAncestorOf(target)) {
            runCommit();
            m_edit->clearFocus();
        }
    }
    return false;
}

} // namespace kelzo::layout
