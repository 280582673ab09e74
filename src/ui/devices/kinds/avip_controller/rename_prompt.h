#pragma once

// Asks for a new name of one encoder or decoder of an AV-over-IP controller
// and renames it on the controller and everywhere it is shown at once.
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/avip_controller/avip_state.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace kelzo::avip {

// `device` must offer AvipController.
QCoro::Task<void> promptRenameUnit(QWidget *context, std::weak_ptr<DeviceObject> device, bool isEncoder, Unit unit);

} // namespace kelzo::avip
