#pragma once

// Wake-on-LAN layout commands: the magic packet for the MAC in the command's
// parameters, to its target (a broadcast by default) and port 9 by default.
#include "core/layout/exec/transports/command_transport.h"

namespace kelzo::layout {

class WakeOnLanTransport : public CommandTransport
{
public:
    Protocol protocol() const override { return Protocol::wol; }
    bool needsAddress() const override { return false; }
    quint16 defaultPort() const override { return 9; }
    QCoro::Task<CommandResponse> send(CommandRequest request) override;
};

} // namespace kelzo::layout
