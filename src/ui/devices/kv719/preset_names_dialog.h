#pragma once

// Renames presets 1 to 8 of the KV-719: the names are kept in the record and
// sent to the switches.
#include "core/devices/kv719/device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv719 {

class ModeNameSetupAlertDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModeNameSetupAlertDialog(Device *device, QWidget *parent = nullptr);
    QLineEdit *field(int index) const { return m_fields.value(index); }
    QString fieldError(int index) const;
    int fieldCount() const { return int(m_fields.size()); }
    // Completes when the names are stored and sent (false: a field is invalid).
    QCoro::Task<bool> save();

private:
    QPointer<Device> m_device;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_errors;
    QPushButton *m_save;
    bool m_saving = false;
};

} // namespace kelzo::kv719
