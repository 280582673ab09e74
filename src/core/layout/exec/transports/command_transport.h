#pragma once

// How a layout command leaves the program: one transport per protocol (TCP
// and telnet, UDP, HTTP, Wake-on-LAN, remote keys), registered with the
// command executor, which resolves the address and hands each queued command
// with what it carries to the transport of its protocol.
#include "core/common/signal_latch.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/variable_manager.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::layout {

class CommandExecutor;

// What a command brought back: the result text a caller shows, and beside it
// the device's own reply (status and raw body) where the transport has one,
// for the rules that read values out of replies.
struct CommandResponse
{
    QString summary;
    std::optional<int> status;
    std::optional<QString> body;
};

// Sends one command at once, outside the queue: what a re-authentication
// runs while the queue waits for it.
using DirectCommandSender = std::function<QCoro::Task<CommandResponse>(
    LayoutCommand command, std::optional<QString> deviceIp, std::optional<qint64> devicePort)>;

// A layout's own logins, run against the host and port that refused one of
// its commands, every command of the login sent through `send`; true when
// the login worked.
struct ReauthRunners
{
    std::function<QCoro::Task<bool>(CommandExecutor &executor, QString host, int port, QString macroId,
                                    DirectCommandSender send)>
        macro;
    std::function<QCoro::Task<bool>(QString commandId, QString host, int port, DirectCommandSender send)> command;
};

// What a queued command carries besides itself: the layout it runs for, and
// whether its caller still waits for it.
struct CommandContext
{
    // The layout device: its remote hub, its HTTP sessions.
    std::optional<qint64> layoutDeviceId;
    // That layout's variables: reply captures are written into them, and
    // they are what the command reads.
    QPointer<VariableManager> variables;
    // The layout's "httpConnections" metadata, when it has that entry.
    std::optional<Json> httpConnections;
    // That layout's logins, for when its device refuses the command; none
    // for a command that runs for no layout.
    std::shared_ptr<const ReauthRunners> reauth;
    // Released once whoever asked for the command has gone (an agent's call
    // whose client left): a command still waiting in the queue, or parked
    // for a login, is dropped unsent, and no further login command goes out.
    std::shared_ptr<const SignalLatch> callerGone;
    bool callerHasGone() const { return callerGone && callerGone->isReleased(); }
};

struct CommandRequest
{
    LayoutCommand command;
    // The command's own target and port, else the device's, else the
    // protocol's default port; the scheme is the protocol's name. Empty host
    // and port 0 for the transports that need no address.
    DeviceEndpoint endpoint;
    // The port the caller gave, from which a TCP profile infers its strategy.
    std::optional<qint64> devicePort;
    CommandContext context;
    // The command's profile as worked out when it was queued; none for a
    // command sent at once, whose transport works it out.
    std::shared_ptr<const ResolvedTcpProfile> tcp;
};

class CommandTransport
{
public:
    virtual ~CommandTransport() = default;
    virtual Protocol protocol() const = 0;
    // Wake-on-LAN and remote keys go to no address of the caller's.
    virtual bool needsAddress() const { return true; }
    virtual quint16 defaultPort() const = 0;
    // Failures throw: CommandError, or the login demands that park the
    // command (HttpAuthException, TcpReauthException).
    virtual QCoro::Task<CommandResponse> send(CommandRequest request) = 0;
};

} // namespace kelzo::layout
