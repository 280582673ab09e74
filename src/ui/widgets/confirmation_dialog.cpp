#include "ui/widgets/confirmation_dialog.h"

#include "core/common/signal_latch.h"
#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

ConfirmationDialog::ConfirmationDialog(const QString &message, QWidget *parent, DialogTone tone) : QDialog(parent)
{
    qDebug().noquote() << "confirmation dialog " + message;
    setObjectName(QStringLiteral("confirmationDialog"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The message sits on the dialog's own colour, not on a box of its own.
    setTransparent(scroll);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("confirmationMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    scroll->setWidget(text);
    layout->addWidget(scroll);

    // Enter confirms, unless the action drops something; Escape and Cancel leave.
    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Continue"), QStringLiteral("Cancel"), tone);
    buttons.accept->setObjectName(QStringLiteral("continueButton"));
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
}

QDialog *openMessageDialog(QWidget *context, const QString &title, const QString &text)
{
    auto *dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("messageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    setTextRole(heading, TextRole::titleMedium);
    layout->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    layout->addWidget(body);
    const DialogButtons buttons = addDialogButtons(dialog, layout, QStringLiteral("OK"), QString());
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    return dialog;
}

QCoro::Task<int> execAsync(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    // The first answer only: a dialog that finishes twice (done() run again)
    // must not wake this coroutine a second time, after it ended. The latch
    // goes with this coroutine, and a wake-up on its way goes with it.
    SignalLatch answered;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, &answered, [&answered, &result](int code) {
        if (answered.isReleased())
            return;
        result = code;
        answered.release();
    });
    // A dialog deleted without an answer counts as rejected.
    QObject::connect(dialog, &QObject::destroyed, &answered, [&answered] { answered.release(); });
    dialog->open();
    // Deleted only afterwards: the queued wake-up must reach this coroutine first.
    co_await qCoro(&answered, &SignalLatch::released);
    if (guard)
        guard->deleteLater();
    co_return result;
}

QCoro::Task<bool> showConfirmationModal(QWidget *context, QString message, std::function<QCoro::Task<>()> action,
                                        DialogTone tone)
{
    auto *dialog = new ConfirmationDialog(message, context ? context->window() : nullptr, tone);
    const int result = co_await execAsync(dialog);
    if (result != QDialog::Accepted)
        co_return false;
    if (action)
        co_await action();
    co_return true;
}

} // namespace kelzo
