#pragma once

// Sends one tcp layout command the way its profile says: one-shot or pooled,
// raw TCP or telnet, with the reply excerpt of the pooled paths.
#include "core/layout/exec/transports/tcp_send_result.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class ConnectionManager;
class TelnetConnectionManager;

struct TcpPools
{
    ConnectionManager &tcp;
    TelnetConnectionManager &telnet;
};

// Throws TcpReauthException when the device wants a new login, and
// CommandError "TCP command failed: ..." for other failures unless the
// profile turns them into an unsuccessful result. `command` is read before
// the first wait only, so a caller's temporary will do.
QCoro::Task<TcpSendResult> executeTcpProfile(std::shared_ptr<const ResolvedTcpProfile> tcp, QString host, int port,
                                             const LayoutCommand &command, TcpPools pools);

} // namespace kelzo::layout
