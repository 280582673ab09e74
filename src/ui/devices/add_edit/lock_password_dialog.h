#pragma once

// Asks for a record's lock password before its user-lock editor opens again.
#include "core/devices/framework/user_lock.h"

#include <QCoro/QCoroTask>
#include <QDialog>

namespace kelzo {

class FormField;

class LockPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    LockPasswordDialog(const QString &data, QWidget *parent = nullptr);

    FormField *field() const { return m_field; }
    const UserLockPasswordCheck &check() const { return m_check; }

    // The outcome of a verified entry; nothing after Cancel.
    static QCoro::Task<std::optional<UserLockPasswordCheck>> ask(QWidget *context, QString data);

private:
    QCoro::Task<> submit();

    QString m_data;
    FormField *m_field;
    UserLockPasswordCheck m_check;
    bool m_checking = false;
};

} // namespace kelzo
