#pragma once

// Opens a dialog modally and completes with what `answer` reads from it once
// it finished; the answer is read before the dialog is deleted, and stays
// empty when the dialog went away first.
#include "ui/widgets/confirmation_dialog.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

namespace kelzo {

template <typename Dialog, typename Answer>
QCoro::Task<Answer> execForAnswer(Dialog *opened, Answer (Dialog::*answer)() const)
{
    QPointer<Dialog> dialog = opened;
    Answer result{};
    QObject::connect(dialog, &QDialog::finished, dialog, [&result, dialog, answer] {
        if (dialog)
            result = (dialog->*answer)();
    });
    co_await execAsync(dialog);
    co_return result;
}

} // namespace kelzo
