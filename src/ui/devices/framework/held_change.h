#pragma once

// A change the user made on a device page, sent with the device's poll held.
#include "core/devices/framework/matrix_capabilities.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo {

class DeviceObject;

// Awaits `sending` with the poll of `device` held, so that no read brings the
// older state back meanwhile. Once it is answered the hold lasts
// `holdAfter_ms` longer while `page` stands, so the device has applied the
// change before it is read again; each change holds on its own, so after quick
// changes the poll resumes that long after the last answer. A change that
// throws fails with `thrownPrefix` before the error's text.
QCoro::Task<Outcome> heldChange(QWidget *page, DeviceObject *device, QCoro::Task<Outcome> sending, int holdAfter_ms,
                                QString thrownPrefix);

} // namespace kelzo
