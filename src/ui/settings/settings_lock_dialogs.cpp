#include "ui/settings/settings_lock_dialogs.h"

#include "core/settings/settings_lock.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/standard_dialog_buttons.h"
#include "ui/widgets/ip_addr_helper.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo {

namespace {

QLineEdit *addPasswordField(QVBoxLayout *layout, QWidget *parent, const QString &label, const QString &name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(labelledField(label, field, parent));
    return field;
}

QLabel *addErrorLabel(QVBoxLayout *layout, QWidget *parent)
{
    auto *error = new QLabel(parent);
    error->setObjectName(QStringLiteral("errorText"));
    error->setWordWrap(true);
    setTextRole(error, TextRole::error);
    error->hide();
    layout->addWidget(error);
    return error;
}

void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Enter in any field presses the accepting button, the dialog's default.
std::pair<QPushButton *, QPushButton *> addButtons(QVBoxLayout *layout, QDialog *dialog, const QString &okText)
{
    const DialogButtons buttons = addDialogButtons(dialog, layout, okText);
    return {buttons.reject, buttons.accept};
}

QLabel *addTitle(QVBoxLayout *layout, QDialog *dialog, const QString &text)
{
    dialog->setWindowTitle(text);
    dialog->setModal(true);
    // Wide enough for the title in a window manager's title bar too.
    dialog->setMinimumWidth(420);
    auto *title = new QLabel(text, dialog);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    return title;
}

} // namespace

EnableSettingsLockDialog::EnableSettingsLockDialog(SettingsLock &lock, QWidget *parent) : QDialog(parent), m_lock(lock)
{
    setObjectName(QStringLiteral("enableSettingsLockDialog"));
    auto *layout = new QVBoxLayout(this);
    addTitle(layout, this, QStringLiteral("Turn on settings lock"));
    auto *text = new QLabel(
        QStringLiteral("Choose a password. You will enter it when opening App Settings from the home screen."), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_password = addPasswordField(layout, this, QStringLiteral("Password"), QStringLiteral("passwordField"));
    m_error = addErrorLabel(layout, this);
    m_confirm = addPasswordField(layout, this, QStringLiteral("Confirm password"), QStringLiteral("confirmField"));
    std::tie(m_cancel, m_ok) = addButtons(layout, this, QStringLiteral("Turn on"));
    connect(m_ok, &QPushButton::clicked, this,
            [this] { detachShown(this, submit(), QStringLiteral("Turning on the settings lock")); });
}

void EnableSettingsLockDialog::setBusy(bool busy)
{
    m_cancel->setEnabled(!busy);
    m_ok->setEnabled(!busy);
    m_ok->setText(busy ? QStringLiteral("…") : QStringLiteral("Turn on"));
}

QCoro::Task<> EnableSettingsLockDialog::submit()
{
    const QString password = m_password->text().trimmed();
    const QString confirm = m_confirm->text().trimmed();
    if (password.isEmpty()) {
        showError(m_error, QStringLiteral("Enter a password"));
        co_return;
    }
    if (password != confirm) {
        showError(m_error, QStringLiteral("Passwords do not match"));
        co_return;
    }
    showError(m_error, QString());
    setBusy(true);
    QPointer<EnableSettingsLockDialog> self(this);
    SettingsLock &lock = m_lock;
    co_await lock.enable(password);
    if (self && self->isVisible())
        self->accept();
}

ChangeSettingsLockPasswordDialog::ChangeSettingsLockPasswordDialog(SettingsLock &lock, QWidget *parent)
    : QDialog(parent), m_lock(lock)
{
    setObjectName(QStringLiteral("changeSettingsLockPasswordDialog"));
    auto *layout = new QVBoxLayout(this);
    addTitle(layout, this, QStringLiteral("Change lock password"));
    m_current = addPasswordField(layout, this, QStringLiteral("Current password"), QStringLiteral("currentField"));
    m_error = addErrorLabel(layout, this);
    m_new = addPasswordField(layout, this, QStringLiteral("New password"), QStringLiteral("newField"));
    m_confirm = addPasswordField(layout, this, QStringLiteral("Confirm new password"), QStringLiteral("confirmField"));
    std::tie(m_cancel, m_ok) = addButtons(layout, this, QStringLiteral("Save"));
    connect(m_ok, &QPushButton::clicked, this,
            [this] { detachShown(this, submit(), QStringLiteral("Changing the lock password")); });
}

void ChangeSettingsLockPasswordDialog::setBusy(bool busy)
{
    m_cancel->setEnabled(!busy);
    m_ok->setEnabled(!busy);
    m_ok->setText(busy ? QStringLiteral("…") : QStringLiteral("Save"));
}

QCoro::Task<> ChangeSettingsLockPasswordDialog::submit()
{
    const QString current = m_current->text();
    const QString fresh = m_new->text().trimmed();
    const QString confirm = m_confirm->text().trimmed();
    if (fresh.isEmpty()) {
        showError(m_error, QStringLiteral("Enter a new password"));
        co_return;
    }
    if (fresh != confirm) {
        showError(m_error, QStringLiteral("New passwords do not match"));
        co_return;
    }
    showError(m_error, QString());
    setBusy(true);
    QPointer<ChangeSettingsLockPasswordDialog> self(this);
    SettingsLock &lock = m_lock;
    const bool ok = lock.enabled() && co_await lock.verify(current);
    if (!self)
        co_return;
    if (ok) {
        co_await lock.enable(fresh);
        co_await lock.load();
        if (self && self->isVisible())
            self->accept();
        co_return;
    }
    setBusy(false);
    showError(m_error, QStringLiteral("Incorrect current password"));
}

} // namespace kelzo
