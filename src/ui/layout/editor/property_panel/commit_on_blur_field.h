#pragma once

// Makes a field commit its text the way the panel's number fields do: on
// Enter (a single-line field; Enter starts a new line in a multi-line one),
// on losing the focus, and on a click anywhere outside it (which then takes
// the focus away). Typing alone sends nothing, and until it is committed the
// panel writes nothing into the field, so what is typed stays as typed.
#include <QObject>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kelzo::layout {

class CommitOnBlurField : public QObject
{
    Q_OBJECT
public:
    // `always` commits at each of those moments; `afterTyping` only when
    // something was typed since the last commit.
    enum class When { always, afterTyping };

    // Attached to the edit and gone with it. `suppressed` says when a focus
    // or text change is the panel's own (a rebuild moving its fields, a
    // refill from the model).
    CommitOnBlurField(QLineEdit *edit, std::function<void()> commit, std::function<bool()> suppressed,
                      When when = When::always);
    CommitOnBlurField(QPlainTextEdit *edit, std::function<void()> commit, std::function<bool()> suppressed,
                      When when = When::afterTyping);

    void setOnFocusGained(std::function<void()> action) { m_onFocusGained = std::move(action); }
    // Typed since the last commit.
    bool holdsTyping() const { return m_typed; }
    // The committer of a field, or nullptr.
    static CommitOnBlurField *of(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CommitOnBlurField(QWidget *edit, std::function<void()> commit, std::function<bool()> suppressed, When when);
    void runCommit();
    void noteTyping();

    QWidget *m_edit;
    std::function<void()> m_commit;
    std::function<bool()> m_suppressed;
    std::function<void()> m_onFocusGained;
    When m_when;
    bool m_typed = false;
    bool m_watchingClicks = false;
};

} // namespace kelzo::layout
