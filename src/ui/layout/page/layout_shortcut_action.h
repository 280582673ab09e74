#pragma once

// One of the layout editor's four keyboard actions (copy, paste, delete,
// clear) and the keys that ask for them. The editor asks `consumesKey` before
// it takes a key: while an editable text field has the focus the predicate
// says no, so the key stays with the field and nothing happens on the canvas.
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace kelzo::layout {

enum class LayoutShortcutIntent { copy, paste, deleteSelection, clear };

class LayoutShortcutAction
{
public:
    LayoutShortcutAction(LayoutShortcutIntent intent, std::function<bool()> allowed, std::function<void()> invoke);

    LayoutShortcutIntent intent() const { return m_intent; }
    bool isEnabled() const { return m_allowed(); }
    bool consumesKey() const { return m_allowed(); }
    void invoke() const { m_invoke(); }

    // Ctrl+C, Ctrl+V, Delete or Backspace, Escape with exactly those
    // modifiers (the keypad flag aside); repeats count.
    static std::optional<LayoutShortcutIntent> intentFor(const QKeyEvent &event);
    // The focus sits in a text field that takes typing.
    static bool isEditableTextFocused();
    static bool isEditableText(const QWidget *widget);

private:
    LayoutShortcutIntent m_intent;
    std::function<bool()> m_allowed;
    std::function<void()> m_invoke;
};

} // namespace kelzo::layout
