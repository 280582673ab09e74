#pragma once

// How the KV-719's tabs differ from the shared ones: its chips carry live
// previews (an input its own stream, an output the stream of the input
// feeding it), a held input opens its stream over the window, and an input's
// row on the Inputs tab shows its stream, which opens the same way.
#include "ui/devices/framework/matrix_operation_tab.h"
#include "ui/devices/framework/matrix_port_list_tab.h"

namespace kelzo::kv719 {

class Device;
class StreamCache;

MatrixOperationLook operationLook(Device *device, StreamCache *cache);
MatrixPortListLook inputsLook(Device *device, StreamCache *cache);
MatrixPortListLook outputsLook();

// Opens an input's stream over the window of `over`; false when it has none.
bool openInputStream(Device *device, StreamCache *cache, const MatrixPort &input, const QString &title, QWidget *over);

} // namespace kelzo::kv719
