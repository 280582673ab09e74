// The kinds that are not searched with SSDP: TCL sets answer their own LAN
// discovery, Apple TVs their DNS-SD service, IP694 decoders the endpoint scan.
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/ip694/ip694_scan_candidate.h"
#include "core/devices/ip694/ip694_udp_client.h"
#include "core/devices/kv751/family.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/data/device_data.h"
#include "core/remotes/discovery/discovery_state.h"
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/remotes/appletv/family.h"
#include "core/remotes/discovery/remote_discovery_cache.h"
#include "core/remotes/tcl/family.h"
#include "core/remotes/tcl/tcl_lan_discovery.h"

#include <QSet>

namespace kelzo::discovery::detail {

namespace {

const QString kTcl = QString(tcl::kTclKind);
const QString kAppleTv = QString(appletv::kKind);
const QString kIp694 = QString::fromLatin1(kv751::kKv751);

QCoro::Task<QList<tcl::TclDiscoveredTv>> realTclDiscover()
{
    // Kept in this coroutine's frame, so the discovery object outlives the suspended search it has
    // started.
    tcl::TclLanDiscovery discovery;
    QCoro::Task<QList<tcl::TclDiscoveredTv>> discovering = discovery.discover();
    QList<tcl::TclDiscoveredTv> tvs = co_await std::move(discovering);
    co_return tvs;
}

// Stands in when the state brings no `ip694Scan` of its own. The preference and the client stay in
// the frame until the scan has ended.
QCoro::Task<QList<ip694::Ip694ScanCandidate>> realIp694Scan(State state)
{
    const ip694::DiscoveryBindPreference preference(state->settings, state->network);
    QCoro::Task<ip694::Ip694UdpClient> making = preference.createIp694Client();
    const ip694::Ip694UdpClient client = co_await std::move(making);
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = client.scan(std::chrono::seconds(3));
    QList<ip694::Ip694ScanCandidate> found = co_await std::move(scanning);
    co_return found;
}

// Browses the Companion service for the duration; the browser is disposed
// also when browsing fails, and the failure is then passed on.
QCoro::Task<QList<AppleTvSighting>> realAppleTvBrowse(DnsSdBrowser *browser, int duration_ms)
{
    auto discovery = std::make_unique<appletv::AppleTvDiscovery>(browser);
    QList<appletv::AppleTvDiscoveredDevice> devices;
    // A handler may not contain co_await, so the exception is kept here, the disposal awaited
    // after the try block, and the failure rethrown last.
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<appletv::AppleTvDiscoveredDevice>> browsing = discovery->browse(duration_ms);
        devices = co_await std::move(browsing);
    } catch (...) {
        failure = std::current_exception();
    }
    QCoro::Task<> disposing = discovery->dispose();
    co_await std::move(disposing);
    if (failure)
        std::rethrow_exception(failure);
    QList<AppleTvSighting> sightings;
    for (const appletv::AppleTvDiscoveredDevice &device : std::as_const(devices))
        sightings << AppleTvSighting{device.name, device.address, device.port};
    co_return sightings;
}

// Remembers the hosts that answered; with `dropUnanswered` first forgets the
// addresses that were probed and did not answer.
QCoro::Task<void> rememberResult(State state, QString kind, QList<RemoteDiscoveredHost> result, bool dropUnanswered)
{
    QList<RemoteDiscoveredHost> answered;
    QStringList dropIps;
    for (const RemoteDiscoveredHost &host : std::as_const(result)) {
        // `reachable` has three states: true is stored, false may be dropped, and unset changes
        // nothing. A host that is false but lacks the `probed` flag keeps its cache entry, because
        // nobody asked it directly.
        if (host.reachable == true)
            answered << host;
        else if (dropUnanswered && host.reachable == false && host.sources.testFlag(RemoteDiscoverySource::probed))
            dropIps << host.ip;
    }
    // Called even when no host answered, since the addresses to drop still have to reach the
    // cache.
    QCoro::Task<void> remembering = RemoteDiscoveryCache::remember(state->settings, kind, answered, dropIps);
    co_await std::move(remembering);
}

// Tells whether a decoder is already added: the saved devices are asked first, then the tag that a
// known host brought into the index. It matches by channel and not by address; `channel` must come
// in normalized, as ingestCandidate passes it, because only the saved side is normalized here.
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
        // A saved decoder without a tag still counts as added, so it gets a placeholder text
        // instead of an empty one.
        return tag.isEmpty() ? QStringLiteral("saved") : tag;
    }
    if (const RemoteDiscoveredHost *host = index.find(QStringLiteral("ch:") + channel))
        return host->addedTag;
    return std::nullopt;
}

