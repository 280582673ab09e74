#include "ui/layout/macros/layout_question_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::layout {

QCoro::Task<bool> askLayoutQuestion(QWidget *context, QString objectName, QString title, QString text,
                                    QString confirmLabel)
{
    QWidget *window = context ? context->window() : nullptr;
    QPointer<QDialog> dialog = new QDialog(window);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("questionTitle"));
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    auto *body = new QLabel(text, dialog);
    body->setObjectName(QStringLiteral("questionText"));
    body->setWordWrap(true);
    body->setMinimumWidth(320);
    column->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    markCancelButton(cancel);
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    setButtonKind(confirm, ButtonKind::destructive);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    cancel->setDefault(true);
    const int answer = co_await execAsync(dialog);
    co_return answer == QDialog::Accepted;
}

} // namespace kelzo::layout
