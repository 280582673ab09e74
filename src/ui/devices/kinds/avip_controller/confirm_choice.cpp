/*
 * Builds a dialog from the given texts, waits for it in a coroutine and turns its result into a
 * bool.
 */
#include "ui/devices/kinds/avip_controller/confirm_choice.h"
#include "ui/widgets/device_text.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::avip {

// The strings come by value so that the coroutine frame holds its own copies, whatever the
// caller's temporaries do during the wait.
QCoro::Task<bool> confirmChoice(QWidget *context, QString objectName, QString title, QString question, QString acceptText,
                                bool cancelInRed)
{
    // The window is the parent, not `context` itself, so a child widget deleted during the wait
    // does not take the dialog with it.
    auto *dialog = new QDialog(context->window());
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);
    // The question may name a scene or a unit as the controller does.
    auto *message = plainLabel(new QLabel(question, dialog));
    message->setObjectName(QStringLiteral("messageText"));
    message->setWordWrap(true);
    layout->addWidget(message);
    const DialogButtons buttons = addDialogButtons(dialog, layout, acceptText);
    if (cancelInRed)
        setButtonKind(buttons.reject, ButtonKind::destructive);
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    // A result other than Accepted counts as a no.
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

} // namespace kelzo::avip
