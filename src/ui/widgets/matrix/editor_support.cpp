/*
 * Ties a matrix editor to its surroundings: messages go to a widget that can outlast the dialog, a
 * reset waits for the user's answer, and the closing row runs the functions its caller hands in.
 */
#include "ui/widgets/matrix/editor_support.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QWidget>

namespace kelzo {

QWidget *messageHost(QWidget *dialog)
{
    return dialog && dialog->parentWidget() ? dialog->parentWidget() : dialog;
}

QCoro::Task<bool> confirmReset(QWidget *context, QString message)
{
    auto *dialog = new ConfirmationDialog(message, context ? context->window() : nullptr, DialogTone::destructive);
    const int result = co_await execAsync(dialog);
    // Any result but Accepted counts as a no.
    co_return result == QDialog::Accepted;
}

void addResetSaveRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> reset, std::function<void()> save)
{
    auto *buttons = new QHBoxLayout;
    auto *resetButton = new QPushButton(QStringLiteral("Reset"), dialog);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    // Push buttons in a dialog are auto-default, so without this Enter in a field could set off
    // the reset.
    resetButton->setAutoDefault(false);
    setButtonKind(resetButton, ButtonKind::destructive);
    auto *saveButton = new QPushButton(QStringLiteral("Save"), dialog);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAutoDefault(false);
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    // With the dialog as context, neither function is called once it is destroyed.
    QObject::connect(resetButton, &QPushButton::clicked, dialog, std::move(reset));
    QObject::connect(saveButton, &QPushButton::clicked, dialog, std::move(save));
}

} // namespace kelzo
