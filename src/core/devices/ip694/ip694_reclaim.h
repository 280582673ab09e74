#pragma once

// Recovers a unit that belongs to nobody or to another controller: factory
// reset, wait for it at the factory address, allocate the target address,
// then the post-allocation configuration.
#include "core/devices/ip694/ip694_udp_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo::ip694 {

struct Ip694ReclaimResult
{
    // Empty for a refused call.
    QString targetIp;
    int acks = 0;
    // The reclaim stopped.
    std::optional<QString> error;
    std::optional<QString> warning;
};

class Ip694Reclaim
{
public:
    // Throws only when the allocation cannot be sent.
    static QCoro::Task<Ip694ReclaimResult> run(QString channelId, std::optional<QString> displayName, QString sessionIp,
                                               QString targetIp, Ip694UdpClient client);
    // Pings the host (2 s each, 500 ms apart) until it answers or the budget is spent.
    static QCoro::Task<bool> waitReachable(Ip694UdpClient client, QString host, std::chrono::milliseconds budget);
};

} // namespace kelzo::ip694
