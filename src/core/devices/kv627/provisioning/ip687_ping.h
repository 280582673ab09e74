#pragma once

// Whether an IP687 unit answers again: one ping, or where the system has no
// ping program, a unit whose web server (or another of its services) accepts a connection.
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

namespace kelzo::kv627 {

// How long the ping process may run before it is killed.
inline constexpr std::chrono::milliseconds kIp687PingKill{2000};

// False at once for a host that is not a dotted IPv4 address (it would reach
// ping as an option otherwise).
QCoro::Task<bool> ip687Ping(QString host);

} // namespace kelzo::kv627
