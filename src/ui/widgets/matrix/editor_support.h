#pragma once

// Small steps the matrix editors share: where their short messages show, the
// record update in the device store, the confirmation before a reset, and
// the guarded calls of the device's optional renaming members.
#include "core/devices/framework/device_object.h"

#include <QCoro/QCoroTask>

#include <functional>

class QBoxLayout;
class QDialog;
class QWidget;

namespace kelzo {

class DeviceData;

// The page that opened the dialog, so a message outlives the dialog; the dialog itself without one.
QWidget *messageHost(QWidget *dialog);

// One line in the log for the matrix editors.
void editorLog(const QString &line);

// Writes the device object's record into the device store; false when nothing was stored.
QCoro::Task<bool> storeRecord(DeviceData &store, DeviceObjectPtr device);

// Asks with the confirmation dialog; true only for Continue.
QCoro::Task<bool> confirmReset(QWidget *context, QString message);

// The editors' closing row: "Reset" in the error colour, then "Save".
void addResetSaveRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> reset, std::function<void()> save);

// Renaming on the device itself, not waited for; a device without it gets one log line.
void sendPresetNames(DeviceObject &device, QWidget *context);
void sendPortNames(DeviceObject &device, QWidget *context);

} // namespace kelzo
