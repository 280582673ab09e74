/*
 * Maps key events to one of four canvas intents and tells whether the focused widget is a text
 * field that takes typing. intentFor is a plain lookup on key and modifiers, and
 * isEditableTextFocused applies isEditableText to the application's focus widget. Neither consults
 * an action's own predicate or callback, which the constructor only stores.
 */
#include "ui/layout/page/layout_shortcut_action.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kelzo::layout {

LayoutShortcutAction::LayoutShortcutAction(LayoutShortcutIntent intent, std::function<bool()> allowed,
                                           std::function<void()> invoke)
    : m_intent(intent), m_allowed(std::move(allowed)), m_invoke(std::move(invoke))
{
}

std::optional<LayoutShortcutIntent> LayoutShortcutAction::intentFor(const QKeyEvent &event)
{
    // Keys on the number pad carry KeypadModifier; without this mask its Delete key would fail the
    // NoModifier comparison below.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_C:
        // An equality test, not a bit test: Ctrl+Shift+C has two modifiers set, so it ends in
        // nullopt.
        if (modifiers == Qt::ControlModifier)
            return LayoutShortcutIntent::copy;
        break;
    case Qt::Key_V:
        if (modifiers == Qt::ControlModifier)
            return LayoutShortcutIntent::paste;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (modifiers == Qt::NoModifier)
            return LayoutShortcutIntent::deleteSelection;
        break;
    case Qt::Key_Escape:
        if (modifiers == Qt::NoModifier)
            return LayoutShortcutIntent::clear;
        break;
    default: break;
    }
    return std::nullopt;
}

bool LayoutShortcutAction::isEditableText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    // The viewport of a text area holds the focus for it.
    const QWidget *area = widget->parentWidget();
    // Calling itself on the parent brings the read-only test along: the viewport of a read-only
    // text area is not editable.
    return area && (qobject_cast<const QTextEdit *>(area) || qobject_cast<const QPlainTextEdit *>(area))
           && isEditableText(area);
}

bool LayoutShortcutAction::isEditableTextFocused()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus->hasFocus() && isEditableText(focus);
}

} // namespace kelzo::layout
