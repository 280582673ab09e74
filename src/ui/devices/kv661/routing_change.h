#pragma once

// One routing change made on a page of the KV-661 family, in the steps both
// views share: the poll holds for 3 s so a status read cannot undo the change
// before the matrix reports it, and however the send ends the views are told
// to show the device again. A failure is logged and
// shown on the page; the change on screen stays until the next status read.
#include "core/devices/framework/matrix_capabilities.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace kelzo::kv661 {

class Device;

using RoutingSend = std::function<QCoro::Task<Outcome>(Device *device)>;

QCoro::Task<void> runRoutingChange(QWidget *view, Device *device, QString what, RoutingSend send);

// Starts runRoutingChange without waiting; what fails on the way is reported, never dropped.
void startRoutingChange(QWidget *view, Device *device, const QString &what, RoutingSend send);

} // namespace kelzo::kv661
