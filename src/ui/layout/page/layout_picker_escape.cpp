#include "ui/layout/page/layout_picker_escape.h"

#include "ui/layout/shared/variable_picker_field.h"
#include "ui/layout/shared/variable_picker_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace kelzo::layout {

LayoutPickerEscape::LayoutPickerEscape(QWidget *editor, QWidget *panel, QWidget *canvas)
    : QObject(editor), m_editor(editor), m_panel(panel), m_canvas(canvas)
{
    // A list is a window of its own: what it is sent never passes the editor.
    qApp->installEventFilter(this);
}

bool LayoutPickerEscape::isPicker(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return !combo->isEditable();
    return qobject_cast<const VariablePickerField *>(widget->parentWidget()) != nullptr;
}

bool LayoutPickerEscape::leavePicker()
{
    QWidget *focus = QApplication::focusWidget();
    if (!m_panel || !m_canvas || !focus || !m_panel->isAncestorOf(focus) || !isPicker(focus))
        return false;
    m_canvas->setFocus(Qt::OtherFocusReason);
    return true;
}

bool LayoutPickerEscape::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !m_editor || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    if (window->windowType() != Qt::Popup)
        return false;
    // The list's owner (a combo box of the panel) holds it as a child.
    for (const QObject *owner = window->parent(); owner; owner = owner->parent())
        if (owner == m_editor) {
            // Taken here, the key goes on to the list, which closes.
            event->accept();
            return true;
        }
    return false;
}

} // namespace kelzo::layout
