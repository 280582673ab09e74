#include "ui/widgets/question_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

QCoro::Task<bool> askQuestion(QWidget *context, Question question)
{
    auto *dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(question.objectName);
    dialog->setWindowTitle(question.title);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(question.title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *body = new QLabel(question.text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(320);
    body->setMaximumWidth(560);
    column->addWidget(body);
    const DialogButtons buttons = addDialogButtons(dialog, column, question.confirmLabel, QStringLiteral("Cancel"),
                                                   question.tone);
    buttons.accept->setObjectName(QStringLiteral("confirmButton"));
    QObject::connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

} // namespace kelzo
