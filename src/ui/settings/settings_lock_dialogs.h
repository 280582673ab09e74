#pragma once

// The two dialogs of the settings lock: choosing a password to turn it on,
// and changing the password while it is on. Each writes through the lock
// itself and is accepted only when the write was made.
#include <QCoro/QCoroTask>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo {

class SettingsLock;

class EnableSettingsLockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EnableSettingsLockDialog(SettingsLock &lock, QWidget *parent = nullptr);
    QCoro::Task<> submit();

private:
    void setBusy(bool busy);

    SettingsLock &m_lock;
    QLineEdit *m_password;
    QLineEdit *m_confirm;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_ok;
};

class ChangeSettingsLockPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeSettingsLockPasswordDialog(SettingsLock &lock, QWidget *parent = nullptr);
    QCoro::Task<> submit();

private:
    void setBusy(bool busy);

    SettingsLock &m_lock;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_ok;
};

} // namespace kelzo
