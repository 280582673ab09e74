#pragma once

// Whether a hub member answers on one of its brand's TCP ports: all ports are
// tried at once, the first connection wins, the probe time-out bounds the rest.
#include "core/data/device_item.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kelzo::hub {

class RemoteMemberReachability
{
public:
    static constexpr int kDefaultProbeTimeout_ms = 2500;

    static QList<quint16> portsFor(const QString &kvId);
    // The ports tried for the record, a stored Apple TV companion port first.
    static QList<quint16> probePortsOf(const DeviceItem &record);
    // False without an address or ports, without any network traffic.
    static QCoro::Task<bool> probe(DeviceItem record, int timeout_ms);
};

} // namespace kelzo::hub
