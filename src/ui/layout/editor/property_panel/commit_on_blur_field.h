#pragma once

// Makes a line edit commit its text the way the panel's number fields do: on
// Enter, on losing the focus, and on a click anywhere outside it (which then
// takes the focus away). Typing alone sends nothing.
#include <QObject>
#include <functional>

class QLineEdit;

namespace kelzo::layout {

class CommitOnBlurField : public QObject
{
    Q_OBJECT
public:
    // Attached to the edit and gone with it. `suppressed` says when a focus
    // change is the panel's own (a rebuild moving its fields).
    CommitOnBlurField(QLineEdit *edit, std::function<void()> commit, std::function<bool()> suppressed);

    void setOnFocusGained(std::function<void()> action) { m_onFocusGained = std::move(action); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runCommit();

    QLineEdit *m_edit;
    std::function<void()> m_commit;
    std::function<bool()> m_suppressed;
    std::function<void()> m_onFocusGained;
    bool m_watchingClicks = false;
};

} // namespace kelzo::layout
