// The kinds that are not searched with SSDP: TCL sets answer their own LAN
// discovery, Apple TVs their DNS-SD service, IP694 decoders the endpoint scan.
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/data/device_data.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"

namespace kelzo::discovery::detail {

namespace {

const QString kTcl = QStringLiteral("-14");
const QString kAppleTv = QStringLiteral("-17");
const QString kIp694 = QStringLiteral("-18");

QCoro::Task<QList<tcl::TclDiscoveredTv>> realTclDiscover()
{
    tcl::TclLanDiscovery discovery;
    co_return co_await discovery.discover();
}

QCoro::Task<QList<ip694::Ip694ScanCandidate>> realIp694Scan(State state)
{
    const ip694::DiscoveryBindPreference preference(state->settings, state->network);
    const ip694::Ip694UdpClient client = co_await preference.createIp694Client();
    co_return co_await client.scan(std::chrono::seconds(3));
}

// Remembers the hosts that answered; with `dropUnanswered` first forgets the
// addresses that were probed and did not answer.
QCoro::Task<void> rememberResult(State state, QString kind, QList<RemoteDiscoveredHost> result, bool dropUnanswered)
{
    QList<RemoteDiscoveredHost> answered;
    QStringList dropIps;
    for (const RemoteDiscoveredHost &host : std::as_const(result)) {
        if (host.reachable == true)
            answered << host;
        else if (dropUnanswered && host.reachable == false && host.sources.testFlag(RemoteDiscoverySource::probed))
            dropIps << host.ip;
    }
    co_await RemoteDiscoveryCache::remember(state->settings, kind, answered, dropIps);
}

std::optional<QString> addedTagForChannel(const DiscoveryState &state, const QString &channel,
                                          const DiscoveredHostIndex &index)
{
    for (const DeviceItem &item : std::as_const(state.devices.allDevices)) {
        if (!item.kvId.isSet() || item.kvId.get() != kIp694)
            continue;
        const QString own = kv751::Ip694ScenePersistence::decoderChannelOf(item);
        if (own.isEmpty() || ip694::Ip694Allocate::normalizeChannelId(own) != channel)
            continue;
        const QString tag = item.tag.isSet() ? item.tag.get() : QString();
        return tag.isEmpty() ? QStringLiteral("saved") : tag;
    }
    if (const RemoteDiscoveredHost *host = index.find(QStringLiteral("ch:") + channel))
        return host->addedTag;
    return std::nullopt;
}

void ingestCandidate(const DiscoveryState &state, DiscoveredHostIndex &index, const ip694::Ip694ScanCandidate &candidate,
                     bool fromUnicast, const RemoteBrandDiscovery::FoundCallback &onFound)
{
    if (!candidate.isDecoderChannel())
        return;
    const QString channel = ip694::Ip694Allocate::normalizeChannelId(candidate.channelId);
    if (channel.isEmpty())
        return;
    const QString address = candidate.address.value_or(QString()).trimmed();
    RemoteDiscoveredHost host;
    host.kvId = kIp694;
    host.ip = RemoteBrandDiscovery::isIpv4(address) ? address : ip694::kFactoryAddress;
    host.port = int(ip694::ports::command);
    host.name = candidate.name;
    host.model = candidate.model.value_or(QStringLiteral("KV-IP694TR"));
    host.serial = channel;
    host.addedTag = addedTagForChannel(state, channel, index);
    host.reachable = true;
    host.sources = RemoteDiscoverySource::zuze;
    if (fromUnicast)
        host.sources |= RemoteDiscoverySource::probed;
    if (const auto stored = index.mergeChannel(host))
        tell(onFound, *stored);
}

} // namespace

QCoro::Task<QList<RemoteDiscoveredHost>> sweepTcl(State state, QList<RemoteDiscoveredHost> known,
                                                  RemoteBrandDiscovery::FoundCallback onFound)
{
    auto index = std::make_shared<DiscoveredHostIndex>();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(host.ip, host);

    const QList<tcl::TclDiscoveredTv> tvs = co_await (state->tclDiscover ? state->tclDiscover() : realTclDiscover());

    QList<RemoteDiscoveredHost> toProbe;
    QSet<QString> answering;
    for (const tcl::TclDiscoveredTv &tv : tvs) {
        RemoteDiscoveredHost host;
        host.kvId = kTcl;
        host.ip = tv.address;
        host.port = 6553;
        host.name = tv.name;
        host.serial = tv.mac;
        host.addedTag = addedTagFor(*state, kTcl, tv.address, *index);
        host.sources = RemoteDiscoverySource::ssdp;
        toProbe << host;
        answering.insert(tv.address);
    }
    for (const RemoteDiscoveredHost &old : std::as_const(known)) {
        if (answering.contains(old.ip))
            continue;
        RemoteDiscoveredHost host = old;
        host.kvId = kTcl;
        host.port = old.port.value_or(6553);
        host.addedTag = old.addedTag ? old.addedTag : addedTagFor(*state, kTcl, old.ip, *index);
        host.reachable = std::nullopt;
        host.lastSeen = std::nullopt;
        toProbe << host;
    }

    co_await mapConcurrent<RemoteDiscoveredHost, bool>(
        toProbe, [state, index, onFound](RemoteDiscoveredHost host) -> QCoro::Task<bool> {
            const RemoteDiscoveredHost probed = co_await enrich(state, kTcl, host);
            tell(onFound, index->mergeByAddress(kTcl, probed));
            co_return true;
        });

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    co_await rememberResult(state, kTcl, result, true);
    co_return result;
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepAppleTv(State state, QList<RemoteDiscoveredHost> known,
                                                      RemoteBrandDiscovery::FoundCallback onFound)
{
    DiscoveredHostIndex index;
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index.put(host.ip, host);

    if (!state->appleTvBrowse)
        throw KelzoException(QStringLiteral("Apple TVs cannot be searched for on this computer"));
    const QList<AppleTvSighting> sightings = co_await state->appleTvBrowse(3000);
    for (const AppleTvSighting &sighting : sightings) {
        RemoteDiscoveredHost host;
        host.kvId = kAppleTv;
        host.ip = sighting.address;
        host.port = sighting.port;
        host.name = sighting.name;
        host.addedTag = addedTagFor(*state, kAppleTv, sighting.address, index);
        host.reachable = true;
        host.sources = RemoteDiscoverySource::mdns;
        tell(onFound, index.mergeByAddress(kAppleTv, host));
    }

    const QList<RemoteDiscoveredHost> probed = co_await mapConcurrent<RemoteDiscoveredHost, RemoteDiscoveredHost>(
        index.hosts(), [state](RemoteDiscoveredHost host) { return enrich(state, kAppleTv, host); });
    for (const RemoteDiscoveredHost &host : probed)
        index.put(host.ip, host);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index.hosts());
    co_await rememberResult(state, kAppleTv, result, false);
    co_return result;
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepIp694(State state, QList<RemoteDiscoveredHost> known,
                                                    QStringList extraProbeIps,
                                                    RemoteBrandDiscovery::FoundCallback onFound)
{
    auto index = std::make_shared<DiscoveredHostIndex>();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(RemoteDiscoveryCache::mergeKey(kIp694, host), host);

    const QList<ip694::Ip694ScanCandidate> broadcast =
        co_await (state->ip694Scan ? state->ip694Scan() : realIp694Scan(state));
    for (const ip694::Ip694ScanCandidate &candidate : broadcast)
        ingestCandidate(*state, *index, candidate, false, onFound);

    QStringList addresses{ip694::kFactoryAddress};
    addresses += index->ips();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        addresses << host.ip;
    for (const QString &extra : std::as_const(extraProbeIps))
        addresses << extra.trimmed();
    QStringList toProbe;
    for (const QString &address : std::as_const(addresses))
        if (!toProbe.contains(address) && RemoteBrandDiscovery::isIpv4(address))
            toProbe << address;

    co_await mapConcurrent<QString, bool>(toProbe, [state, index, onFound](QString address) -> QCoro::Task<bool> {
        const QList<ip694::Ip694ScanCandidate> candidates = co_await unicastIp694Scan(address);
        for (const ip694::Ip694ScanCandidate &candidate : candidates)
            ingestCandidate(*state, *index, candidate, true, onFound);
        co_return true;
    });

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    co_await rememberResult(state, kIp694, result, false);
    co_return result;
}

} // namespace kelzo::discovery::detail
