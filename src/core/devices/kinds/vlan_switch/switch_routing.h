#pragma once

// A page's route on a matrix built from managed switches, in the terms every
// such device offers: whether its switches were read (`settingsLoaded`),
// reading them (`getAllSettings`), taking outputs off their inputs
// (`disconnectOutputs`) and routing (`sendRouting`, output -> input pairs),
// both counting the switch writes they queue.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/kinds/vlan_switch/queued_writes.h"
#include "core/matrix/port_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

namespace kelzo::vlanswitch {

// The outputs to the input; no input takes them off theirs. Drawn at once,
// it completes when the switches have taken the writes, or says that one did not.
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
    QueuedWrites writes;
    if (!input) {
        device->disconnectOutputs(numbers, &writes);
    } else {
        QList<QPair<int, int>> routes;
        for (const int output : numbers)
            routes.append({output, input->port});
        const bool sent = co_await device->sendRouting(routes, &writes);
        if (!sent)
            co_return Outcome::failure(QStringLiteral("The route could not be applied. Wait for the next update and try again."));
    }
    const int failed = co_await writes.failures();
    if (!self)
        co_return Outcome::failure(QStringLiteral("The device was closed."));
    if (failed > 0)
        co_return Outcome::failure(
            QStringLiteral("The switch did not take the change (it refused it or did not answer); the page shows what "
                           "the switch has after the next update. Check that the switch can be reached, then try again."));
    co_return Outcome::success();
}

} // namespace kelzo::vlanswitch
