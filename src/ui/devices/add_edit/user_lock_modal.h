#pragma once

// The dialog in which an installer turns a record's user lock on or off, sets
// its password and picks the functions it locks. It edits a working copy and
// writes the record only on Save or Reset.
#include "core/add_edit/user_lock_editor.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace kelzo {

class DeviceData;

class FormField;

class UserLockModal : public QDialog
{
    Q_OBJECT
public:
    // The record belongs to the dialog's parent page and outlives the dialog.
    UserLockModal(AppContext &context, DeviceItem *record, QWidget *parent);

    // Opens the editor over the page; the record's new lock after Save or
    // Reset (its data is written then), nothing after Cancel.
    static QCoro::Task<std::optional<FormLock>> edit(AppContext &context, QWidget *page, DeviceItem *record);

    UserLockEditor &editor() { return m_editor; }
    const std::optional<FormLock> &answer() const { return m_answer; }
    FormField *passwordField() const { return m_password; }
    QCheckBox *lockSwitch() const { return m_switch; }

    // Not while Save or Reset is storing the record.
    void reject() override;

private:
    void redraw();
    void changed();
    QCoro::Task<> save();
    QCoro::Task<> reset();
    // Stores a record that is already stored; a refusal is only logged, the
    // page's own Save stores the record later.
    QCoro::Task<> persist();

    DeviceData &m_store;
    DeviceItem *m_record;
    UserLockEditor m_editor;
    std::optional<FormLock> m_answer;
    FormField *m_password;
    QCheckBox *m_switch;
    QPushButton *m_all;
    QPushButton *m_common;
    QVBoxLayout *m_groups;
    QWidget *m_groupsHost;
    bool m_busy = false;
};

} // namespace kelzo
