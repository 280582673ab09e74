#pragma once

// The device's own user accounts: "Manage Users" lists them with edit and
// delete and adds new ones; "Enter user details" is the form of one account.
// The poll holds while the list is open. Neither the built-in "admin" nor the
// account this program is logged in with can be edited or deleted here.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo {

class UserDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { add, edit };
    // `account` only for Edit; `taken` are the names an added account may not have.
    UserDetailsDialog(Mode mode, const DeviceAccount &account, QStringList taken, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *passwordField() const { return m_password; }
    QComboBox *privilegeChoice() const { return m_priv; }
    QString nameError() const;
    QString passwordError() const;
    QString privilegeError() const;
    // A shorter password is refused with "Length >= n"; 0 takes any.
    void setMinimumPasswordLength(int length) { m_minimumPassword = length; }
    // The submitted account and its password.
    DeviceAccount account() const { return m_account; }
    QString password() const { return m_typedPassword; }
    bool submit();

private:
    Mode m_mode;
    QStringList m_taken;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QComboBox *m_priv;
    QLabel *m_nameError;
    QLabel *m_passwordError;
    QLabel *m_privError;
    DeviceAccount m_account;
    QString m_typedPassword;
    int m_minimumPassword = 0;
};

class ManageUsersDialog : public QDialog
{
    Q_OBJECT
public:
    ManageUsersDialog(MatrixDevice *device, QWidget *parent = nullptr);
    QStringList userNames() const;
    QPushButton *editButton(const QString &user) const;
    QPushButton *deleteButton(const QString &user) const;
    QPushButton *addButton() const { return m_add; }
    // The details dialog while one is open.
    UserDetailsDialog *details() const { return m_details; }

    QCoro::Task<void> addUser();
    QCoro::Task<void> editUser(DeviceAccount account);
    QCoro::Task<void> deleteUser(QString user);

private:
    void draw();
    AccountManagement *accounts() const;

    QPointer<MatrixDevice> m_device;
    DeviceObject::PollHold m_pollHold;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsHolder;
    QPushButton *m_add;
    QPointer<UserDetailsDialog> m_details;
};

} // namespace kelzo
