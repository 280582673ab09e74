#pragma once

#include "core/remotes/discovery/remote_discovered_host.h"

#include <QList>
#include <QStringList>

namespace kelzo::test {

// The addresses of the hosts, in their order.
inline QStringList ipsOf(const QList<discovery::RemoteDiscoveredHost> &hosts)
{
    QStringList ips;
    for (const discovery::RemoteDiscoveredHost &host : hosts)
        ips << host.ip;
    return ips;
}

} // namespace kelzo::test
