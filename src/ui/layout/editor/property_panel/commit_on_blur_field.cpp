/*
 * Runs a commit callback when an edit loses the focus, when Return is pressed in a line edit, or
 * when the mouse is pressed elsewhere in the same window. Typing sets a mark that the afterTyping
 * mode requires, and while the suppressed callback returns true neither typing nor commits count.
 */
#include "ui/layout/editor/property_panel/commit_on_blur_field.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace kelzo::layout {

// The edit owns this object as its child, which is also how of() finds it.
CommitOnBlurField::CommitOnBlurField(QWidget *edit, std::function<void()> commit, std::function<bool()> suppressed,
                                     When when)
    : QObject(edit), m_edit(edit), m_commit(std::move(commit)), m_suppressed(std::move(suppressed)), m_when(when)
{
    edit->installEventFilter(this);
}

CommitOnBlurField::CommitOnBlurField(QLineEdit *edit, std::function<void()> commit, std::function<bool()> suppressed,
                                     When when)
    : CommitOnBlurField(static_cast<QWidget *>(edit), std::move(commit), std::move(suppressed), when)
{
    // textEdited leaves out setText, so writes from code do not count as typing.
    connect(edit, &QLineEdit::textEdited, this, [this] { noteTyping(); });
    connect(edit, &QLineEdit::returnPressed, this, [this] { runCommit(); });
}

CommitOnBlurField::CommitOnBlurField(QPlainTextEdit *edit, std::function<void()> commit,
                                     std::function<bool()> suppressed, When when)
    : CommitOnBlurField(static_cast<QWidget *>(edit), std::move(commit), std::move(suppressed), when)
{
    // The user's typing, pasting and dropping; the panel's own writes are suppressed.
    connect(edit, &QPlainTextEdit::textChanged, this, [this] { noteTyping(); });
}

CommitOnBlurField *CommitOnBlurField::of(const QWidget *field)
{
    return field ? field->findChild<CommitOnBlurField *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CommitOnBlurField::noteTyping()
{
    if (!(m_suppressed && m_suppressed()))
        m_typed = true;
}

void CommitOnBlurField::runCommit()
{
    if (m_suppressed && m_suppressed())
        return;
    if (m_when == When::afterTyping && !m_typed)
        return;
    // Cleared before the callback, so under afterTyping a commit that moves the focus does not run
    // again for the same typing.
    m_typed = false;
    if (m_commit)
        m_commit();
}

bool CommitOnBlurField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            if (!m_watchingClicks) {
                // Watches the whole application only while the edit has the focus, because
                // pressing a widget that takes no focus would send no FocusOut.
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
        // Presses in other windows, such as popups, and on the edit's own children, such as a text
        // viewport, do not count as elsewhere.
        if (target && target->window() == m_edit->window() && target != m_edit && !m_edit->isAncestorOf(target)) {
            runCommit();
            // The FocusOut this causes reaches the branch above; under afterTyping its commit
            // stops at the cleared mark.
            m_edit->clearFocus();
        }
    }
    return false;
}

} // namespace kelzo::layout
