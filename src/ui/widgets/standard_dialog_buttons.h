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
//
// A destructive dialog is one whose accepting choice drops or deletes
// something: its accepting button alone is drawn as destructive, and the
// cancelling one, drawn plain, is the default and holds the focus, so Enter
// alone never takes that choice.
enum class DialogTone { plain, destructive };
DialogButtons addDialogButtons(QDialog *dialog, QBoxLayout *layout, const QString &acceptText,
                               const QString &rejectText = QStringLiteral("Cancel"),
                               DialogTone tone = DialogTone::plain);

// The same for buttons a dialog lays out itself: `destructive` is drawn as
// such and never takes Enter; `safe` is the default and holds the focus.
void makeSafeChoiceDefault(QPushButton *safe, QPushButton *destructive);

} // namespace kelzo
