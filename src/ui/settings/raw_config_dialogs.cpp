/*
 * Builds a modest two-button dialog in code, then suspends the calling coroutine until the dialog
 * finishes and turns its result code into a bool.
 */
#include "ui/settings/raw_config_dialogs.h"

#include "ui/widgets/confirmation_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

// The strings are taken by value so the coroutine frame owns its copies across the suspension;
// context is read only before it.
QCoro::Task<bool> askRawConfigQuestion(QWidget *context, QString title, QString text, QString confirmLabel)
{
    // Parented to the top-level window, not to the asking widget; a null context gives a dialog
    // without parent.
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("rawConfigQuestion"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    layout->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Created before the confirming button, so it comes first in the tab order.
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // Any result other than Accepted, such as Rejected from Escape, gives false.
    co_return co_await execAsync(dialog) == QDialog::Accepted;
}

} // namespace kelzo
