#pragma once

// What the KV-719 routing views share: the lists of shown ports, the mode a
// routing post is sent with, and the routing gestures of the chips, rows and
// dialogs. Everything works on the device's port records and settings and
// leaves the sending to the device.
#include "core/common/json.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv719 {

class Device;

// The device's inputs (outputs), by switch then port, without the hidden ones.
QList<Json> getFilteredInputs(const Device &device);
QList<Json> getFilteredOutputs(const Device &device);

bool isAdmin(const Device &device);
bool isSingleSwitch(const Device &device);

// The current record in `ports` of the same switch and port (`portKey`
// "inPort" or "outPort"), or nullptr.
Json *currentRecord(Device &device, const Json &record, const char *portKey);
bool isSelected(const Device &device, const Json &record);
// The record in the device's input or output list that a typed port was made
// from; an empty map when the lists no longer hold it.
Json recordOfPort(const Device &device, const MatrixPort &port);

// A tap on an output chip: picks or unpicks it.
void toggleOutputSelection(Device &device, const Json &output);
void selectAllOutputs(Device &device);
// The routing gestures; each throws with the reason when the switches did
// not take the change.
// A tap on an input chip: routes the picked outputs to it and clears the picks.
QCoro::Task<void> routeSelectedOutputsTo(Device *device, Json input);
QCoro::Task<void> disconnectSelectedOutputs(Device *device);
// One input to every output of every switch.
QCoro::Task<void> routeEveryOutputTo(Device *device, MatrixPort input);
// The "Select Outputs" dialog: connects an output to the input, or takes it off.
QCoro::Task<void> toggleOutputOfInput(Device *device, MatrixPort output, MatrixPort input);
// An output row's choice: the output shows that input (none: no input).
QCoro::Task<void> setOutputInput(Device *device, MatrixPort output, std::optional<MatrixPort> input);

// The preview address of an input's switch-local port number; empty when none.
QString inputStreamUrl(const Device &device, qint64 inPort);

} // namespace kelzo::kv719
