#pragma once

// UDP layout commands: the payload as text or hex bytes, optionally framed,
// in one datagram.
#include "core/layout/exec/transports/command_transport.h"

namespace kelzo::layout {

class UdpCommandTransport : public CommandTransport
{
public:
    Protocol protocol() const override { return Protocol::udp; }
    quint16 defaultPort() const override { return 5000; }
    QCoro::Task<CommandResponse> send(CommandRequest request) override;
};

} // namespace kelzo::layout
