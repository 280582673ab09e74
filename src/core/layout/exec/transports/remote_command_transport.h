#pragma once

// Remote-control key commands: the key goes to the members of a remote hub,
// the one the command names or else the one chosen for the layout device the
// queued command runs for.
#include "core/layout/exec/transports/command_transport.h"

namespace kelzo {
class DeviceData;
}

namespace kelzo::layout {

class RemoteKeySender;

class RemoteKeyTransport : public CommandTransport
{
public:
    explicit RemoteKeyTransport(DeviceData *devices) : m_devices(devices) {}

    Protocol protocol() const override { return Protocol::remote; }
    bool needsAddress() const override { return false; }
    quint16 defaultPort() const override { return 0; }
    QCoro::Task<CommandResponse> send(CommandRequest request) override;

    // The hub's fan-out; until one is set, keys are refused.
    void setSender(RemoteKeySender *sender) { m_sender = sender; }

private:
    DeviceData *m_devices = nullptr;
    RemoteKeySender *m_sender = nullptr;
};

} // namespace kelzo::layout
