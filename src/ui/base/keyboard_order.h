#pragma once

// The desktop's keyboard rules for every page and dialog: Tab goes through
// the fields in reading order (left to right, row by row) and then through
// the actions; a page or dialog opens with its first field focused; in a
// dialog, Enter presses the default button, not whatever button has focus
// outside the dialog's button box.
#include <QList>
#include <QString>

class QWidget;

namespace kelzo {

// The widgets under root that Tab reaches, fields first and actions after,
// each group in reading order. Only what is shown counts.
QList<QWidget *> readingTabOrder(QWidget *root);
void applyReadingTabOrder(QWidget *root);

// Focuses the first text field, spin box or drop-down under root, unless the
// focus is already on one there. Gives the focused field, else nullptr.
QWidget *focusFirstField(QWidget *root);

// Both of the above, for a page just opened. A page that named the control
// it opens on (setOpeningFocus) gets the focus there instead, or nowhere
// while that control is hidden.
void arrangeKeyboardFor(QWidget *root);

// For a page whose first field stands far down (a list of settings): the
// object name of the control under root that it opens on.
void setOpeningFocus(QWidget *root, const QString &controlName);

// Applies the rules to every dialog as it opens. Installed once by the theme.
void installDialogKeyboardRules();

} // namespace kelzo
