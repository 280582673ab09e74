#pragma once

// The hosts of each remote kind that answered recently, kept in the settings
// store under "remote_discovery_cache_<kind>" so that the next search lists
// them before the network has answered: at most 24 per kind, forgotten 30 days
// after the kind's last write. Writes of all kinds run one at a time.
#include "core/remotes/discovery/remote_discovered_host.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo {
class AppData;
}

namespace kelzo::discovery {

class RemoteDiscoveryCache
{
public:
    static constexpr int kMaxHosts = 24;
    static constexpr qint64 kMaxAge_s = 30LL * 24 * 3600;

    // The time stamps and the expiry use `nowUtc`; an invalid time means the
    // system's clock.
    // Never fails on stored data: anything malformed reads as no hosts.
    static QCoro::Task<QList<RemoteDiscoveredHost>> load(AppData &settings, QString kind, QDateTime nowUtc = {});
    // Removes the entries of `dropIps`, then stores or refreshes `hosts`.
    // Fails with this write's error only; later writes still run.
    static QCoro::Task<void> remember(AppData &settings, QString kind, QList<RemoteDiscoveredHost> hosts,
                                      QStringList dropIps = {}, QDateTime nowUtc = {});
    // "ch:<channel>" for an IP694 decoder with a serial, else "ip:<address>".
    static QString mergeKey(const QString &kind, const RemoteDiscoveredHost &host);

private:
    static QDateTime utcOrNow(const QDateTime &nowUtc);
    static QList<RemoteDiscoveredHost> decode(const QString &text, const QString &kind, const QDateTime &nowUtc);
    static QCoro::Task<void> rememberUnlocked(AppData &settings, QString kind, QList<RemoteDiscoveredHost> hosts,
                                              QStringList dropIps, QDateTime nowUtc);
};

} // namespace kelzo::discovery
