#pragma once

// The hosts one discovery step works on, keyed by address (or, for IP694
// decoders, by channel), in the order they were first stored, with the rules
// by which a new sighting of a host is merged into what is known of it.
#include "core/remotes/discovery/remote_discovered_host.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::discovery {

class DiscoveredHostIndex
{
public:
    // A host already under the key keeps its place.
    void put(const QString &key, const RemoteDiscoveredHost &host);
    const RemoteDiscoveredHost *find(const QString &key) const;
    QList<RemoteDiscoveredHost> hosts() const;
    QStringList ips() const;

    // By address: each of port, name, model and serial the new value when
    // set, else the old one; the old tag wins; the new reachability when
    // known; sources of both; no last-seen time. Returns the stored host.
    RemoteDiscoveredHost mergeByAddress(const QString &kind, const RemoteDiscoveredHost &host);
    // By channel (kind "-18"): the new address unless it is the factory
    // address and the old one is not; each field the new value when set, else
    // the old one. A host without an IPv4 address is ignored (none returned).
    std::optional<RemoteDiscoveredHost> mergeChannel(const RemoteDiscoveredHost &host);

    static QString preferIp(const QString &newIp, const QString &oldIp);

private:
    QList<QString> m_order;
    QHash<QString, RemoteDiscoveredHost> m_hosts;
};

} // namespace kelzo::discovery
