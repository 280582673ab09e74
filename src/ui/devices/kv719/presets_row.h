#pragma once

// The preset buttons at the foot of the KV-719 pages (one tap recalls a
// preset of the primary switch) and the dialog that renames presets 1 to 8.
#include "core/devices/kv719/device.h"
#include "ui/devices/kv719/device_view.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::kv719 {

class ModesRow : public DeviceView
{
    Q_OBJECT
public:
    explicit ModesRow(Device *device, QWidget *parent = nullptr);
    QList<QPushButton *> buttons() const;
    QCoro::Task<void> recall(int index);

protected:
    void build(QWidget *content) override;
};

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
