#pragma once

// The accounts of the primary switch: a list with add, edit and delete, and
// the form of one account. Polling holds while the list is open.
#include "core/devices/kv719/device.h"
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QMap>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo::kv719 {


class UserDetailsDialog : public QDialog
{
    Q_OBJECT
public:
    // mode "add" or "edit"; name and priv only for "edit".
    UserDetailsDialog(const QString &mode, const QString &name, const QString &priv, Device *device,
                      QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *passwordField() const { return m_password; }
    QComboBox *privilegeChoice() const { return m_priv; }
    QString nameError() const;
    QString passwordError() const;
    // The submitted form: "user", "password", "confirmPassword", "priv".
    QMap<QString, QString> result() const { return m_result; }
    bool submit();

private:
    QString m_mode;
    QPointer<Device> m_device;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QComboBox *m_priv;
    QLabel *m_nameError;
    QLabel *m_passwordError;
    QMap<QString, QString> m_result;
};

class ManageUsersAlertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ManageUsersAlertDialog(Device *device, QWidget *parent = nullptr);
    ~ManageUsersAlertDialog() override;
    QStringList userNames() const;
    QPushButton *editButton(const QString &user) const;
    QPushButton *deleteButton(const QString &user) const;
    QPushButton *addButton() const { return m_add; }
    QCoro::Task<void> deleteUser(QString user);
    QCoro::Task<void> editUser(QString user, QString priv);
    QCoro::Task<void> addUser();
    // The details dialog while one is open.
    UserDetailsDialog *details() const { return m_details; }

private:
    void draw();

    QPointer<Device> m_device;
    // The poll waits while the dialog is open.
    DeviceObject::PollHold m_pollHold;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsHolder;
    QPushButton *m_add;
    QPointer<UserDetailsDialog> m_details;
};

} // namespace kelzo::kv719
