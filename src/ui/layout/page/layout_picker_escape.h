#pragma once

// What Escape does in the property panel's pickers (its combo boxes and
// variable fields). An open list closes, as its own Escape does, before the
// window takes the key for Back; a picker that only holds the focus hands it
// back to the canvas. Neither touches the selection: the user was choosing,
// not clearing.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kelzo::layout {

class LayoutPickerEscape : public QObject
{
public:
    // Lists that open from under `editor`; pickers inside `panel`.
    LayoutPickerEscape(QWidget *editor, QWidget *panel, QWidget *canvas);

    // For an Escape that reached the editor: true when the focus sat in a
    // picker of the panel, which then gave it to the canvas.
    bool leavePicker();
    // A combo box that takes no typing, or the box of a variable field.
    static bool isPicker(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_canvas;
};

} // namespace kelzo::layout
