#include "ui/devices/add_edit/lock_password_dialog.h"

#include "ui/base/theme.h"
#include "ui/devices/add_edit/form_field.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kelzo {

LockPasswordDialog::LockPasswordDialog(const QString &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_field(new FormField(QStringLiteral("Password"), QStringLiteral("lockPassword"),
                                                           FormField::Echo::password, this))
{
    setObjectName(QStringLiteral("lockPasswordDialog"));
    setModal(true);
    setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Please enter the password to view advanced settings."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(m_field);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *proceed = new QPushButton(QStringLiteral("Continue"), this);
    proceed->setObjectName(QStringLiteral("continueButton"));
    proceed->setProperty("accent", true);
    // Enter in the field presses Continue.
    proceed->setDefault(true);
    cancel->setAutoDefault(false);
    actions->addWidget(cancel);
    actions->addWidget(proceed);
    layout->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(proceed, &QPushButton::clicked, this, &LockPasswordDialog::submit);
}

QCoro::Task<> LockPasswordDialog::submit()
{
    if (m_checking)
        co_return;
    QPointer<LockPasswordDialog> self(this);
    m_checking = true;
    setEnabled(false);
    // The check derives a key on purpose slowly: off the loop.
    QFuture<UserLockPasswordCheck> checking = QtConcurrent::run(&verifyUserLockPassword, m_field->text(), m_data);
    const UserLockPasswordCheck check = co_await checking;
    if (!self)
        co_return;
    m_checking = false;
    setEnabled(true);
    m_check = check;
    if (!m_field->setError(m_check ? QString() : QStringLiteral("Incorrect password"))) {
        m_field->setFocus();
        co_return;
    }
    accept();
}

QCoro::Task<std::optional<UserLockPasswordCheck>> LockPasswordDialog::ask(QWidget *context, QString data)
{
    QPointer<LockPasswordDialog> dialog = new LockPasswordDialog(data, context);
    const int result = co_await execAsync(dialog);
    // execAsync deletes the dialog later, so its outcome can still be read here.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return dialog->check();
}

} // namespace kelzo
