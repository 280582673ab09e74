#pragma once

// The names this program shows for the device's presets (modes), kept in the
// device's record and never sent to the device: one field per preset beside
// the device's own name for it. The poll holds while the dialog is open.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo {

class PresetAliasesDialog : public QDialog
{
    Q_OBJECT
public:
    // `title`: "Edit Mode Aliases" for a device whose presets are modes.
    PresetAliasesDialog(MatrixDevice *device, const QString &title, QWidget *parent = nullptr);
    QList<QLineEdit *> fields() const { return m_fields; }
    QString fieldError(int index) const;
    QPushButton *saveButton() const { return m_save; }
    // Checks the fields, keeps the names and closes; false when a field is
    // empty or the device did not keep them.
    QCoro::Task<bool> save();

private:
    QPointer<MatrixDevice> m_device;
    DeviceObject::PollHold m_pollHold;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_errors;
    QPushButton *m_save;
    bool m_saving = false;
};

} // namespace kelzo
