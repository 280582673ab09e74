#include "ui/widgets/confirmation_dialog.h"

#include "ui/app/theme.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

ConfirmationDialog::ConfirmationDialog(const QString &message, QWidget *parent) : QDialog(parent)
{
    qDebug().noquote() << "confirmation dialog " + message;
    setObjectName(QStringLiteral("confirmationDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(colorScheme().primaryContainer.name()));
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("confirmationMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    scroll->setWidget(text);
    layout->addWidget(scroll);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setStyleSheet(cancelButtonStyle());
    auto *proceed = new QPushButton(QStringLiteral("Continue"), this);
    proceed->setObjectName(QStringLiteral("continueButton"));
    // Enter confirms; Escape and Cancel leave.
    proceed->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(proceed);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
}

QDialog *openMessageDialog(QWidget *context, const QString &title, const QString &text)
{
    auto *dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("messageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    layout->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    dialog->open();
    return dialog;
}

QCoro::Task<int> execAsync(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->open();
    // Deleted only afterwards: the queued finish must reach this coroutine first.
    const std::optional<int> result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result.value_or(QDialog::Rejected);
}

QCoro::Task<bool> showConfirmationModal(QWidget *context, QString message, std::function<QCoro::Task<>()> action)
{
    auto *dialog = new ConfirmationDialog(message, context ? context->window() : nullptr);
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return false;
    if (action)
        co_await action();
    co_return true;
}

} // namespace kelzo
