#pragma once

// The buttons of a dialog in one place and the desktop's order: a
// QDialogButtonBox whose accepting button is the default one (Enter presses
// it unless the focus is on the cancelling button, which then takes it) and
// whose cancelling button rejects.
#include <QString>

class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace kelzo {

struct DialogButtons {
    QDialogButtonBox *box = nullptr;
    QPushButton *accept = nullptr;
    QPushButton *reject = nullptr;
};

// Adds the box to the layout. An empty accepting text leaves only the
// cancelling button; an empty cancelling text leaves only the accepting one.
// The accepting button is not connected: the dialog decides what it does
// (often QDialog::accept). Object names: "okButton" and "cancelButton"
// unless the caller renames them.
DialogButtons addDialogButtons(QDialog *dialog, QBoxLayout *layout, const QString &acceptText,
                               const QString &rejectText = QStringLiteral("Cancel"));

} // namespace kelzo
