#pragma once

// Asks before an action: the message, "Cancel" (false) and "Continue" (true).
// Before an action that drops or deletes something (DialogTone::destructive)
// Enter stays on "Cancel".
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

namespace kelzo {

class ConfirmationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmationDialog(const QString &message, QWidget *parent = nullptr,
                                DialogTone tone = DialogTone::plain);
};

// Shows the dialog over the context's window; runs and awaits the action only
// when the user continues. True when the action ran.
QCoro::Task<bool> showConfirmationModal(QWidget *context, QString message, std::function<QCoro::Task<>()> action,
                                        DialogTone tone = DialogTone::plain);

// Opens, over the context's window, a dialog that only tells: the title in
// bold, the text (object name "messageText") and "OK". It deletes itself once
// closed.
QDialog *openMessageDialog(QWidget *context, const QString &title, const QString &text);

// Opens a modal dialog and completes with its result code; the dialog is
// deleted afterwards.
QCoro::Task<int> execAsync(QDialog *dialog);

} // namespace kelzo
