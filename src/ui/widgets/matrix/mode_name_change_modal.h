#pragma once

// Renames a device's presets: one checked field per preset; Save keeps the
// names in the record and hands them to the device, Reset restores the
// default names.
#include "core/devices/framework/device_object.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace kelzo {

class DeviceData;

class ModeNameChangeModal : public QDialog
{
    Q_OBJECT
public:
    ModeNameChangeModal(DeviceData &store, DeviceObjectPtr device, QWidget *parent = nullptr);

    // The preset map after a save or a reset; nothing otherwise.
    const std::optional<Json> &result() const { return m_result; }

    QCoro::Task<> save();
    QCoro::Task<> reset();

private:
    bool checkAll();

    DeviceData &m_store;
    DeviceObjectPtr m_device;
    int m_count;
    QList<QLineEdit *> m_fields;
    QList<QLabel *> m_messages;
    std::optional<Json> m_result;
    bool m_busy = false;
};

} // namespace kelzo