// Turns one scan answer into a host and merges it under its channel. Both scan passes of
// sweepIp694 end here, so a decoder heard by broadcast and again by unicast stays one entry.
void ingestCandidate(const DiscoveryState &state, DiscoveredHostIndex &index, const ip694::Ip694ScanCandidate &candidate,
                     bool fromUnicast, const RemoteBrandDiscovery::FoundCallback &onFound)
{
    if (!candidate.isDecoderChannel())
        return;
    const QString channel = ip694::Ip694Allocate::normalizeChannelId(candidate.channelId);
    // The channel is the key of the merge, so a candidate without one cannot be kept apart from
    // others.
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
    // Looked up before the merge below, while the index still holds what was known of this
    // channel.
    host.addedTag = addedTagForChannel(state, channel, index);
    host.reachable = true;
    host.sources = RemoteDiscoverySource::zuze;
    if (fromUnicast)
        host.sources |= RemoteDiscoverySource::probed;
    // The merge may return nothing, and then the caller is not told of this candidate.
    if (const auto stored = index.mergeChannel(host))
        tell(onFound, *stored);
}

// Every probed TCL host is merged, answering or not.
QCoro::Task<bool> probeTclHost(State state, std::shared_ptr<DiscoveredHostIndex> index,
                               RemoteBrandDiscovery::FoundCallback onFound, RemoteDiscoveredHost host)
{
    QCoro::Task<RemoteDiscoveredHost> probing = enrich(state, kTcl, std::move(host));
    const RemoteDiscoveredHost probed = co_await std::move(probing);
    tell(onFound, index->mergeByAddress(kTcl, probed));
    // The value carries no result; the sweep drops the list and only waits for the probes to end.
    co_return true;
}

// One address can yield several candidates, and each is merged by its own channel, so two decoders
// that answer at the same address give two hosts.
QCoro::Task<bool> scanIp694Address(State state, std::shared_ptr<DiscoveredHostIndex> index,
                                   RemoteBrandDiscovery::FoundCallback onFound, QString address)
{
    QCoro::Task<QList<ip694::Ip694ScanCandidate>> scanning = unicastIp694Scan(std::move(address));
    const QList<ip694::Ip694ScanCandidate> candidates = co_await std::move(scanning);
    for (const ip694::Ip694ScanCandidate &candidate : candidates)
        ingestCandidate(*state, *index, candidate, true, onFound);
    co_return true;
}

} // namespace

// Runs in fixed steps: index the known hosts, ask the network, probe everything concurrently, then
// sort and remember. An exception from the discovery ends the sweep before the cache is touched.
QCoro::Task<QList<RemoteDiscoveredHost>> sweepTcl(State state, QList<RemoteDiscoveredHost> known,
                                                  RemoteBrandDiscovery::FoundCallback onFound)
{
    // Shared, because each concurrent probe holds the index and merges its own result into it.
    auto index = std::make_shared<DiscoveredHostIndex>();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(host.ip, host);

    // Optional, so that either branch can supply the task; it is awaited once below.
    std::optional<QCoro::Task<QList<tcl::TclDiscoveredTv>>> discovering;
    if (state->tclDiscover)
        discovering = state->tclDiscover();
    else
        discovering = realTclDiscover();
    const QList<tcl::TclDiscoveredTv> tvs = co_await std::move(*discovering);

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
        // `reachable` stays unset here: answering the discovery is not taken as proof, and the
        // probe decides.
        host.sources = RemoteDiscoverySource::ssdp;
        toProbe << host;
        answering.insert(tv.address);
    }
    // Known hosts that the discovery missed are probed as well, but none twice. With A and B known
    // and B and C answering, the probes are B, C, then A.
    for (const RemoteDiscoveredHost &old : std::as_const(known)) {
        if (answering.contains(old.ip))
            continue;
        RemoteDiscoveredHost host = old;
        host.kvId = kTcl;
        host.port = old.port.value_or(6553);
        host.addedTag = old.addedTag ? old.addedTag : addedTagFor(*state, kTcl, old.ip, *index);
        // Clears what an earlier search found, so that only this sweep's probe can mark the host
        // as reachable or seen.
        host.reachable = std::nullopt;
        host.lastSeen = std::nullopt;
        toProbe << host;
    }

    // Not a coroutine itself: it passes copies of its captures to probeTclHost as parameters, so
    // the suspended probe does not depend on the lambda staying alive.
    std::function<QCoro::Task<bool>(RemoteDiscoveredHost)> probe = [state, index, onFound](RemoteDiscoveredHost host) {
        return probeTclHost(state, index, onFound, std::move(host));
    };
    QCoro::Task<QList<bool>> probing = mapConcurrent(std::move(toProbe), std::move(probe));
    co_await std::move(probing);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    // The only sweep that forgets silent hosts: with true, an address that was probed without an
    // answer leaves the cache, though it is still in the list returned now.
    QCoro::Task<void> remembering = rememberResult(state, kTcl, result, true);
    co_await std::move(remembering);
    co_return result;
}

