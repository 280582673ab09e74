#pragma once

// A page's route on a matrix built from managed switches, in the terms every
// such device offers: whether its switches were read (`settingsLoaded`),
// reading them (`getAllSettings`), taking outputs off their inputs
// (`disconnectOutputs`) and routing (`sendRouting`, output -> input pairs).
#include "core/devices/framework/matrix_capabilities.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

namespace kelzo::vlanswitch {

// The outputs to the input; no input takes them off theirs.
template <class SwitchDevice>
QCoro::Task<Outcome> routeSwitchOutputs(SwitchDevice *device, PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<SwitchDevice> self(device);
    if (!device->settingsLoaded) {
        // A route built from the record's older state must not reach a switch.
        co_await device->getAllSettings();
        if (!self)
            co_return Outcome::failure(QStringLiteral("The device was closed."));
    }
    QList<int> numbers;
    for (const MatrixPort &output : outputs)
        numbers.append(output.port);
    if (!input) {
        device->disconnectOutputs(numbers);
        co_return Outcome::success();
    }
    QList<QPair<int, int>> routes;
    for (const int output : numbers)
        routes.append({output, input->port});
    const bool sent = co_await device->sendRouting(routes);
    if (!sent)
        co_return Outcome::failure(QStringLiteral("The route could not be applied. Wait for the next update and try again."));
    co_return Outcome::success();
}

} // namespace kelzo::vlanswitch
