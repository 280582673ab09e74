/*
 * Keeps one JSON list of recently found hosts per kind in the app settings. Loading parses that
 * list and leaves out stale or malformed records; remembering loads it again, removes the
 * addresses to drop, merges the new hosts, sorts, cuts to the limit and stores the result. Both
 * paths go through decode, so whatever it rejects also disappears from storage at the next write.
 * Writes run under a shared turn, whereas a plain load takes none. The settings object is held by
 * reference and must outlive each running task.
 */
#include "core/remotes/discovery/remote_discovery_cache.h"

#include "core/common/ipv4_text.h"
#include "core/common/keyed_turns.h"
#include "core/data/app_data.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv751/family.h"

#include <QHash>
#include <algorithm>
#include <exception>

namespace kelzo::discovery {

namespace {

// Writes of every kind share one turn, so a write always starts from the
// result of every earlier one.
quint64 cacheWriteTurnKey()
{
    return qHash(QStringLiteral("remote_discovery_cache"));
}

} // namespace

QDateTime RemoteDiscoveryCache::utcOrNow(const QDateTime &nowUtc)
{
    return (nowUtc.isValid() ? nowUtc : QDateTime::currentDateTimeUtc()).toUTC();
}

// For kv751 the channel id identifies a record, so several channels behind one address stay
// separate and a channel that changes its address updates its old entry. Without a serial, and for
// other kinds, the address decides. The prefixes keep the two sorts of key from colliding.
QString RemoteDiscoveryCache::mergeKey(const QString &kind, const RemoteDiscoveredHost &host)
{
    if (kind == QLatin1String(kv751::kKv751) && host.serial && !host.serial->trimmed().isEmpty())
        return QStringLiteral("ch:") + ip694::Ip694Allocate::normalizeChannelId(host.serial->trimmed());
    return QStringLiteral("ip:") + host.ip;
}

// Unparsable text or a field of the wrong type empties the whole result, including the records
// already read. An element that is no object or has no valid IPv4 address is merely skipped.
QList<RemoteDiscoveredHost> RemoteDiscoveryCache::decode(const QString &text, const QString &kind,
                                                         const QDateTime &nowUtc)
{
    QList<RemoteDiscoveredHost> hosts;
    try {
        const Json document = parseJson(text.toUtf8());
        if (!document.is_array())
            return {};
        for (const Json &element : document) {
            if (!element.is_object())
                continue;
            RemoteDiscoveredHost host = RemoteDiscoveredHost::fromCacheJson(element, kind);
            if (host.ip.isEmpty() || !isIpv4(host.ip))
                continue;
            // An age of exactly kMaxAge_s still passes, and so does a record whose time is unset.
            if (host.lastSeen && host.lastSeen->secsTo(nowUtc) > kMaxAge_s)
                continue;
            hosts << host;
        }
    } catch (const std::exception &) {
        return {};
    }
    return hosts;
}

QCoro::Task<QList<RemoteDiscoveredHost>> RemoteDiscoveryCache::load(AppData &settings, QString kind, QDateTime nowUtc)
{
    QCoro::Task<std::optional<QString>> reading = settings.get(AppDataKeys::remoteDiscoveryCacheKey(kind));
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored || stored->isEmpty())
        co_return QList<RemoteDiscoveredHost>();
    co_return decode(*stored, kind, utcOrNow(nowUtc));
}

QCoro::Task<void> RemoteDiscoveryCache::remember(AppData &settings, QString kind, QList<RemoteDiscoveredHost> hosts,
                                                 QStringList dropIps, QDateTime nowUtc)
{
    QCoro::Task<KeyedTurns::Turn> waiting = settings.valueTurns().acquire(cacheWriteTurnKey());
    // Held until the store has finished, since loading and storing are separate awaits. Without it
    // two calls could start from the same list, and the later store would lose the hosts of the
    // earlier one.
    const KeyedTurns::Turn turn = co_await std::move(waiting);
    QCoro::Task<void> writing =
        rememberUnlocked(settings, std::move(kind), std::move(hosts), std::move(dropIps), std::move(nowUtc));
    co_await std::move(writing);
}

QCoro::Task<void> RemoteDiscoveryCache::rememberUnlocked(AppData &settings, QString kind,
                                                         QList<RemoteDiscoveredHost> hosts, QStringList dropIps,
                                                         QDateTime nowUtc)
{
    QList<QString> order;
    QHash<QString, RemoteDiscoveredHost> entries;
    // QHash has no stable order, so `order` records when each key first came. Replacing an entry
    // keeps its place; adding the key again would duplicate the host in the output.
    const auto put = [&](const QString &key, const RemoteDiscoveredHost &host) {
        if (!entries.contains(key))
            order << key;
        entries.insert(key, host);
    };
    QCoro::Task<QList<RemoteDiscoveredHost>> loading = load(settings, kind, nowUtc);
    const QList<RemoteDiscoveredHost> loaded = co_await std::move(loading);
    for (const RemoteDiscoveredHost &host : loaded)
        put(mergeKey(kind, host), host);
    // Dropping comes before merging, so a host that is in both lists survives, but without fields
    // inherited from its old entry. On kv751 one address can remove several channels.
    if (!dropIps.isEmpty()) {
        for (auto it = order.begin(); it != order.end();) {
            if (dropIps.contains(entries.value(*it).ip)) {
                entries.remove(*it);
                it = order.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const RemoteDiscoveredHost &host : std::as_const(hosts)) {
        if (host.ip.isEmpty() || !isIpv4(host.ip))
            continue;
        const QString key = mergeKey(kind, host);
        const auto existing = entries.constFind(key);
        // Points into `entries`, so the new entry has to be filled completely before put() changes
        // the hash. A stored port 8001 and name "TV" merged with a host named "Den" without a port
        // give "Den" on 8001.
        const RemoteDiscoveredHost *old = existing != entries.cend() ? &existing.value() : nullptr;
        RemoteDiscoveredHost entry;
        entry.kvId = kind;
        entry.ip = host.ip;
        entry.port = host.port ? host.port : (old ? old->port : std::nullopt);
        entry.name = host.name ? host.name : (old ? old->name : std::nullopt);
        entry.model = host.model ? host.model : (old ? old->model : std::nullopt);
        entry.serial = host.serial ? host.serial : (old ? old->serial : std::nullopt);
        entry.sources = RemoteDiscoverySource::cached;
        put(key, entry);
    }

    QList<RemoteDiscoveredHost> kept;
    for (const QString &key : std::as_const(order))
        kept << entries.value(key);
    std::stable_sort(kept.begin(), kept.end(), [](const RemoteDiscoveredHost &a, const RemoteDiscoveredHost &b) {
        const bool aNamed = a.name && !a.name->isEmpty();
        const bool bNamed = b.name && !b.name->isEmpty();
        if (aNamed != bNamed)
            return aNamed;
        const QString aSerial = a.serial.value_or(QString());
        const QString bSerial = b.serial.value_or(QString());
        if (aSerial != bSerial)
            return aSerial < bSerial;
        return a.ip < b.ip;
    });
    if (kept.size() > kMaxHosts)
        kept.resize(kMaxHosts);

    const QDateTime stamp = utcOrNow(nowUtc);
    Json array = Json::array();
    for (const RemoteDiscoveredHost &entry : std::as_const(kept))
        array.push_back(entry.toCacheJson(stamp));
    QCoro::Task<void> storing = settings.set(AppDataKeys::remoteDiscoveryCacheKey(kind), toJsonText(array));
    co_await std::move(storing);
}

} // namespace kelzo::discovery
