#pragma once

// Asks for a new name of one KV-752 encoder or decoder and renames it on
// the controller and in every list at once.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QWidget;

namespace kelzo::kv752 {

class Device;

QCoro::Task<void> promptRenameUnit(QWidget *context, QPointer<Device> device, bool isEncoder, Json unit);

} // namespace kelzo::kv752