QCoro::Task<QList<RemoteDiscoveredHost>> sweepAppleTv(State state, QList<RemoteDiscoveredHost> known,
                                                      RemoteBrandDiscovery::FoundCallback onFound)
{
    // A plain local is enough here, since the probes get only the state and their results are put
    // in after all of them have ended.
    DiscoveredHostIndex index;
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index.put(host.ip, host);

    const int browse_ms = appletv::AppleTvDiscovery::kSweepBrowse_ms;
    std::optional<QCoro::Task<QList<AppleTvSighting>>> browsing;
    if (state->appleTvBrowse)
        browsing = state->appleTvBrowse(browse_ms);
    else
        browsing = realAppleTvBrowse(state->dnsSd, browse_ms);
    const QList<AppleTvSighting> sightings = co_await std::move(*browsing);
    for (const AppleTvSighting &sighting : sightings) {
        RemoteDiscoveredHost host;
        host.kvId = kAppleTv;
        host.ip = sighting.address;
        host.port = sighting.port;
        host.name = sighting.name;
        host.addedTag = addedTagFor(*state, kAppleTv, sighting.address, index);
        host.reachable = true;
        host.sources = RemoteDiscoverySource::mdns;
        // Reported as soon as the browse ends, before the slower probing; the probed details reach
        // the caller only through the returned list.
        tell(onFound, index.mergeByAddress(kAppleTv, host));
    }

    std::function<QCoro::Task<RemoteDiscoveredHost>(RemoteDiscoveredHost)> probe = [state](RemoteDiscoveredHost host) {
        return enrich(state, kAppleTv, std::move(host));
    };
    // Takes the list of hosts as it is now, which covers the known ones as well as those just
    // sighted.
    QCoro::Task<QList<RemoteDiscoveredHost>> probing = mapConcurrent(index.hosts(), std::move(probe));
    const QList<RemoteDiscoveredHost> probed = co_await std::move(probing);
    // Replaces the whole entry under its address, so the probed version wins over the sighting.
    for (const RemoteDiscoveredHost &host : probed)
        index.put(host.ip, host);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index.hosts());
    // With false, a known Apple TV that stays silent is not removed from the cache by this sweep.
    QCoro::Task<void> remembering = rememberResult(state, kAppleTv, result, false);
    co_await std::move(remembering);
    co_return result;
}

// Searches twice: a broadcast scan first, then a unicast scan of each address worth asking. The
// second pass starts after the first has been merged, so it can use the addresses found there.
QCoro::Task<QList<RemoteDiscoveredHost>> sweepIp694(State state, QList<RemoteDiscoveredHost> known,
                                                    QStringList extraProbeIps,
                                                    RemoteBrandDiscovery::FoundCallback onFound)
{
    auto index = std::make_shared<DiscoveredHostIndex>();
    // Keyed by channel where there is a serial, so decoders that share one address do not
    // overwrite each other.
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        index->put(RemoteDiscoveryCache::mergeKey(kIp694, host), host);

    std::optional<QCoro::Task<QList<ip694::Ip694ScanCandidate>>> scanning;
    if (state->ip694Scan)
        scanning = state->ip694Scan();
    else
        scanning = realIp694Scan(state);
    const QList<ip694::Ip694ScanCandidate> broadcast = co_await std::move(*scanning);
    for (const ip694::Ip694ScanCandidate &candidate : broadcast)
        ingestCandidate(*state, *index, candidate, false, onFound);

    QStringList addresses{ip694::kFactoryAddress};
    addresses += index->ips();
    for (const RemoteDiscoveredHost &host : std::as_const(known))
        addresses << host.ip;
    for (const QString &extra : std::as_const(extraProbeIps))
        addresses << extra.trimmed();
    QStringList toProbe;
    // Keeps the first occurrence of each address and drops whatever is not IPv4, such as an empty
    // extra entry. The factory address therefore stays first.
    for (const QString &address : std::as_const(addresses))
        if (!toProbe.contains(address) && RemoteBrandDiscovery::isIpv4(address))
            toProbe << address;

    std::function<QCoro::Task<bool>(QString)> probe = [state, index, onFound](QString address) {
        return scanIp694Address(state, index, onFound, std::move(address));
    };
    QCoro::Task<QList<bool>> probing = mapConcurrent(std::move(toProbe), std::move(probe));
    co_await std::move(probing);

    const QList<RemoteDiscoveredHost> result = RemoteBrandDiscovery::sorted(index->hosts());
    // With false, decoders that did not answer are not removed; only those that did are written.
    QCoro::Task<void> remembering = rememberResult(state, kIp694, result, false);
    co_await std::move(remembering);
    co_return result;
}

} // namespace kelzo::discovery::detail
