/*
 * Turns a layout command into one Wake-on-LAN send; a failed send becomes a CommandError, a
 * successful one a response holding its summary line.
 */
#include "core/layout/exec/transports/wol_command_transport.h"

#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/transports/wake_on_lan.h"

namespace kelzo::layout {

QCoro::Task<CommandResponse> WakeOnLanTransport::send(CommandRequest request)
{
    // This reference stays valid across the co_await because the request is a by-value parameter
    // kept in the coroutine frame.
    const LayoutCommand &command = request.command;
    const auto mac = command.wolMac();
    // The parsed bytes are dropped here; the check just refuses bad text before a send is tried.
    if (!mac || !parseWakeOnLanMac(*mac))
        throw CommandError(QStringLiteral("WoL command \"%1\": missing or invalid MAC (set parameters.mac, e.g. "
                                          "AA:BB:CC:DD:EE:FF)")
                               .arg(command.name));
    const WakeOnLanResult result =
        co_await wakeOnLan(*mac, command.target.value_or(QString()), int(command.port.value_or(9)),
                           command.wolBindAddress().value_or(QString()), command.wolSubnetPrefix());
    if (!result.sent)
        throw CommandError(QStringLiteral("WoL command \"%1\": %2").arg(command.name, result.summaryLine()));
    co_return CommandResponse{result.summaryLine(), std::nullopt, std::nullopt};
}

} // namespace kelzo::layout
