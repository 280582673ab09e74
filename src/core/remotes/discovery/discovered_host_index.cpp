#include "core/remotes/discovery/discovered_host_index.h"

#include "core/common/ipv4_text.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/kv751/family.h"
#include "core/remotes/discovery/remote_discovery_cache.h"

namespace kelzo::discovery {

namespace {

template <typename T>
std::optional<T> either(const std::optional<T> &preferred, const std::optional<T> &fallback)
{
    return preferred ? preferred : fallback;
}

} // namespace

void DiscoveredHostIndex::put(const QString &key, const RemoteDiscoveredHost &host)
{
    if (!m_hosts.contains(key))
        m_order << key;
    m_hosts.insert(key, host);
}

const RemoteDiscoveredHost *DiscoveredHostIndex::find(const QString &key) const
{
    const auto it = m_hosts.constFind(key);
    return it == m_hosts.cend() ? nullptr : &it.value();
}

QList<RemoteDiscoveredHost> DiscoveredHostIndex::hosts() const
{
    QList<RemoteDiscoveredHost> list;
    list.reserve(m_order.size());
    for (const QString &key : m_order)
        list << m_hosts.value(key);
    return list;
}

QStringList DiscoveredHostIndex::ips() const
{
    QStringList list;
    for (const QString &key : m_order)
        list << m_hosts.value(key).ip;
    return list;
}

RemoteDiscoveredHost DiscoveredHostIndex::mergeByAddress(const QString &kind, const RemoteDiscoveredHost &host)
{
    const RemoteDiscoveredHost *old = find(host.ip);
    if (!old) {
        put(host.ip, host);
        return host;
    }
    RemoteDiscoveredHost merged;
    merged.kvId = kind;
    merged.ip = host.ip;
    merged.port = either(host.port, old->port);
    merged.name = either(host.name, old->name);
    merged.model = either(host.model, old->model);
    merged.serial = either(host.serial, old->serial);
    merged.addedTag = either(old->addedTag, host.addedTag);
    merged.reachable = either(host.reachable, old->reachable);
    merged.sources = old->sources | host.sources;
    put(host.ip, merged);
    return merged;
}

QString DiscoveredHostIndex::preferIp(const QString &newIp, const QString &oldIp)
{
    if (!isIpv4(newIp))
        return oldIp;
    if (!isIpv4(oldIp))
        return newIp;
    if (newIp == ip694::kFactoryAddress && oldIp != ip694::kFactoryAddress)
        return oldIp;
    return newIp;
}

std::optional<RemoteDiscoveredHost> DiscoveredHostIndex::mergeChannel(const RemoteDiscoveredHost &host)
{
    if (!isIpv4(host.ip))
        return std::nullopt;
    const QString kind = QString::fromLatin1(kv751::kKv751);
    const QString key = RemoteDiscoveryCache::mergeKey(kind, host);
    const RemoteDiscoveredHost *old = find(key);
    if (!old) {
        put(key, host);
        return host;
    }
    RemoteDiscoveredHost merged;
    merged.kvId = kind;
    merged.ip = preferIp(host.ip, old->ip);
    merged.port = host.port ? host.port : (old->port ? old->port : std::optional<int>(13003));
    merged.name = either(host.name, old->name);
    merged.model = either(host.model, old->model);
    merged.serial = either(host.serial, old->serial);
    merged.addedTag = either(host.addedTag, old->addedTag);
    merged.reachable = either(host.reachable, old->reachable);
    merged.sources = old->sources | host.sources;
    put(key, merged);
    return merged;
}

} // namespace kelzo::discovery
